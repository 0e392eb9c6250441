#pragma once

#include "platform/data/LockWait.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class MessageService;
class QObject;
class QWidget;
class StatusPanels;

/// One command of a window (a tool click, a button, a drop), from start to end.
///
/// While a command runs, the window's busy flag is set and its pointer is the wait cursor;
/// a second command of the same window meanwhile is refused with a beep. Its statements wait
/// for a file that another program holds locked no longer than one statement would, in all
/// (LockWait::Scope), and then fail with the "locked" error. Progress texts go to
/// panel 1 of the window's status bar (through setProgress or written there by the window); a
/// progress text tells what the command is doing until another window shows (the window the
/// command opened, or a message it tells), when panel 1 reads "Ready" again: the text does
/// not stay while that window is used. At the end the flag is
/// cleared, the pointer is the default again and panel 1 reads "Ready"; a window that was deleted
/// meanwhile is left alone.
///
/// run() shows an error the command throws (DataError or any std::exception) through the
/// message service, with the critical icon and the program's title, and ends the command; the
/// window stays usable.
///
///     CommandScope scope(*this, bCommandBusy, program.messages(), StatusBar1);
///     scope.run(QStringLiteral("Opening Document List"), [&] { ShowMasterList(...); });
class CommandScope
{
public:
    /// Starts a command of `window`, whose busy flag is `busy`.
    CommandScope(QWidget &window, bool &busy, MessageService &messages,
                 StatusPanels *status = nullptr);
    ~CommandScope();
    CommandScope(const CommandScope &) = delete;
    CommandScope &operator=(const CommandScope &) = delete;

    /// False when another command of the window was running: this one does nothing.
    bool entered() const { return m_entered; }

    /// Writes `text` into panel 1 and paints it at once.
    void setProgress(const QString &text);

    /// Runs `command` when the scope was entered and shows what it throws. True when the
    /// command ran to its end.
    bool run(const std::function<void()> &command);
    /// The same, with a progress text written first.
    bool run(const QString &progress, const std::function<void()> &command);

    /// Runs `command` as a command of `window` (a scope of its own), or, while another command
    /// of the window runs, as a part of that one: its errors then reach the running command's
    /// scope. For handlers that run both on their own (a click, a drop) and from commands.
    static void runOrJoin(QWidget &window, bool &busy, MessageService &messages,
                          StatusPanels *status, const std::function<void()> &command);

private:
    QPointer<QWidget> m_window;
    QPointer<StatusPanels> m_status;
    bool &m_busy;
    MessageService &m_messages;
    bool m_entered;
    std::optional<LockWait::Scope> m_lockWait;
    /// Watches, while the command runs, for another window to show.
    std::unique_ptr<QObject> m_windowWatch;
};
