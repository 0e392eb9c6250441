#include "app/common/EditCommands.h"

#include "platform/ui/CommandBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <memory>

namespace {

/// Runs `action` on `focus` when it is a text control, typed as what it is.
template <typename Action> void withText(QWidget *focus, Action action)
{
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

/// Runs `action` on the focused text control.
template <typename Action> void withFocusedText(Action action)
{
    withText(QApplication::focusWidget(), action);
}

/// What the clipboard commands can do on the focused control.
struct EditAbilities
{
    bool cut = false;
    bool copy = false;
    bool paste = false;
    bool remove = false;
};

bool hasSelection(const QLineEdit *edit)
{
    return edit->hasSelectedText();
}

template <typename TextControl> bool hasSelection(const TextControl *edit)
{
    return edit->textCursor().hasSelection();
}

/// A password box's text is never copied.
bool copiable(const QLineEdit *edit)
{
    return edit->echoMode() == QLineEdit::Normal;
}

template <typename TextControl> bool copiable(const TextControl *)
{
    return true;
}

EditAbilities abilitiesOn(QWidget *control)
{
    EditAbilities abilities;
    withText(control, [&](auto *edit) {
        abilities.remove = hasSelection(edit) && !edit->isReadOnly();
        abilities.copy = hasSelection(edit) && copiable(edit);
        abilities.cut = abilities.copy && abilities.remove;
        abilities.paste = !edit->isReadOnly();
    });
    return abilities;
}

/// Enables the clipboard tools of the menu `band` of `bar` by what they can do on `control`.
void enableEditTools(CommandBar &bar, const QString &band, QWidget *control)
{
    const EditAbilities can = abilitiesOn(control);
    const std::pair<const char *, bool> tools[] = {
        {"Cut", can.cut}, {"Copy", can.copy}, {"Paste", can.paste}, {"Delete", can.remove}};
    for (QAction *tool : bar.tools(band)) {
        for (const auto &[name, enabled] : tools) {
            if (tool->objectName() == QLatin1String(name))
                tool->setEnabled(enabled);
        }
    }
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

void EditToolsFollowFocus(CommandBar &bar, const QString &band)
{
    // The menu bar takes the focus while the keyboard walks it; the tools act on the control
    // that gets it back when the menu closes, the last one that had it besides the menu bar.
    auto control = std::make_shared<QPointer<QWidget>>(QApplication::focusWidget());
    QObject::connect(qApp, &QApplication::focusChanged, &bar, [control](QWidget *, QWidget *now) {
        if (now && !qobject_cast<QMenuBar *>(now))
            *control = now;
    });
    QObject::connect(
        &bar, &CommandBar::bandOpened, &bar, [&bar, band, control](const QString &opened) {
            QWidget *focus = QApplication::focusWidget();
            if (opened == band)
                enableEditTools(bar, band,
                                qobject_cast<QMenuBar *>(focus) ? control->data() : focus);
        });
}
