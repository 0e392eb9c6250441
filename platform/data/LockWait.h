#pragma once

#include "platform/data/Connection.h"

#include <chrono>
#include <functional>

/// How long statements wait for a file that another program holds locked.
///
/// A statement that finds the file locked waits up to Connection::busyTimeoutMs for it, then
/// fails with EngineError::Locked. While a LockWait::Scope lives on a thread (one command of a
/// window), the statements run on that thread share that time instead: once they have waited
/// it in all, the next one that meets a lock fails at once, so a command of many statements
/// keeps its user waiting no longer than one statement would. Scopes nest: an inner one joins
/// the time of the outermost.
namespace LockWait {

class Scope
{
public:
    /// `waitStarts`, when given, runs when the scope's statements first wait. It runs inside
    /// the engine's busy handler, in the middle of the statement that waits: it must run no
    /// statement and handle no events (a repaint or a click would run statements there, which
    /// the engine does not survive).
    explicit Scope(
        std::chrono::milliseconds budget = std::chrono::milliseconds(Connection::busyTimeoutMs),
        std::function<void()> waitStarts = {});
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    /// The time the statements of the scope have waited so far.
    std::chrono::milliseconds waited() const;
    /// True while a scope lives on this thread.
    static bool active();
    /// Gives the statements of the scope on this thread its whole time again, from now on: for
    /// a save that follows a question to the user, which waits for another program's save on
    /// its own time, whatever the reads before the question waited. Nothing without a scope.
    static void startOver();

private:
    friend int busyHandler(void *, int count);

    std::chrono::milliseconds m_budget;
    std::function<void()> m_waitStarts;
    std::chrono::milliseconds m_waited{0};
    bool m_outermost;
};

/// The busy handler of every connection (used inside the data layer only): sleeps a little
/// and asks the engine to try again while the time allowed is not used up.
int busyHandler(void *, int count);

} // namespace LockWait
