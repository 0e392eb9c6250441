#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>

/// Runs an operation in a child process, so that a test can kill it at a chosen moment and
/// then look at what it left behind.
namespace KillHarness {

/// An operation that first sets up what it needs in the child (a session of its own, say) and
/// then calls `start`: the clock of timeInChild() and killAfter() runs from there, so that
/// kills spread over its time fall in the work itself. An operation that never calls `start`
/// is timed to its end.
using StartedOperation = std::function<void(const std::function<void()> &start)>;

/// Runs `operation` to its end in a child and returns how long the child ran. Fails the
/// test (throws) when the operation throws or the child dies.
std::chrono::microseconds timeInChild(const std::function<void()> &operation);
std::chrono::microseconds timeInChild(const StartedOperation &operation);

/// The shortest time of `runs` runs of timeInChild(operation), each after `prepare` (run here,
/// outside the clock): kills spread over a slow run's time would come after a faster run had
/// ended.
std::chrono::microseconds fastestInChild(int runs, const std::function<void()> &prepare,
                                         const std::function<void()> &operation);
std::chrono::microseconds fastestInChild(int runs, const std::function<void()> &prepare,
                                         const StartedOperation &operation);

/// Runs `operation` in a child and kills it with SIGKILL `delay` after it started.
/// Returns true when the kill cut the operation short, false when it had already ended.
bool killAfter(const std::function<void()> &operation, std::chrono::microseconds delay);
bool killAfter(const StartedOperation &operation, std::chrono::microseconds delay);

/// Runs `operation` in a child that is killed at the first of the system calls `calls` (SYS_
/// numbers) it makes, before that call does anything: a kill at an exact step, however short.
/// Returns true when the kill cut the operation short, false when it ended without such a
/// call. Throws when the operation fails or the system cannot filter calls
/// (SystemCallFilter::supported()).
bool killAtSystemCall(const std::function<void()> &operation, std::initializer_list<long> calls);

} // namespace KillHarness
