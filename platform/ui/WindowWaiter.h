#pragma once

#include "platform/files/ShareWait.h"

#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

class QWidget;
class ShareWaitWindow;

/// How the window's thread waits for a call handed off to another thread (ShareWait::Waiter):
/// in an event loop of its own that paints the windows and runs timers but takes no input, and,
/// once the call has waited a while (WaitFollower), with a ShareWaitWindow: the bytes a call that
/// moves them has moved, or, for a call whose share does not answer, what it waits for and Stop
/// Waiting, which gives the call up. Input is held meanwhile, not lost: keys and clicks reach
/// their windows once the call returns, or, while the window is shown, go to it alone.
class WindowWaiter : public ShareWait::Waiter
{
public:
    /// A call that moved nothing for this long is shown as waiting for its share.
    static constexpr std::chrono::milliseconds shownAfter{1000};
    /// A call that moves bytes and tells how many in all (a copy) is shown with them once it has
    /// run this long, one that does not (a read of pieces) once it has run stillAfter...
    static constexpr std::chrono::milliseconds movingShownAfter{1000};
    /// ... and as waiting for its share only once no byte has moved for this long: a copy over a
    /// slow link pauses now and then.
    static constexpr std::chrono::milliseconds stillAfter{5000};
    /// Once shown, the window stays at least this long, so that it can be read and does not
    /// flicker over a call that answers just after it shows; Stop Waiting takes it away at once.
    static constexpr std::chrono::milliseconds shownAtLeast{1000};

    /// What a window tells of a call.
    enum class Shown {
        /// Nothing yet: the call has not waited long.
        Nothing,
        /// The bytes it moves, and how fast.
        Moving,
        /// That its share does not answer, with Stop Waiting.
        NotAnswering,
    };
    /// What is told of the call `pending` at `now`.
    static Shown shownFor(const ShareWait::Work::Pending &pending,
                          std::chrono::steady_clock::time_point now);

    /// `givenUp` is called once a wait the person stopped has ended.
    explicit WindowWaiter(std::function<void()> givenUp);

    void wait(ShareWait::Work &work) override;
    /// The file system that holds `path` (its mount, links followed) for a share; the folder of
    /// the file on a disk of this computer.
    QString placeOf(const QString &path) const override;

private:
    std::function<void()> m_givenUp;
};

/// Follows the calls of one piece of work for a window, as WindowWaiter does for the window's
/// thread and file work's window for its thread: shows a ShareWaitWindow over `parent` once a
/// call has waited as shownFor() tells, keeps it up to date while calls go on, and tells there
/// when the call returned. Stop Waiting gives the work up. The window goes with the object.
class WaitFollower
{
public:
    WaitFollower(ShareWait::Work &work, QWidget *parent);
    ~WaitFollower();
    WaitFollower(const WaitFollower &) = delete;
    WaitFollower &operator=(const WaitFollower &) = delete;

    /// Looks at the work's call now and shows what is to be shown; a window whose call returned
    /// and that was up for WindowWaiter::shownAtLeast is hidden.
    void look();
    /// True while the window is shown.
    bool shown() const;
    /// True when the window may go now: it is not shown, it was up for
    /// WindowWaiter::shownAtLeast, or the person stopped waiting.
    bool mayGo() const;

private:
    ShareWait::Work &m_work;
    QPointer<QWidget> m_parent;
    std::unique_ptr<ShareWaitWindow> m_window;
    std::chrono::steady_clock::time_point m_shownAt;
};
