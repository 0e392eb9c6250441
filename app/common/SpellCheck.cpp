#include "app/common/SpellCheck.h"

#include "app/common/Program.h"
#include "outside/utilities/Utilities.h"
#include "platform/spell/SpellChecker.h"
#include "platform/spell/SpellerSettings.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NullableDateEdit.h"
#include "platform/ui/SpellOptionsDialog.h"
#include "platform/ui/SpellWordPrompt.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolBar>
#include <functional>

namespace {

/// The text of a field: a line edit (also an editable combo box's) or a text edit.
class TextField
{
public:
    explicit TextField(QWidget *control)
    {
        if (auto *combo = qobject_cast<QComboBox *>(control))
            control = combo->isEditable() ? combo->lineEdit() : nullptr;
        m_line = qobject_cast<QLineEdit *>(control);
        m_rich = qobject_cast<QTextEdit *>(control);
        m_plain = qobject_cast<QPlainTextEdit *>(control);
    }

    bool valid() const { return m_line || m_rich || m_plain; }

    QString text() const { return m_line ? m_line->text() : document()->toPlainText(); }

    /// Replaces the whole text, as one step the user can undo.
    void setText(const QString &text)
    {
        if (text == this->text())
            return;
        select(0, this->text().size());
        replaceSelection(text);
    }

    void select(qsizetype start, qsizetype length)
    {
        if (m_line) {
            m_line->setSelection(int(start), int(length));
            return;
        }
        QTextCursor cursor(document());
        cursor.setPosition(int(start));
        cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
        setCursor(cursor);
    }

    /// Where the selection starts and how long it is.
    std::pair<qsizetype, qsizetype> selection() const
    {
        if (m_line)
            return {m_line->selectionStart(), m_line->selectionLength()};
        const QTextCursor cursor = this->cursor();
        return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    }

    QString selectedText() const
    {
        if (m_line)
            return m_line->selectedText();
        return cursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    }

    void replaceSelection(const QString &text)
    {
        if (m_line) {
            m_line->insert(text);
            return;
        }
        QTextCursor cursor = this->cursor();
        cursor.insertText(text);
        setCursor(cursor);
    }

private:
    QTextDocument *document() const { return m_rich ? m_rich->document() : m_plain->document(); }
    QTextCursor cursor() const { return m_rich ? m_rich->textCursor() : m_plain->textCursor(); }
    void setCursor(const QTextCursor &cursor)
    {
        m_rich ? m_rich->setTextCursor(cursor) : m_plain->setTextCursor(cursor);
    }

    QLineEdit *m_line = nullptr;
    QTextEdit *m_rich = nullptr;
    QPlainTextEdit *m_plain = nullptr;
};

/// True when `control` is a text the user writes in a window: not a part of another control
/// (a combo box's or spin box's line edit, a tool bar's text box), not read-only, not a
/// password or a date.
bool isField(const QWidget *control)
{
    for (const QWidget *parent = control->parentWidget(); parent && !parent->isWindow();
         parent = parent->parentWidget()) {
        if (qobject_cast<const QComboBox *>(parent) ||
            qobject_cast<const QAbstractSpinBox *>(parent) ||
            qobject_cast<const QToolBar *>(parent) || qobject_cast<const QMenuBar *>(parent) ||
            qobject_cast<const QMenu *>(parent))
            return false;
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->isEditable();
    if (const auto *line = qobject_cast<const QLineEdit *>(control)) {
        return !line->isReadOnly() && line->echoMode() == QLineEdit::Normal &&
               !qobject_cast<const NullableDateEdit *>(line);
    }
    if (const auto *text = qobject_cast<const QTextEdit *>(control))
        return !text->isReadOnly();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(control))
        return !text->isReadOnly();
    return false;
}

/// True when `field` is not hidden inside `window`; a page of a tab control (a stacked
/// widget) counts as shown while another page is in front.
bool isShown(const QWidget *field, const QWidget *window)
{
    for (const QWidget *widget = field; widget && widget != window;
         widget = widget->parentWidget()) {
        if (widget->isHidden() && !qobject_cast<const QStackedWidget *>(widget->parentWidget()))
            return false;
    }
    return true;
}

/// The fields of `window` to check, in tab order.
QList<QWidget *> fieldsOf(QWidget *window)
{
    QList<QWidget *> fields;
    for (QWidget *widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if (window->isAncestorOf(widget) && isField(widget) && isShown(widget, window) &&
            widget->isEnabled())
            fields.append(widget);
    }
    return fields;
}

/// The field that has the focus in `window`, when it holds a selection.
QWidget *selectionField(QWidget *window)
{
    QWidget *focus = window->focusWidget();
    if (focus && qobject_cast<QComboBox *>(focus->parentWidget()))
        focus = focus->parentWidget(); // the line edit of a combo box
    if (!focus || !isField(focus))
        return nullptr;
    return TextField(focus).selection().second > 0 ? focus : nullptr;
}

/// Goes on with a check started by CheckText: at each word that needs the user `showWord`,
/// then the word dialog; `takeText` after each answer and at the end. Pending events are
/// processed before the check goes on. True when the text was checked to its end.
bool runCheck(SpellChecker &spell, const std::function<void()> &takeText,
              const std::function<void()> &showWord)
{
    bool finished = false;
    for (int code = spell.ResultCode(); code < 1;) {
        if (code == SpellChecker::Finished) {
            finished = true;
            break;
        }
        if (code == SpellChecker::Misspelled) {
            takeText();
            showWord();
            spell.PopupWordMisspelled();
            code = spell.ResultCode();
            if (code > 0 || code == SpellChecker::Cancelled)
                break;
            takeText();
        }
        // Paints what changed; user input waits for the check to end.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        code = spell.ResumeCheck();
    }
    takeText();
    return finished;
}

/// Runs `step`; an error is shown for `place` and Retry runs it again.
void retrying(Program &program, const QString &place, const std::function<void()> &step)
{
    for (;;) {
        try {
            step();
            return;
        } catch (...) {
            if (Utilities(program.messages()).HandleError(place) != Utilities::Retry)
                return;
        }
    }
}

/// Lets the checker ask through the program's word dialog while it lives.
class WordDialogScope
{
public:
    WordDialogScope(Program &program, QWidget *window)
        : m_spell(program.spellChecker()), m_prompt(program.services().dialogs, window)
    {
        m_spell.setWordPrompt(&m_prompt);
    }
    ~WordDialogScope() { m_spell.setWordPrompt(nullptr); }
    WordDialogScope(const WordDialogScope &) = delete;
    WordDialogScope &operator=(const WordDialogScope &) = delete;

private:
    SpellChecker &m_spell;
    SpellWordPrompt m_prompt;
};

} // namespace

bool SpellCheckControl(SpellChecker &spell, QWidget *control)
{
    TextField field(control);
    if (!field.valid())
        return true;
    field.select(0, 0);
    spell.CheckText(field.text());
    return runCheck(
        spell,
        [&] {
            if (spell.ReplaceOccurred())
                field.setText(spell.Text());
        },
        [&] { field.select(spell.WordOffset(), spell.MisspelledWord().size()); });
}

bool SpellCheckSelection(SpellChecker &spell, QWidget *control)
{
    TextField field(control);
    if (!field.valid())
        return true;
    const auto [start, length] = field.selection();
    QString copy = field.selectedText();
    spell.CheckText(copy);
    const bool finished = runCheck(
        spell,
        [&] {
            if (spell.ReplaceOccurred())
                copy = spell.Text();
        },
        [] {});
    if (finished && spell.ReplaceOccurred()) {
        field.select(start, length);
        field.replaceSelection(copy);
    }
    return finished;
}

void SpellCheckForm(Program &program, QWidget *window)
{
    SpellChecker &spell = program.spellChecker();
    MessageService &messages = program.messages();
    const WordDialogScope wordDialog(program, window);
    LoadSpellerSettings(program);

    bool failed = false;
    // Checks with `check`; false when the user cancelled or the check failed.
    const auto checked = [&](bool (*check)(SpellChecker &, QWidget *), QWidget *field) {
        if (check(spell, field))
            return true;
        failed = spell.ResultCode() > 0;
        return false;
    };
    bool others = true;
    if (QWidget *selected = selectionField(window)) {
        others = checked(SpellCheckSelection, selected) &&
                 messages.show({Program::title() +
                                    QStringLiteral(" has finished checking the selection.\n\n"
                                                   "Would you also like to spellcheck the other "
                                                   "fields on this form?"),
                                MsgIcon::Information,
                                MsgButtons::YesNo,
                                0,
                                {}},
                               window) == MsgAnswer::Yes;
    }
    if (others) {
        for (QWidget *field : fieldsOf(window)) {
            if (!checked(SpellCheckControl, field))
                break;
        }
    }

    if (failed)
        messages.inform(spell.ErrorText(), MsgIcon::Exclamation, window);
    else
        messages.inform(QStringLiteral("Spell Check Operation Complete"), MsgIcon::Information,
                        window);
    SaveSpellerSettings(program);
}

void LoadSpellerSettings(Program &program)
{
    retrying(program, QStringLiteral("LoadSpellerSettings"),
             [&] { LoadSpellerSettings(program.spellChecker(), program.settings()); });
}

void SaveSpellerSettings(Program &program)
{
    retrying(program, QStringLiteral("SaveSpellerSettings"),
             [&] { SaveSpellerSettings(program.spellChecker(), program.settings()); });
}

void loadSpellerDefaults(Program &program)
{
    retrying(program, QStringLiteral("loadSpellerDefaults"),
             [&] { loadSpellerDefaults(program.spellChecker(), program.settings()); });
}

void ShowSpellerOptions(Program &program, QWidget *window)
{
    LoadSpellerSettings(program);
    SpellOptionsDialog::edit(program.services().dialogs, program.spellChecker(), window);
    SaveSpellerSettings(program);
}
