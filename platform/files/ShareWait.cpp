#include "platform/files/ShareWait.h"

#include "platform/files/FileError.h"

#include <QFileInfo>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace ShareWait {

namespace {

/// The work of the current thread, if it does any for the window.
thread_local std::shared_ptr<Work> currentWork;

/// The window's thread and how it waits; the thread's id is set before the waiter.
std::atomic<Waiter *> installedWaiter = nullptr;
std::thread::id windowThread;
/// The program ends: calls of the window's thread are waited for only a little.
std::atomic<bool> programEnding = false;

/// What the window's thread does now, and the work it waits for (innermost last).
thread_local QString stepNow;
thread_local std::vector<std::weak_ptr<Work>> awaited;

/// The places (Waiter::placeOf) of calls that were given up while they have not returned, with
/// those calls: a share that did not answer one does not answer the next one either, so a call
/// for a file there, by the window's thread or by work it waits for, is given up at once. The
/// program goes on at once after the person stopped waiting (closing the files and letting go of
/// the database there, on threads of their own), and asks again once the share has answered.
struct Stalled
{
    std::mutex mutex;
    std::vector<std::pair<QString, std::weak_ptr<Work>>> calls;
};

Stalled &stalled()
{
    // Never destroyed: a call given up may end as the process ends.
    static auto *const calls = new Stalled;
    return *calls;
}

/// True when a call for `path` is to be given up at once: one to a file of its place
/// (Waiter::placeOf of `waiter`) was given up and has not returned. The place is looked for only
/// then: finding it takes a look at the mount table, too much for every call.
bool isStalled(const Waiter &waiter, const QString &path)
{
    Stalled &all = stalled();
    const std::lock_guard lock(all.mutex);
    std::erase_if(all.calls, [](const auto &entry) {
        const std::shared_ptr<Work> work = entry.second.lock();
        return !work || work->done();
    });
    if (all.calls.empty())
        return false;
    const QString place = waiter.placeOf(path);
    return std::any_of(all.calls.cbegin(), all.calls.cend(),
                       [&place](const auto &entry) { return entry.first == place; });
}

void noteStalled(const QString &place, std::weak_ptr<Work> work)
{
    Stalled &all = stalled();
    const std::lock_guard lock(all.mutex);
    all.calls.emplace_back(place, std::move(work));
}

/// A call that waits longer than this is waited for through the Waiter; shorter ones, nearly
/// all, are simply waited for.
constexpr std::chrono::milliseconds quickCall(20);

/// The threads that calls run on. A call the person gave up may keep its thread for as long as
/// its share does not answer, so the pool has room for many and is never destroyed: at the end
/// of the program nothing waits for such a thread.
QThreadPool &callThreads()
{
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(4096);
        // A call given up may end as the process ends, once its share answers: it is let
        // finish first, within a bound, rather than meet the objects it uses destroyed.
        std::atexit([] {
            callThreads().waitForDone(
                int(std::chrono::duration_cast<std::chrono::milliseconds>(endingWait).count()));
        });
        return threads;
    }();
    return *pool;
}

bool onWindowThread()
{
    return installedWaiter.load() != nullptr && std::this_thread::get_id() == windowThread;
}

/// Runs `call` on the current thread, noting it in the thread's work. A call of work the window
/// waits for on a share that did not answer another is given up at once.
bool callHere(const QString &path, const std::function<void()> &call)
{
    Work *work = currentWork.get();
    if (!work) {
        call();
        return true;
    }
    if (const Waiter *waiter = installedWaiter.load(); waiter && isStalled(*waiter, path))
        return false;
    if (!work->callStarts(path))
        return false;
    struct Ends
    {
        Work *work;
        ~Ends() { work->callEnds(); }
    } ends{work};
    call();
    return true;
}

} // namespace

Work::Work(QString step) : m_step(std::move(step)) {}

std::optional<Work::Pending> Work::pending() const
{
    const std::lock_guard lock(m_mutex);
    return m_pending;
}

void Work::giveUp()
{
    std::optional<Pending> pending;
    {
        std::unique_lock lock(m_mutex);
        if (m_done || m_givenUp)
            return;
        m_givenUp = true;
        pending = m_pending;
        ended(lock);
    }
    // Outside the work's lock, which the list of places takes after its own.
    if (const Waiter *waiter = installedWaiter.load(); pending && waiter)
        noteStalled(waiter->placeOf(pending->path), weak_from_this());
}

bool Work::givenUp() const
{
    const std::lock_guard lock(m_mutex);
    return m_givenUp;
}

bool Work::done() const
{
    const std::lock_guard lock(m_mutex);
    return m_done;
}

void Work::setWoken(std::function<void()> woken)
{
    std::unique_lock lock(m_mutex);
    m_woken = std::move(woken);
    if (m_woken && (m_done || m_givenUp))
        m_woken();
}

bool Work::waitFor(std::chrono::milliseconds time) const
{
    std::unique_lock lock(m_mutex);
    return m_ended.wait_for(lock, time, [this] { return m_done || m_givenUp; });
}

bool Work::callStarts(const QString &path)
{
    const std::lock_guard lock(m_mutex);
    if (m_givenUp)
        return false;
    if (m_calls++ == 0) {
        const auto now = std::chrono::steady_clock::now();
        m_pending = Pending{path, now, 0, 0, now};
    }
    return true;
}

void Work::moved(qint64 bytes, qint64 total)
{
    const std::lock_guard lock(m_mutex);
    if (!m_pending)
        return;
    m_pending->moved += bytes;
    if (total > 0)
        m_pending->total = total;
    m_pending->lastMoved = std::chrono::steady_clock::now();
}

void Work::answered()
{
    const std::lock_guard lock(m_mutex);
    if (!m_pending)
        return;
    ++m_pending->answers;
    m_pending->lastMoved = std::chrono::steady_clock::now();
}

void Work::callEnds()
{
    const std::lock_guard lock(m_mutex);
    if (--m_calls == 0)
        m_pending.reset();
}

void Work::finish(std::exception_ptr failure)
{
    std::unique_lock lock(m_mutex);
    m_failure = std::move(failure);
    m_pending.reset();
    m_calls = 0;
    const bool wasEnded = m_givenUp;
    m_done = true;
    if (!wasEnded)
        ended(lock);
}

std::exception_ptr Work::failure() const
{
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

void Work::ended(std::unique_lock<std::mutex> &)
{
    m_ended.notify_all();
    if (m_woken)
        m_woken();
}

Work::Scope::Scope(std::shared_ptr<Work> work) : m_previous(std::move(currentWork))
{
    currentWork = std::move(work);
}

Work::Scope::~Scope()
{
    currentWork = std::move(m_previous);
}

QString Waiter::placeOf(const QString &path) const
{
    return QFileInfo(path).path();
}

void install(Waiter *waiter)
{
    windowThread = std::this_thread::get_id();
    installedWaiter = waiter;
}

bool waiting()
{
    return onWindowThread() && !awaited.empty();
}

void endWaiting()
{
    programEnding = true;
    if (!onWindowThread())
        return;
    // A copy: giving up wakes the waits, which leave the list as they return.
    const std::vector<std::weak_ptr<Work>> works = awaited;
    for (const std::weak_ptr<Work> &work : works)
        if (const std::shared_ptr<Work> alive = work.lock())
            alive->giveUp();
}

bool ending()
{
    return programEnding;
}

void leave(std::function<void()> call)
{
    callThreads().start(std::move(call));
}

bool givenUp()
{
    return currentWork && currentWork->givenUp();
}

void moved(qint64 bytes, qint64 total)
{
    if (currentWork)
        currentWork->moved(bytes, total);
}

void answered()
{
    if (currentWork)
        currentWork->answered();
}

std::function<void(qint64 bytes)> movedFromOtherThreads()
{
    return [work = currentWork](qint64 bytes) {
        if (work)
            work->moved(bytes);
    };
}

QString currentStep()
{
    return stepNow;
}

Step::Step(QString text) : m_previous(std::exchange(stepNow, std::move(text))) {}

Step::~Step()
{
    stepNow = std::move(m_previous);
}

bool runCall(const QString &path, std::function<void()> call)
{
    if (!onWindowThread())
        return callHere(path, call);
    auto work = std::make_shared<Work>(stepNow);
    work->callStarts(path);
    if (isStalled(*installedWaiter.load(), path))
        work->giveUp();
    callThreads().start([work, call = std::move(call)] {
        const Work::Scope scope(work);
        std::exception_ptr failure;
        // A call given up before it began does nothing: what it holds lets go as it goes.
        if (!work->givenUp()) {
            try {
                call();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        work->finish(failure);
    });
    if (work->givenUp()) {
        // Nothing to wait for.
    } else if (programEnding) {
        if (!work->waitFor(endingWait))
            work->giveUp();
    } else if (!work->waitFor(quickCall)) {
        awaited.push_back(work);
        struct Leaves
        {
            ~Leaves() { awaited.pop_back(); }
        } leaves;
        installedWaiter.load()->wait(*work);
    }
    if (work->givenUp())
        return false;
    if (const std::exception_ptr failure = work->failure())
        std::rethrow_exception(failure);
    return true;
}

bool runHere(const QString &path, const std::function<void()> &call)
{
    return callHere(path, call);
}

void runOnFile(const QString &path, std::function<void()> call)
{
    if (!runCall(path, std::move(call)))
        throw FileError::failed(QStringLiteral("Cannot reach"), path, ECANCELED);
}

void requireGoingOn(const QString &path)
{
    if (givenUp())
        throw FileError::failed(QStringLiteral("Cannot reach"), path, ECANCELED);
}

} // namespace ShareWait
