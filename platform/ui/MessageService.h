#pragma once

#include <QString>
#include <exception>
#include <functional>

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

    /// Who tells an error that ends more than the step it failed: the database the program works
    /// in lost (its share dropped, or the wait for it was stopped). Given such an error it tells,
    /// once, what happened and what became of the program's windows, and returns true, also
    /// where it told that before; false for any other error. Set by the program; none at first.
    using LossTeller = std::function<bool(const std::exception &error, QWidget *parent)>;
    void setLossTeller(LossTeller teller) { m_lossTeller = std::move(teller); }

    /// True when the loss teller took `error`, which ended a step of a window (`parent`): it told
    /// it, now or before, and nothing more is to be told of it.
    bool tellsLoss(const std::exception &error, QWidget *parent = nullptr)
    {
        return m_lossTeller && m_lossTeller(error, parent);
    }

    /// Tells `text`, which describes `error` that ended a step, with `icon` over `parent`; an
    /// error the loss teller takes (tellsLoss()) is told by it instead.
    void tellError(const std::exception &error, const QString &text, MsgIcon icon,
                   QWidget *parent = nullptr)
    {
        if (!tellsLoss(error, parent))
            inform(text, icon, parent);
    }

private:
    LossTeller m_lossTeller;
};
