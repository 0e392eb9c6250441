/*
 * Defines unlink() itself, so that while a BusyRemovals object has set a suffix and a count,
 * matching removals fail with EBUSY and are counted; every other call goes on to the next unlink
 * that dlsym(RTLD_NEXT) finds. The state is one function-local static behind a mutex, shared by
 * the constructor, the destructor, refused() and every unlink call from any thread.
 */
#include "tests/support/BusyRemovals.h"

#include <cerrno>
#include <dlfcn.h>
#include <mutex>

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

bool refusedAsBusy(const char *path)
{
    Refusals &state = refusals();
    const std::lock_guard guard(state.mutex);
    if (state.left == 0 || !path || !QByteArray(path).endsWith(state.suffix))
        return false;
    --state.left;
    ++state.refused;
    return true;
}

} // namespace

extern "C" int unlink(const char *path)
{
    if (refusedAsBusy(path)) {
        errno = EBUSY;
        return -1;
    }
    static const auto system =
        reinterpret_cast<int (*)(const char *)>(::dlsym(RTLD_NEXT, "unlink"));
    return system(path);
}

BusyRemovals::BusyRemovals(const QByteArray &suffix, int times)
{
    Refusals &state = refusals();
    const std::lock_guard guard(state.mutex);
    state.suffix = suffix;
    state.left = times;
    state.refused = 0;
}

BusyRemovals::~BusyRemovals()
{
    Refusals &state = refusals();
    const std::lock_guard guard(state.mutex);
    state.left = 0;
}

int BusyRemovals::refused() const
{
    Refusals &state = refusals();
    const std::lock_guard guard(state.mutex);
    return state.refused;
}
