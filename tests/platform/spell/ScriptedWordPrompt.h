#pragma once

#include "platform/spell/MisspelledWordPrompt.h"

#include <QList>
#include <gtest/gtest.h>

/// Answers the checker's questions from a queue and keeps the questions asked. A question
/// beyond the queue fails the test and is answered with Cancel.
class ScriptedWordPrompt : public MisspelledWordPrompt
{
public:
    ~ScriptedWordPrompt() override
    {
        for (const WordAnswer &unused : m_answers)
            ADD_FAILURE() << "Answer never asked for: " << int(unused.action);
    }

    ScriptedWordPrompt &answer(WordAction action, const QString &replacement = QString())
    {
        m_answers.append({action, replacement});
        return *this;
    }

    WordAnswer ask(const MisspelledWordQuestion &question) override
    {
        questions.append(question);
        if (m_answers.isEmpty()) {
            ADD_FAILURE() << "Unexpected question about " << question.word.toStdString();
            return {};
        }
        return m_answers.takeFirst();
    }

    /// The words asked about, in order.
    QStringList words() const
    {
        QStringList asked;
        for (const MisspelledWordQuestion &question : questions)
            asked.append(question.word);
        return asked;
    }

    QList<MisspelledWordQuestion> questions;

private:
    QList<WordAnswer> m_answers;
};
