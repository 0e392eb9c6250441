/*
 * Answers messages from an ordered queue of expected text fragments. show logs every message, then
 * pops the head when its fragment occurs in the text. It runs the head's whileShown hook and
 * returns the scripted answer, or the message's default when none was scripted.
 */
#include "tests/support/ui/ScriptedMessages.h"

#include "platform/ui/MessageButtons.h"

#include <gtest/gtest.h>

ScriptedMessages::~ScriptedMessages()
{
    for (const Expected &expected : m_expected)
        ADD_FAILURE() << "Expected message never shown: " << expected.textPart.toStdString();
}

ScriptedMessages &ScriptedMessages::expect(const QString &textPart, MsgAnswer answer,
                                           std::function<void()> whileShown)
{
    m_expected.append({textPart, answer, std::move(whileShown)});
    return *this;
}

ScriptedMessages &ScriptedMessages::pressEnter(const QString &textPart,
                                               std::function<void()> whileShown)
{
    m_expected.append({textPart, std::nullopt, std::move(whileShown)});
    return *this;
}

MsgAnswer ScriptedMessages::show(const Message &message, QWidget *)
{
    m_shown.append(message);
    // contains is a substring match, so a short fragment can also match another message.
    if (m_expected.isEmpty() || !message.text.contains(m_expected.first().textPart)) {
        ADD_FAILURE() << "Unexpected message: " << message.text.toStdString();
        return MsgAnswer::Cancel;
    }
    const Expected expected = m_expected.takeFirst();
    if (expected.whileShown)
        expected.whileShown();
    // A pressEnter entry has no answer and falls back to defaultAnswer, the box's default button.
    return expected.answer.value_or(defaultAnswer(message));
}
