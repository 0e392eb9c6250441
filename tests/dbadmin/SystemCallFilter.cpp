#include "SystemCallFilter.h"

#include <cstddef>
#include <cstdio>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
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
    for (const long call : calls)
        program.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(call), std::uint8_t(left--), 0));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    const sock_fprog filter = {static_cast<unsigned short>(program.size()), program.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

bool supported()
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
        _exit(apply({}, SECCOMP_RET_ALLOW) ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace SystemCallFilter
