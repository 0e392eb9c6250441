/*
 * Fills Qt combo boxes, list widgets and list views from recordsets the caller supplies. Keyword
 * and query lists come instead from recordsets fetched from a data server and closed once read.
 * addRows holds the shared walk from the first row to Eof, and served turns a missing data-server
 * part into an exception. step swallows std::exception, so a field that cannot be read empties
 * only its own part of a row.
 */
#include "app/common/ListControls.h"

#include "app/common/RecordLists.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/QueryStore.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <functional>
#include <stdexcept>

namespace {

template <typename Object> Object &served(Object *object, const char *what)
{
    // A null object throws std::logic_error naming what is missing, as in "The data server serves
    // no queries.".
    if (!object)
        throw std::logic_error(std::string("The data server serves no ") + what + '.');
    return *object;
}

/// Walks `rs` from its first row, handing each row's text and item data to `add`; rows whose
/// text is Null are passed over.
void addRows(Recordset *rs, const QString &textField, const QString &idField,
             const std::function<void(const QString &, const QVariant &)> &add)
{
    // A RecordCount of 0 or less means no walk at all, so MoveFirst is never called on an empty
    // recordset.
    if (!rs || rs->RecordCount() <= 0)
        return;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const QVariant text = rs->value(textField);
        if (!isNull(text))
            add(fieldText(text), idField.isEmpty() ? QVariant() : rs->value(idField));
    }
}

/// Runs one step of filling a list; a step that fails is passed over.
void step(const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &) {
        // A field the recordset does not have leaves its part of the row empty.
    }
}

} // namespace

void LoadKeywordList(riRozaVaroze &dataServer, QComboBox &combo, bool reload, const QString &field)
{
    // A filled combo box is left alone unless a reload is asked for, and an empty field name never
    // loads.
    if ((!reload && combo.count() > 0) || field.isEmpty())
        return;
    const std::shared_ptr<Recordset> keywords =
        served(dataServer.Keyword(), "keyword lists").Recordset(field);
    // Saved before LoadCombo clears the box, which also clears an editable box's text.
    const QString shown = combo.currentText();
    LoadCombo(combo, keywords.get(), QStringLiteral("Keyword"), QString());
    // findText gives -1 when the text is gone, which clears the selection; an editable box then
    // gets its text back below.
    combo.setCurrentIndex(combo.findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (combo.isEditable() && combo.currentIndex() < 0)
        combo.setEditText(shown);
    // This recordset is fetched here, so it is closed here too.
    keywords->Close();
}

void LoadQueryList(riRozaVaroze &dataServer, QComboBox &combo, qint32 selectedQueryId)
{
    combo.clear();
    const std::shared_ptr<Recordset> queries = served(dataServer.Query(), "queries").Queries();
    // A null recordset leaves the cleared combo box empty.
    if (!queries)
        return;
    if (queries->RecordCount() > 0) {
        for (queries->MoveFirst(); !queries->Eof(); queries->MoveNext()) {
            const QString name = fieldText(queries->value(QStringLiteral("QueryName")));
            if (!name.isEmpty())
                combo.addItem(name, queries->value(QStringLiteral("QueryID")));
        }
    }
    // findData gives -1 when the query is not among the items, so nothing is selected; a
    // selectedQueryId of 0 selects nothing either.
    combo.setCurrentIndex(selectedQueryId >= 1 ? combo.findData(selectedQueryId) : -1);
    queries->Close();
}

void LoadCombo(QComboBox &control, Recordset *rs, const QString &textField, const QString &idField)
{
    control.clear();
    addRows(rs, textField, idField,
            [&control](const QString &text, const QVariant &id) { control.addItem(text, id); });
    // Without this, the first added item would stay selected.
    control.setCurrentIndex(-1); // a filled combo box selects its first item by itself
}

void LoadCombo(QListWidget &control, Recordset *rs, const QString &textField,
               const QString &idField)
{
    control.clear();
    addRows(rs, textField, idField, [&control](const QString &text, const QVariant &id) {
        // Passing the list widget as parent appends the item to it.
        auto *item = new QListWidgetItem(text, &control);
        item->setData(Qt::UserRole, id);
    });
}

void AddComboItem(QComboBox &combo, const QList<KeyValueItem> &items)
{
    for (const KeyValueItem &item : items)
        combo.addItem(fieldText(item.vValue), item.cKey);
}

void LimitComboText(QComboBox &combo, int maxLength, MessageService &messages)
{
    const QString text = combo.currentText();
    // Example: with maxLength 50, a paste that makes 55 characters with the caret at 55 cuts the
    // text to 50 and puts the caret at 50.
    if (text.size() <= maxLength)
        return;
    messages.beep();
    QLineEdit *edit = combo.lineEdit();
    const int caret = edit ? edit->cursorPosition() : 0;
    combo.setEditText(text.left(maxLength));
    // setEditText moves the caret to the end, so its earlier place is restored, clamped to the new
    // length.
    if (edit)
        edit->setCursorPosition(std::min(caret, maxLength));
}

void LoadListView(int icon, ListViewAdapter &listView, Recordset *rs, const ListViewFields &fields,
                  UserServer &users)
{
    listView.clear();
    // The outer step covers the walk itself: an exception from RecordCount or a move ends the
    // filling, and the list view is still shown afterwards.
    step([&] {
        if (!rs || rs->RecordCount() <= 0)
            return;
        // Hidden while the rows are added; the show after the walk runs whatever happens.
        listView.hide();
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            // The row starts with empty texts, and each column below is filled in its own step.
            QTreeWidgetItem *row = listView.addRow(QString(), QString(), icon);
            step([&] {
                row->setText(0, fields.text == QLatin1String("UserName") && !fields.textFromField
                                    ? users.UserField(fieldText(rs->value("UserID")),
                                                      QStringLiteral("UserName"))
                                    : fieldText(rs->value(fields.text)));
            });
            step([&] {
                // The special names are checked before any field is read: "No" writes the literal
                // text "No" and reads no field.
                if (fields.firstColumn == QLatin1String("RevisionStatus"))
                    row->setText(1, revisionStatusText(rs->value(fields.firstColumn)));
                else if (fields.firstColumn == QLatin1String("No"))
                    row->setText(1, fields.firstColumn);
                else if (!fields.firstColumn.isEmpty())
                    row->setText(1, fieldText(rs->value(fields.firstColumn)));
            });
            step([&] {
                if (!fields.secondColumn.isEmpty())
                    row->setText(2, fieldText(rs->value(fields.secondColumn)));
            });
            step([&] {
                if (!fields.tag.isEmpty())
                    KeyedTreeWidget::setTag(row, rs->value(fields.tag));
            });
            step([&] {
                // The key is keyPrefix followed by the key field's text.
                if (!fields.key.isEmpty())
                    KeyedTreeWidget::setKey(row,
                                            fields.keyPrefix + fieldText(rs->value(fields.key)));
            });
        }
    });
    listView.show();
}
