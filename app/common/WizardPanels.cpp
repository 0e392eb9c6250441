/*
 * Helpers for building the panels of record-making wizards and for reading their check lists. Each
 * factory returns a widget without a parent; a layout adopts it once the caller places it. Check
 * lists are filled through LoadListView and then given empty check boxes. They are read back
 * through checkedItems, by the row's tag or its key, in list order. SelectPlaceholderOnFocus
 * attaches a filter object that the line edit owns, so the filter lives exactly as long as the
 * edit.
 */
#include "app/common/WizardPanels.h"

#include "app/common/ListControls.h"
#include "app/common/Program.h"
#include "dataserver/vuvIVU.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/MessageService.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

/// Selects a line edit's placeholder text when it takes the focus.
class PlaceholderSelector : public QObject
{
public:
    // The edit is the parent, so the selector is deleted together with the edit it watches.
    PlaceholderSelector(QLineEdit *edit, QString placeholder)
        : QObject(edit), m_edit(edit), m_placeholder(std::move(placeholder))
    {
    }

protected:
    // The text is compared with the placeholder each time the focus arrives, so once the user has
    // typed something else nothing gets selected. Returning false lets the edit handle the focus
    // itself.
    bool eventFilter(QObject *, QEvent *event) override
    {
        // After the line edit's own handling, which places the caret where it was clicked.
        if (event->type() == QEvent::FocusIn && m_edit->text() == m_placeholder)
            QTimer::singleShot(0, m_edit, [edit = m_edit] { edit->selectAll(); });
        return false;
    }

private:
    QLineEdit *m_edit;
    QString m_placeholder;
};

/// What `read` gives for each checked row of `list`, in list order.
template <typename Read> QStringList checkedItems(const ListViewAdapter &list, Read read)
{
    QStringList texts;
    // Only top-level rows are read, and only the check box in column 0.
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = list.topLevelItem(row);
        if (item->checkState(0) == Qt::Checked)
            texts << read(item);
    }
    return texts;
}

} // namespace

QLineEdit *WizardLineEdit(const QString &name, int maxLength, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

QPushButton *BrowseButton(const QString &name, const QString &tip)
{
    auto *button = new QPushButton(QStringLiteral("..."));
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setToolTip(tip);
    // Read as what it does, not as its dots.
    button->setAccessibleName(tip + QStringLiteral("\u2026"));
    // The button is twice as wide as "...." in its own font, so it stays narrow next to the field.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) * 2);
    return button;
}

QWidget *WizardClosingPanel(QLabel *first, QLabel *second)
{
    auto *panel = new QWidget;
    auto *rows = new QVBoxLayout(panel);
    // Zero margins keep the panel's contents in line with the edges of the stacked widget.
    rows->setContentsMargins({});
    rows->addWidget(first);
    // The gap is one line of the first text's font, which makes the blank line between the two
    // texts.
    rows->addSpacing(first->fontMetrics().lineSpacing());
    rows->addWidget(second);
    rows->addStretch();
    return panel;
}

void SelectPlaceholderOnFocus(QLineEdit *edit, const QString &placeholder)
{
    edit->installEventFilter(new PlaceholderSelector(edit, placeholder));
}

QLabel *WizardText(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QWidget *WizardListPanel(QLabel *text, QWidget *list)
{
    auto *panel = new QWidget;
    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins({});
    rows->addWidget(text);
    rows->addWidget(list, 1);
    // The label's mnemonic moves the focus to the list.
    text->setBuddy(list);
    return panel;
}

ListViewAdapter *NewCheckList(const QString &name, const QString &heading)
{
    auto *list = new ListViewAdapter;
    list->setObjectName(name);
    list->setColumnCount(1);
    list->setHeaderLabels({heading});
    // The single column stretches across the whole width of the list.
    list->header()->setStretchLastSection(true);
    return list;
}

void FillCheckList(Program &program, ListViewAdapter &list, int icon, Recordset *rs,
                   const ListViewFields &fields)
{
    LoadListView(icon, list, rs, fields, *program.oZAD->MainUser());
    // Setting a check state is what makes the row show a check box; every row starts unchecked.
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        list.topLevelItem(row)->setCheckState(0, Qt::Unchecked);
}

QStringList CheckedTags(const ListViewAdapter &list)
{
    return checkedItems(
        list, [](const QTreeWidgetItem *item) { return ListViewAdapter::tag(item).toString(); });
}

QStringList CheckedKeys(const ListViewAdapter &list)
{
    return checkedItems(list, &ListViewAdapter::key);
}

void CheckKey(ListViewAdapter &list, const QString &key)
{
    // findKey returning null means no row has that key, and nothing is checked.
    if (QTreeWidgetItem *item = list.findKey(key))
        item->setCheckState(0, Qt::Checked);
}

void TellRefusals(Program &program, QWidget *parent, const QStringList &refusals)
{
    if (refusals.isEmpty())
        return;
    // Each refusal goes on its own line under the heading. For example, two refusals give the
    // heading, a blank line, and then two lines.
    program.messages().inform(QStringLiteral("It was made without the following:\r\n\r\n") +
                                  refusals.join(QStringLiteral("\r\n")),
                              MsgIcon::Exclamation, parent);
}
