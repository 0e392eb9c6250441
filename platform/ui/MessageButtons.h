#pragma once

#include "platform/ui/MessageService.h"

#include <QList>

/// The answers of `buttons`, in the order the buttons stand.
inline QList<MsgAnswer> buttonAnswers(MsgButtons buttons)
{
    using A = MsgAnswer;
    switch (buttons) {
    case MsgButtons::OKCancel:
        return {A::OK, A::Cancel};
    case MsgButtons::AbortRetryIgnore:
        return {A::Abort, A::Retry, A::Ignore};
    case MsgButtons::YesNoCancel:
        return {A::Yes, A::No, A::Cancel};
    case MsgButtons::YesNo:
        return {A::Yes, A::No};
    case MsgButtons::RetryCancel:
        return {A::Retry, A::Cancel};
    case MsgButtons::OK:
        break;
    }
    return {A::OK};
}

/// The answer of the default button of `message`: what Enter gives as the box opens, since
/// the default button has the focus then. A place out of range is taken as the nearest button.
inline MsgAnswer defaultAnswer(const Message &message)
{
    const QList<MsgAnswer> answers = buttonAnswers(message.buttons);
    return answers.at(qBound(0, message.defaultButton, int(answers.size()) - 1));
}
