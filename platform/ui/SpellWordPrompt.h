#pragma once

#include "platform/spell/MisspelledWordPrompt.h"

class DialogRunner;
#include <QPointer>
#include <QWidget>

/// Asks about misspelled words with the word dialog (SpellWordDialog), run through the
/// program's DialogRunner.
class SpellWordPrompt : public MisspelledWordPrompt
{
public:
    explicit SpellWordPrompt(DialogRunner &dialogs, QWidget *parent = nullptr)
        : m_dialogs(dialogs), m_parent(parent)
    {
    }

    WordAnswer ask(const MisspelledWordQuestion &question) override;

private:
    DialogRunner &m_dialogs;
    QPointer<QWidget> m_parent;
};
