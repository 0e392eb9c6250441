#include "platform/data/HeldMarks.h"

#include "platform/data/ShareMarks.h"
#include "platform/files/ShareWait.h"

#include <QFile>
#include <QList>
#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <unistd.h>
#include <utility>

namespace LockMarks {

namespace {

/// At the process's end without the program's own close (exit() when the display went away),
/// deletes the marks it holds: they would keep everyone out. Where the share has dropped
/// nothing can be done any more; what a step cut off left is cleared by the next one.
struct MarksAtExit
{
    MarksAtExit() = default;
    MarksAtExit(const MarksAtExit &) = delete;
    MarksAtExit &operator=(const MarksAtExit &) = delete;
    ~MarksAtExit()
    {
        QList<std::pair<QByteArray, QByteArray>> marks;
        {
            // A thread stopped while it held the registry leaves the marks as they are.
            const std::unique_lock guard(registryMutex(), std::try_to_lock);
            if (!guard.owns_lock())
                return;
            for (const HeldHere &held : std::as_const(registry())) {
                if (held.pid == ::getpid() && !held.mark.isEmpty())
                    marks.append({QFile::encodeName(held.mark), held.text});
            }
        }
        if (marks.isEmpty())
            return;
        // A share that does not answer would keep the process from ending: it ends after a
        // bounded wait all the same, leaving the marks there to the next opening.
        auto deleted = std::make_shared<std::promise<void>>();
        std::future<void> done = deleted->get_future();
        std::thread([marks, deleted] {
            for (const auto &[mark, text] : marks)
                deleteAtExit(mark, text);
            deleted->set_value();
        }).detach();
        done.wait_until(endOfExitWaits());
    }
};

} // namespace

std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::chrono::steady_clock::time_point endOfExitWaits()
{
    // After a logout the calls that waited for a share have been given up already, each after
    // endingWait: what is left gets half of that, so that the whole end stays within seconds.
    static const auto end =
        std::chrono::steady_clock::now() +
        (ShareWait::ending() ? ShareWait::endingWait / 2 : ShareWait::endingWait);
    return end;
}

bool tokenHeldHere(const QString &token)
{
    const std::lock_guard guard(registryMutex());
    for (const HeldHere &held : std::as_const(registry())) {
        if (held.pid == ::getpid() && held.token == token)
            return true;
    }
    return false;
}

QList<Retired> &retired()
{
    // Never destroyed, as the registry.
    static auto *const held = new QList<Retired>;
    return *held;
}

const HeldHere *heldWith(const QString &lock, quint64 serial)
{
    if (const auto held = registry().constFind(lock);
        held != registry().cend() && held->pid == ::getpid() && held->serial == serial)
        return &*held;
    for (const Retired &old : std::as_const(retired())) {
        if (old.lock == lock && old.held.pid == ::getpid() && old.held.serial == serial)
            return &old.held;
    }
    return nullptr;
}

quint64 nextSerial()
{
    static std::atomic<quint64> last = 0;
    return ++last;
}

QHash<QString, HeldHere> &registry()
{
    // Never destroyed: a share's call given up may let go of its mark as the process ends.
    static auto *const held = new QHash<QString, HeldHere>;
    static const MarksAtExit atExit;
    return *held;
}

} // namespace LockMarks
