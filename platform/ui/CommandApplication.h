#pragma once

#include <QApplication>
#include <exception>

class MessageService;

/// The program's application object, and the one place where every command ends that a
/// handler could not finish.
///
/// Every event reaches its receiver through notify(): menu commands, tools, keys, clicks and
/// double clicks, drops, timers and the buttons of dialogs, in the main event loop and in a
/// dialog's own loop alike. An error that the handler of an event lets out (DataError, any
/// other std::exception, or anything else thrown) ends there, and never the program: it is
/// told through the message service of the living ErrorMessages, as "An unexpected error
/// occurred." with what failed and what to do, and the event counts as handled. The session
/// and its windows stay; what the command had begun to write was rolled back as the error
/// left it (transactions roll back unless committed).
///
/// Commands of windows catch their own errors first (CommandScope) and tell them in their own
/// words; this is where what no handler caught ends. Qt's own widget code has no clean-up for
/// errors passing through it, which is one more reason for handlers to catch in their scope.
class CommandApplication : public QApplication
{
    Q_OBJECT
public:
    CommandApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    /// The text told for `error`: "An unexpected error occurred.", what failed, and what to do.
    static QString errorText(const std::exception_ptr &error);

    /// While one lives, errors are told through `messages` (the latest made, when several
    /// live); with none, they go to the log only.
    class ErrorMessages
    {
    public:
        explicit ErrorMessages(MessageService &messages);
        ~ErrorMessages();
        ErrorMessages(const ErrorMessages &) = delete;
        ErrorMessages &operator=(const ErrorMessages &) = delete;

    private:
        friend class CommandApplication;
        MessageService &m_messages;
        ErrorMessages *m_previous;
    };

private:
    static void tell(const std::exception_ptr &error);
};
