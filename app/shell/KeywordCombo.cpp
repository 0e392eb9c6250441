/*
 * Makes the editable keyword combo boxes and adds typed keywords to a field's keyword list on
 * request. The box itself never inserts typed text. OfferNewKeyword is the only path by which a
 * new keyword reaches the list and the box's items, and only after the list check and
 * AskAddToList.
 */
#include "app/shell/KeywordCombo.h"

#include "app/shell/ListControls.h"
#include "app/shell/Openers.h"
#include "app/shell/Program.h"
#include "app/shell/RecordLists.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Recordset.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QSignalBlocker>

namespace {

/// Runs a function when the watched widget loses the focus.
class FocusOutWatcher : public QObject
{
public:
    FocusOutWatcher(QObject *parent, std::function<void()> focusOut)
        : QObject(parent), m_focusOut(std::move(focusOut))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            m_focusOut();
        // Returning false lets the combo box handle the focus loss as usual; the watcher only
        // observes it.
        return false;
    }

private:
    std::function<void()> m_focusOut;
};

} // namespace

QComboBox *NewKeywordCombo(Program &program, const QString &name,
                           const std::function<void()> &focusOut)
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    // The lambda holds `program` by reference, so the Program must outlive the box. The connection
    // ends with the box, which is its context object.
    QObject::connect(combo, &QComboBox::editTextChanged, combo,
                     [&program, combo] { LimitComboText(*combo, 50, program.messages()); });
    // The watcher is the box's child, so it is deleted with it.
    combo->installEventFilter(new FocusOutWatcher(combo, focusOut));
    return combo;
}

void OfferNewKeyword(Program &program, QComboBox &combo, const QString &field,
                     const QString &listName)
{
    const QString text = combo.currentText();
    if (text.trimmed().isEmpty())
        return;
    KeywordList &keywords = *program.oZAD->DataServer()->Keyword();
    const std::shared_ptr<Recordset> list = keywords.Recordset(field);
    const bool listed = ExistsInList(text, *list, QStringLiteral("Keyword"));
    list->Close();
    if (listed || !AskAddToList(program, text, listName))
        return;
    keywords.AddKeyword(field, text);
    // Blocks the box's signals while the item is added and the text put back, so change handlers
    // and the length check don't run again for it.
    const QSignalBlocker block(&combo);
    combo.addItem(text);
    combo.setEditText(text);
}
