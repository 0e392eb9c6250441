/*
 * Installs seccomp filters, written as classic BPF programs, on the calling process, and runs test
 * work in a forked child under one. supported() tries a filter that allows every call in a
 * throwaway child. failureInChild() forks and lets the work install the filter through a callback.
 * The text of any exception the work throws comes back over a pipe.
 */
#include "SystemCallFilter.h"

#include <QFile>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace SystemCallFilter {

namespace {

// The tests name calls by their x86-64 numbers (SYS_link, SYS_unlink, ...).
#if !defined(__x86_64__)
#error "SystemCallFilter filters the calls of x86-64 only"
#endif
constexpr std::uint32_t architecture = AUDIT_ARCH_X86_64;

} // namespace

bool apply(std::initializer_list<long> calls, std::uint32_t action)
{
    std::vector<sock_filter> program = {
        // Calls of another architecture's numbering pass untouched.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, architecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    // Each listed call jumps to the action at the end; any other is allowed.
    std::size_t left = calls.size();
    // Jump offsets count the instructions skipped. With calls {a, b}, a match on a skips 2 (b's
    // test and the allow) and a match on b skips 1, so both land on the action. The offset field
    // is 8 bits wide, so the list holds at most 255 calls.
    for (const long call : calls)
        program.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(call), std::uint8_t(left--), 0));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    const sock_fprog filter = {static_cast<unsigned short>(program.size()), program.data()};
    // No-new-privileges must be set first, because without it an unprivileged process is refused
    // PR_SET_SECCOMP.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

bool supported()
{
    // Flushing before fork keeps the child from printing buffered output a second time.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
        _exit(apply({}, SECCOMP_RET_ALLOW) ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

QString failureInChild(std::initializer_list<long> calls, int error,
                       const std::function<void(const std::function<void()> &failFromHere)> &work)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("cannot make a pipe to a child");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        QByteArray thrown;
        try {
            work([&] {
                // SECCOMP_RET_DATA keeps the low bits of error, and the filtered call returns that
                // value as its errno.
                if (!apply(calls, SECCOMP_RET_ERRNO | (std::uint32_t(error) & SECCOMP_RET_DATA)))
                    throw std::runtime_error("cannot filter the system calls");
            });
        } catch (const std::exception &e) {
            thrown = e.what();
        }
        // An empty text writes zero bytes and still counts as sent. If `calls` holds write, this
        // write fails as well and the parent throws.
        const bool sent = ::write(pipeEnds[1], thrown.constData(), size_t(thrown.size())) ==
                          ssize_t(thrown.size());
        // _exit: the child must not run the parent's exit handlers (test framework, leak check).
        _exit(sent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    QFile fromChild;
    QByteArray thrown;
    if (fromChild.open(pipeEnds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        thrown = fromChild.readAll();
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child ended without telling what it threw");
    return QString::fromUtf8(thrown);
}

} // namespace SystemCallFilter
