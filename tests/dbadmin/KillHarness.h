#pragma once

#include <chrono>
#include <functional>

/// Runs an operation in a child process, so that a test can kill it at a chosen moment and
/// then look at what it left behind.
namespace KillHarness {

/// Runs `operation` to its end in a child and returns how long the child ran. Fails the
/// test (throws) when the operation throws or the child dies.
std::chrono::microseconds timeInChild(const std::function<void()> &operation);

/// The shortest time of `runs` runs of timeInChild(operation), each after `prepare` (run here,
/// outside the clock): kills spread over a slow run's time would come after a faster run had
/// ended.
std::chrono::microseconds fastestInChild(int runs, const std::function<void()> &prepare,
                                         const std::function<void()> &operation);

/// Runs `operation` in a child and kills it with SIGKILL `delay` after it started.
/// Returns true when the kill cut the operation short, false when it had already ended.
bool killAfter(const std::function<void()> &operation, std::chrono::microseconds delay);

} // namespace KillHarness
