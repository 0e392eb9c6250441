/*
 * Runs one SpellWordDialog per question and returns its answer, or a default WordAnswer when the
 * dialog is rejected.
 */
#include "platform/ui/SpellWordPrompt.h"

#include "platform/ui/DialogRunner.h"
#include "platform/ui/SpellWordDialog.h"

WordAnswer SpellWordPrompt::ask(const MisspelledWordQuestion &question)
{
    SpellWordDialog dialog(question, m_parent);
    if (m_dialogs.exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.answer();
}
