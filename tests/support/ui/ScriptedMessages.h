#pragma once

#include "platform/ui/MessageService.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

/// Answers messages from a script. Each expected message is given by a part of its text and
/// the answer to give; a message that was not expected, or that comes in another order, fails
/// the running test and is answered with Cancel. Beeps are counted.
class ScriptedMessages : public MessageService
{
public:
    ~ScriptedMessages() override;

    /// Expects a message whose text contains `textPart` and answers it with `answer`, after
    /// running `whileShown` (what happens while the message is up), when given.
    ScriptedMessages &expect(const QString &textPart, MsgAnswer answer = MsgAnswer::OK,
                             std::function<void()> whileShown = {});

    /// Expects a message whose text contains `textPart` and answers it as Enter does when the
    /// box opens: with its default button.
    ScriptedMessages &pressEnter(const QString &textPart, std::function<void()> whileShown = {});

    MsgAnswer show(const Message &message, QWidget *parent = nullptr) override;
    void beep() override { ++m_beeps; }

    /// Every message shown so far, in order.
    const QList<Message> &shown() const { return m_shown; }
    int beeps() const { return m_beeps; }
    /// True when every expected message was shown.
    bool done() const { return m_expected.isEmpty(); }

private:
    struct Expected
    {
        QString textPart;
        /// None: the message's default answer.
        std::optional<MsgAnswer> answer;
        std::function<void()> whileShown;
    };
    QList<Expected> m_expected;
    QList<Message> m_shown;
    int m_beeps = 0;
};
