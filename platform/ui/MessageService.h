#pragma once

#include <QString>

class QWidget;

/// The buttons a message offers; the values are those the program's callers compare with.
enum class MsgButtons {
    OK = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5
};

/// The icon beside a message's text.
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };

/// The button the user chose.
enum class MsgAnswer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

/// One message to the user.
struct Message
{
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::OK;
    /// Which button is the default: 0 the first, 1 the second, 2 the third.
    int defaultButton = 0;
    /// The window title; empty for the program's title.
    QString title;
    /// The whole of a long list that `text` names only in part (every file, record or user
    /// a step touches), shown on request below the text; empty for none.
    QString details = {};
};

/// Every message box and beep of the program goes through this service, so that tests can
/// answer them from a script instead of waiting for a user.
class MessageService
{
public:
    virtual ~MessageService() = default;

    /// Shows `message` modally over `parent` and returns the button chosen. Closing the box
    /// without a button gives Cancel (or No when the box has no Cancel, or OK for OK alone).
    virtual MsgAnswer show(const Message &message, QWidget *parent = nullptr) = 0;

    /// The system's warning sound.
    virtual void beep() = 0;

    /// A message with the OK button alone.
    void inform(const QString &text, MsgIcon icon = MsgIcon::None, QWidget *parent = nullptr)
    {
        show({text, icon, MsgButtons::OK, 0, {}}, parent);
    }

    /// A message with the OK button alone and `details` below its text (see Message::details).
    void informWithDetails(const QString &text, const QString &details,
                           MsgIcon icon = MsgIcon::None, QWidget *parent = nullptr)
    {
        show({text, icon, MsgButtons::OK, 0, {}, details}, parent);
    }

    /// A question; `buttons` is YesNo unless given.
    MsgAnswer ask(const QString &text, MsgButtons buttons = MsgButtons::YesNo,
                  MsgIcon icon = MsgIcon::Question, QWidget *parent = nullptr)
    {
        return show({text, icon, buttons, 0, {}}, parent);
    }

    /// A question whose Yes destroys or cannot be taken back: the box opens on its second
    /// button (No), so that Enter as it opens does not choose Yes.
    MsgAnswer askDefaultNo(const QString &text, MsgButtons buttons = MsgButtons::YesNo,
                           MsgIcon icon = MsgIcon::Question, QWidget *parent = nullptr)
    {
        return show({text, icon, buttons, 1, {}}, parent);
    }
};
