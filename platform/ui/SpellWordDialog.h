#pragma once

#include "platform/spell/MisspelledWordPrompt.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

/// The word dialog of the spelling check: the question's notice when it has one, the
/// misspelled word in its context, the text to put in its place, the suggestions, and the
/// buttons Ignore, Ignore All, Change, Change All, Add, Suggest and Cancel. Every button but
/// Suggest ends the dialog.
class SpellWordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SpellWordDialog(const MisspelledWordQuestion &question, QWidget *parent = nullptr);

    /// The user's decision; Cancel unless another button ended the dialog.
    const WordAnswer &answer() const { return m_answer; }

private:
    void buildControls();
    /// Lists `suggestions`, or says that there are none when they were looked for.
    void showSuggestions(const QStringList &suggestions, bool lookedFor);
    void decide(WordAction action);
    void updateButtons();

    MisspelledWordQuestion m_question;
    WordAnswer m_answer;
    QLabel *m_context;
    QLineEdit *m_changeTo;
    QListWidget *m_suggestions;
    QPushButton *m_ignore;
    QPushButton *m_ignoreAll;
    QPushButton *m_change;
    QPushButton *m_changeAll;
    QPushButton *m_add;
    QPushButton *m_suggest;
    QPushButton *m_cancel;
};
