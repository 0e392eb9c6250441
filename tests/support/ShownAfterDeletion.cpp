/*
 * Defines open() and open64() with C linkage so that calls from the program and its libraries come
 * here first. Each call either fails with EEXIST when the shared Refusals state says so, or goes
 * on to the next definition that dlsym finds. The object only sets, reads and ends that single
 * mutex-guarded state.
 */
#include "tests/support/ShownAfterDeletion.h"

#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>

namespace {

struct Refusals
{
    std::mutex mutex;
    QByteArray suffix;
    int left = 0;
    int refused = 0;
};

Refusals &refusals()
{
    static Refusals state;
    return state;
}

bool refusedAsShown(const char *path, int flags)
{
    // Only exclusive creations count, and only while refusals are left, the path ends in the
    // suffix and stat finds no file there. Example: with times 2 the first two such opens fail and
    // later ones reach the system.
    if ((flags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL) || !path)
        return false;
    Refusals &state = refusals();
    const std::lock_guard guard(state.mutex);
    struct stat info = {};
    if (state.left == 0 || !QByteArray(path).endsWith(state.suffix) || ::stat(path, &info) == 0)
        return false;
    --state.left;
    ++state.refused;
    return true;
}

using Open = int (*)(const char *, int, ...);

int openWith(const char *name, const char *path, int flags, mode_t mode)
{
    if (refusedAsShown(path, flags)) {
        errno = EEXIST;
        return -1;
    }
    static const auto system = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open"));
    static const auto system64 = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open64"));
    // name[4] is '6' only for "open64"; for "open" it is the terminating zero.
    return (name[4] == '6' ? system64 : system)(path, flags, mode);
}

mode_t modeOf(int flags, va_list arguments)
{
    // The mode argument is read only when the caller had to pass one: with O_CREAT, or with all
    // bits of O_TMPFILE, which include O_DIRECTORY.
    const bool withMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return withMode ? mode_t(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openWith("open", path, flags, mode);
}

extern "C" int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openWith("open64", path, flags, mode);
}

ShownAfterDeletion::ShownAfterDeletion(const QByteArray &suffix, int times)
{
    Refusals &state = refusals();
    const std::lock_guard guard(state.mutex);
    state.suffix = suffix;
    state.left = times;
    state.refused = 0;
}

ShownAfterDeletion::~ShownAfterDeletion()
{
    Refusals &state = refusals();
    const std::lock_guard guard(state.mutex);
    state.left = 0;
}

int ShownAfterDeletion::refused() const
{
    Refusals &state = refusals();
    const std::lock_guard guard(state.mutex);
    return state.refused;
}
