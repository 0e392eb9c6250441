#include "platform/ui/WindowWaiter.h"

#include "platform/ui/ShareWaitWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <memory>

WindowWaiter::WindowWaiter(std::function<void()> givenUp) : m_givenUp(std::move(givenUp)) {}

void WindowWaiter::wait(ShareWait::Work &work)
{
    const std::optional<ShareWait::Work::Pending> pending = work.pending();
    const QString path = pending ? pending->path : QString();
    const auto since = pending ? pending->since : std::chrono::steady_clock::now();
    QEventLoop loop;
    work.setWoken(
        [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    // First the windows are painted and timers run, while input waits for the call to return.
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - since);
    later.start(std::max(std::chrono::milliseconds(0), shownAfter - waited));
    const bool longWait = loop.exec(QEventLoop::ExcludeUserInputEvents) == 1;
    if (longWait && !work.done() && !work.givenUp()) {
        ShareWaitWindow window(path, work.step(), since, QApplication::activeWindow());
        QObject::connect(&window, &ShareWaitWindow::stopped, &loop, [&work] { work.giveUp(); });
        window.show();
        loop.exec();
        window.hide();
    }
    work.setWoken({});
    if (work.givenUp() && m_givenUp)
        m_givenUp();
}
