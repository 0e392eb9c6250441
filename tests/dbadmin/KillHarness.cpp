/*
 * Runs an operation in a forked child so the parent can time it, kill it after a delay, or have
 * the kernel kill it at a chosen system call. Every entry point goes through startChild, which
 * blocks the parent until the child either writes one byte on a pipe (its `start` callback) or
 * ends and so closes the pipe. waitFor then reaps the child, and each caller reads its own verdict
 * from the exit status. Plain operations are wrapped by startingAtOnce, which calls `start` before
 * any work.
 */
#include "KillHarness.h"

#include "SystemCallFilter.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <linux/seccomp.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace KillHarness {

namespace {

/// Starts `operation` in a child and returns once it called `start` (or ended).
pid_t startChild(const StartedOperation &operation)
{
    int started[2];
    if (pipe(started) != 0)
        throw std::runtime_error("pipe failed");
    // Flushing before the fork keeps buffered stdio output from being written twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(started[0]);
        // A forked child starts with its parent's random state, which a process of its own
        // would not share: move it on, so that names drawn from it do not repeat in the
        // parent.
        QRandomGenerator::global()->discard(16ULL * quint64(getpid()));
        // The child leaves with _exit so that nothing of the test process runs twice.
        try {
            operation([&] {
                const char signal = 's';
                if (::write(started[1], &signal, 1) != 1)
                    throw std::runtime_error("cannot tell the start");
                ::close(started[1]);
            });
        } catch (const std::exception &e) {
            std::fprintf(stderr, "operation failed in the child: %s\n", e.what());
            // Exit status 1 makes timeInChild and killAtSystemCall throw in the parent.
            _exit(1);
        }
        _exit(0);
    }
    ::close(started[1]);
    // The end of the child closes the pipe too.
    char signal = 0;
    // The read returns 1 for the start byte, or 0 once the child ended without calling `start`;
    // only an interruption by a signal is retried.
    while (::read(started[0], &signal, 1) < 0 && errno == EINTR) {
    }
    ::close(started[0]);
    return pid;
}

StartedOperation startingAtOnce(const std::function<void()> &operation)
{
    // The wrapper captures `operation` by reference, so it may only be called while the caller's
    // function is alive, as it is within each caller here.
    return [&operation](const std::function<void()> &start) {
        start();
        operation();
    };
}

int waitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return status;
}

} // namespace

std::chrono::microseconds timeInChild(const StartedOperation &operation)
{
    const pid_t pid = startChild(operation);
    // The clock starts only after the start signal, so the child's setup before `start` is not
    // counted.
    const auto start = std::chrono::steady_clock::now();
    const int status = waitFor(pid);
    const auto spent = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the operation did not end normally in the child");
    return std::chrono::duration_cast<std::chrono::microseconds>(spent);
}

std::chrono::microseconds timeInChild(const std::function<void()> &operation)
{
    return timeInChild(startingAtOnce(operation));
}

std::chrono::microseconds fastestInChild(int runs, const std::function<void()> &prepare,
                                         const StartedOperation &operation)
{
    // Starting at the maximum lets the first run always replace it; with `runs` 0 the maximum
    // itself is returned.
    auto fastest = std::chrono::microseconds::max();
    for (int run = 0; run < runs; ++run) {
        prepare();
        fastest = std::min(fastest, timeInChild(operation));
    }
    return fastest;
}

std::chrono::microseconds fastestInChild(int runs, const std::function<void()> &prepare,
                                         const std::function<void()> &operation)
{
    return fastestInChild(runs, prepare, startingAtOnce(operation));
}

bool killAfter(const StartedOperation &operation, std::chrono::microseconds delay)
{
    const pid_t pid = startChild(operation);
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    const int status = waitFor(pid);
    // A child that exited with status 0 before the kill landed reports no SIGKILL, so the result
    // is false.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool killAfter(const std::function<void()> &operation, std::chrono::microseconds delay)
{
    return killAfter(startingAtOnce(operation), delay);
}

bool killAtSystemCall(const std::function<void()> &operation, std::initializer_list<long> calls)
{
    const int status = waitFor(startChild([&](const std::function<void()> &start) {
        start();
        // A killed child dumps no core.
        const rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // SECCOMP_RET_KILL_PROCESS ends the child with SIGSYS at the filtered call, which is what
        // the check that follows recognises as a cut-short run.
        if (!SystemCallFilter::apply(calls, SECCOMP_RET_KILL_PROCESS))
            throw std::runtime_error("cannot filter system calls");
        operation();
    }));
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS)
        return true;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the operation did not end normally in the child");
    return false;
}

} // namespace KillHarness
