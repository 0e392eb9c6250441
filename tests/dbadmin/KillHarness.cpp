#include "KillHarness.h"

#include <QRandomGenerator>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace KillHarness {

namespace {

pid_t startChild(const std::function<void()> &operation)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A forked child starts with its parent's random state, which a process of its own
        // would not share: move it on, so that names drawn from it do not repeat in the
        // parent.
        QRandomGenerator::global()->discard(16ULL * quint64(getpid()));
        // The child leaves with _exit so that nothing of the test process runs twice.
        try {
            operation();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "operation failed in the child: %s\n", e.what());
            _exit(1);
        }
        _exit(0);
    }
    return pid;
}

int waitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return status;
}

} // namespace

std::chrono::microseconds timeInChild(const std::function<void()> &operation)
{
    const auto start = std::chrono::steady_clock::now();
    const int status = waitFor(startChild(operation));
    const auto spent = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the operation did not end normally in the child");
    return std::chrono::duration_cast<std::chrono::microseconds>(spent);
}

std::chrono::microseconds fastestInChild(int runs, const std::function<void()> &prepare,
                                         const std::function<void()> &operation)
{
    auto fastest = std::chrono::microseconds::max();
    for (int run = 0; run < runs; ++run) {
        prepare();
        fastest = std::min(fastest, timeInChild(operation));
    }
    return fastest;
}

bool killAfter(const std::function<void()> &operation, std::chrono::microseconds delay)
{
    const pid_t pid = startChild(operation);
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    const int status = waitFor(pid);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace KillHarness
