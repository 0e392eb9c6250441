#include "platform/ui/CommandScope.h"

#include "platform/data/DataError.h"
#include "platform/files/ShareWait.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/StatusPanels.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

/// Calls `shown` whenever a window other than `own` (a main window or a dialog, not a menu or
/// a tip) is shown anywhere in the application.
class WindowShownWatch : public QObject
{
public:
    WindowShownWatch(QWidget *own, std::function<void()> shown)
        : m_own(own), m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *window = qobject_cast<QWidget *>(receiver);
            if (window && window != m_own && window->isWindow() &&
                (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog))
                m_shown();
        }
        return false;
    }

private:
    QPointer<QWidget> m_own;
    std::function<void()> m_shown;
};

} // namespace

CommandScope::CommandScope(QWidget &window, bool &busy, MessageService &messages,
                           StatusPanels *status)
    : m_window(&window), m_status(status), m_busy(busy), m_messages(messages), m_entered(!busy)
{
    if (!m_entered) {
        m_messages.beep();
        return;
    }
    m_busy = true;
    // The platform sends a cursor to the screen as it is set, so it shows while the command
    // waits for a locked file. No events are handled while it waits: the engine is in the
    // middle of a statement then, and a repaint or a click could run statements inside it.
    window.setCursor(Qt::WaitCursor);
    m_lockWait.emplace(std::chrono::milliseconds(Connection::busyTimeoutMs));
    // A progress text tells the opening of a window, or the work a message ends: once another
    // window shows, the work the text told is done.
    if (status)
        m_windowWatch = std::make_unique<WindowShownWatch>(&window, [status = m_status] {
            if (status)
                status->setText(1, QStringLiteral("Ready"));
        });
}

CommandScope::~CommandScope()
{
    if (!m_entered || !m_window)
        return; // the busy flag went with its window
    m_busy = false;
    m_window->unsetCursor();
    if (m_status)
        m_status->setText(1, QStringLiteral("Ready"));
}

void CommandScope::setProgress(const QString &text)
{
    if (!m_status)
        return;
    m_status->setText(1, text);
    m_status->repaint();
}

bool CommandScope::run(const std::function<void()> &command)
{
    if (!m_entered)
        return false;
    try {
        command();
        return true;
    } catch (const DataError &error) {
        m_messages.tellError(error, error.description(), MsgIcon::Critical, m_window);
    } catch (const std::exception &error) {
        m_messages.tellError(error, QString::fromUtf8(error.what()), MsgIcon::Critical, m_window);
    }
    return false;
}

bool CommandScope::run(const QString &progress, const std::function<void()> &command)
{
    if (m_entered)
        setProgress(progress);
    // What the command does, should it wait for a share.
    const ShareWait::Step step(progress);
    return run(command);
}

void CommandScope::runOrJoin(QWidget &window, bool &busy, MessageService &messages,
                             StatusPanels *status, const std::function<void()> &command)
{
    if (busy) {
        command();
        return;
    }
    CommandScope scope(window, busy, messages, status);
    scope.run(command);
}
