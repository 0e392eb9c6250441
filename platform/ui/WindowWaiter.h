#pragma once

#include "platform/files/ShareWait.h"

#include <chrono>
#include <functional>

/// How the window's thread waits for a call handed off to another thread (ShareWait::Waiter):
/// in an event loop of its own that paints the windows and runs timers but takes no input, and,
/// once the call has waited shownAfter, with a ShareWaitWindow whose Stop Waiting gives the call
/// up. Input is held meanwhile, not lost: keys and clicks reach their windows once the call
/// returns, or, while the window is shown, go to it alone.
class WindowWaiter : public ShareWait::Waiter
{
public:
    static constexpr std::chrono::milliseconds shownAfter{1000};

    /// `givenUp` is called once a wait the person stopped has ended.
    explicit WindowWaiter(std::function<void()> givenUp);

    void wait(ShareWait::Work &work) override;

private:
    std::function<void()> m_givenUp;
};
