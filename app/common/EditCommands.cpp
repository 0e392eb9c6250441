#include "app/common/EditCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

/// Runs `action` on the focused text control, typed as what it is.
template <typename Action> void withFocusedText(Action action)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        action(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        action(plain);
    else if (auto *line = qobject_cast<QLineEdit *>(focus))
        action(line);
    else if (auto *inner = focus->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
        action(inner); // the line edit of a combo box or spin box
}

void removeSelection(QLineEdit *edit)
{
    if (edit->hasSelectedText())
        edit->del();
}

template <typename TextControl> void removeSelection(TextControl *edit)
{
    QTextCursor cursor = edit->textCursor();
    cursor.removeSelectedText();
    edit->setTextCursor(cursor);
}

} // namespace

void EditCopy()
{
    QApplication::clipboard()->clear();
    withFocusedText([](auto *edit) { edit->copy(); });
}

void EditCut()
{
    withFocusedText([](auto *edit) {
        if (!edit->isReadOnly())
            edit->cut();
    });
}

void EditPaste()
{
    withFocusedText([](auto *edit) {
        if (!edit->isReadOnly())
            edit->paste();
    });
}

void EditDelete()
{
    withFocusedText([](auto *edit) {
        if (!edit->isReadOnly())
            removeSelection(edit);
    });
}
