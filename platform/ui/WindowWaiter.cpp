#include "platform/ui/WindowWaiter.h"

#include "platform/data/FileShare.h"
#include "platform/ui/ShareWaitWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace {

/// How often a wait looks at its call.
constexpr std::chrono::milliseconds lookEvery(100);

} // namespace

WindowWaiter::Shown WindowWaiter::shownFor(const ShareWait::Work::Pending &pending,
                                           std::chrono::steady_clock::time_point now)
{
    if (pending.moved == 0 && pending.answers == 0)
        return now - pending.since >= shownAfter ? Shown::NotAnswering : Shown::Nothing;
    if (now - pending.lastMoved >= stillAfter)
        return Shown::NotAnswering;
    // A read whose pieces come in tells nothing of how far it has got: it is shown only once it
    // takes long.
    const auto shownMovingAfter = pending.total > 0 ? movingShownAfter : stillAfter;
    return now - pending.since >= shownMovingAfter ? Shown::Moving : Shown::Nothing;
}

WindowWaiter::WindowWaiter(std::function<void()> givenUp) : m_givenUp(std::move(givenUp)) {}

void WindowWaiter::wait(ShareWait::Work &work)
{
    WaitFollower follower(work, QApplication::activeWindow());
    QEventLoop loop;
    // First the windows are painted and timers run, while input waits for the call to return;
    // once the window shows, it takes the input alone.
    bool takingInput = false;
    const auto look = [&] {
        follower.look();
        if ((work.done() || work.givenUp()) && follower.mayGo())
            loop.exit(0);
        else if (follower.shown() && !takingInput)
            loop.exit(1);
    };
    // Queued to this object, which goes before `look` does: a wake-up still queued then is
    // dropped with it.
    QObject woken;
    work.setWoken(
        [&woken, &look] { QMetaObject::invokeMethod(&woken, look, Qt::QueuedConnection); });
    QTimer clock;
    clock.setTimerType(Qt::PreciseTimer);
    QObject::connect(&clock, &QTimer::timeout, &woken, look);
    clock.start(lookEvery);
    if (loop.exec(QEventLoop::ExcludeUserInputEvents) == 1) {
        takingInput = true;
        loop.exec();
    }
    clock.stop();
    work.setWoken({});
    if (work.givenUp() && m_givenUp)
        m_givenUp();
}

QString WindowWaiter::placeOf(const QString &path) const
{
    const FileShare share = FileShare::holding(path);
    if (share.isLocal() || share.mountPoint.isEmpty())
        return QFileInfo(path).path();
    return share.mountPoint;
}

WaitFollower::WaitFollower(ShareWait::Work &work, QWidget *parent) : m_work(work), m_parent(parent)
{
}

WaitFollower::~WaitFollower() = default;

void WaitFollower::look()
{
    const auto now = std::chrono::steady_clock::now();
    const std::optional<ShareWait::Work::Pending> pending = m_work.pending();
    const bool going = pending && !m_work.done() && !m_work.givenUp();
    const WindowWaiter::Shown shown =
        going ? WindowWaiter::shownFor(*pending, now) : WindowWaiter::Shown::Nothing;
    if (!this->shown() && shown == WindowWaiter::Shown::Nothing)
        return;
    if (!m_window) {
        m_window = std::make_unique<ShareWaitWindow>(m_work.step(), m_parent);
        QObject::connect(m_window.get(), &ShareWaitWindow::stopped, m_window.get(),
                         [this] { m_work.giveUp(); });
    }
    if (!m_window->isVisible()) {
        m_window->show();
        m_shownAt = now;
    }
    switch (shown) {
    case WindowWaiter::Shown::Moving:
        m_window->showMoving(*pending);
        break;
    case WindowWaiter::Shown::NotAnswering:
        m_window->showNotAnswering(*pending, now);
        break;
    case WindowWaiter::Shown::Nothing:
        // The call returned (another may have begun since, which has not waited long yet).
        if (mayGo())
            m_window->hide();
        else
            m_window->showAnswered();
        break;
    }
}

bool WaitFollower::shown() const
{
    return m_window && m_window->isVisible();
}

bool WaitFollower::mayGo() const
{
    return !shown() || m_work.givenUp() ||
           std::chrono::steady_clock::now() - m_shownAt >= WindowWaiter::shownAtLeast;
}
