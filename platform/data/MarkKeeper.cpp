#include "platform/data/MarkKeeper.h"

#include "platform/data/HeldMarks.h"
#include "platform/data/HeldPages.h"
#include "platform/data/MarkHolder.h"
#include "platform/data/MarksLeft.h"
#include "platform/data/ShareMarks.h"
#include "platform/files/FileError.h"
#include "platform/files/ShareWait.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtDebug>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace LockMarks {

namespace {

/// A gap this long since the lock file was last found in place may hide a pause of the process.
constexpr qint64 pauseNs = 1'000'000'000;

/// A lock file this process holds alone, as the registry has it, with a handle of its own.
struct Kept
{
    QString lock;
    QString mark;
    QByteArray text;
    Mount mount;
    int handle = -1;

    Kept(const QString &lock, const HeldHere &held)
        : lock(lock), mark(held.mark), text(held.text), mount(held.mount),
          handle(held.handle >= 0 ? ::fcntl(held.handle, F_DUPFD_CLOEXEC, 0) : -1)
    {
    }
    ~Kept()
    {
        if (handle >= 0)
            ::close(handle);
    }
    Kept(Kept &&other) noexcept
        : lock(std::move(other.lock)), mark(std::move(other.mark)), text(std::move(other.text)),
          mount(std::move(other.mount)), handle(std::exchange(other.handle, -1))
    {
    }
    Kept(const Kept &) = delete;
    Kept &operator=(const Kept &) = delete;
    Kept &operator=(Kept &&) = delete;
};

/// What a look at a lock file found: how it stands, or why it could not be told (an errno).
struct Found
{
    Standing standing = Standing::Held;
    int error = 0;
};

/// What the failure `error` of a call on the lock file tells of it.
Found failed(int error)
{
    if (error == ENOENT)
        return {Standing::Taken, 0};
    if (isUnreachableCause(error))
        return {Standing::Dropped, 0};
    return {Standing::Held, error};
}

/// Raises the count of the mark at `path`, whose content `content` begins with `expected` (what
/// names this program), by writing its line in place after that: a reader meets the one count or
/// the other whole, and those the mark keeps out tell from the count moving that this program
/// runs. The write gives the file a new time of change too, by which earlier versions tell it.
void raiseCount(const QByteArray &path, const QByteArray &expected, const QByteArray &content)
{
    const std::optional<Holder> now = Holder::parse(content);
    const QByteArray line = Holder::aliveLine(now && now->alive ? *now->alive + 1 : 1);
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 ||
        ::pwrite(fd, line.constData(), size_t(line.size()), off_t(expected.size())) != line.size())
        qWarning().noquote() << "WorkstationLock: cannot show in" << QFile::decodeName(path)
                             << "that this program runs:" << std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
}

/// Reads the mark at `path` as the server has it now, past this computer's caches where the
/// file system lets it (O_DIRECT), into `text`; with `refresh` and when it begins with `expected`,
/// raises its count (raiseCount()). Returns the errno of a failure.
int readOnServer(const QByteArray &path, const QByteArray &expected, bool refresh, QByteArray &text)
{
    constexpr size_t block = 4096; // far beyond any lock file
    const std::unique_ptr<char, decltype(&std::free)> buffer(
        static_cast<char *>(std::aligned_alloc(block, block)), &std::free);
    if (!buffer)
        return ENOMEM;
    int error = 0;
    for (const int direct : {O_DIRECT, 0}) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | direct);
        if (fd < 0) {
            error = errno;
            if (error == EINVAL && direct != 0)
                continue; // a file system that cannot read past its caches
            return error;
        }
        const ssize_t got = ::pread(fd, buffer.get(), block, 0);
        error = got < 0 ? errno : 0;
        ::close(fd);
        if (error == 0) {
            text = QByteArray(buffer.get(), got);
            if (refresh && text.startsWith(expected))
                raiseCount(path, expected, text);
        }
        if (error != EINVAL || direct == 0)
            break;
    }
    return error;
}

/// Looks at the lock file `kept` on its share; with `refresh`, gives it a new time of change when
/// it is there as made.
Found look(const Kept &kept, bool refresh)
{
    // An empty mount point where the share was shows no lock file, which tells nothing of it.
    if (mountOf(QFileInfo(kept.mark).absolutePath()) != kept.mount)
        return {Standing::Dropped, 0};
    // A share that dropped fails the handle for good, though it may be mounted again by now:
    // what this process had open through it is gone. Asked of the share, not of the caches.
    struct statx asked = {};
    if (kept.handle >= 0 &&
        ::statx(kept.handle, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_TYPE, &asked) != 0 &&
        isUnreachableCause(errno))
        return {Standing::Dropped, 0};
    QByteArray text;
    if (const int error = readOnServer(QFile::encodeName(kept.mark), kept.text, refresh, text))
        return failed(error);
    return {text.startsWith(kept.text) ? Standing::Held : Standing::Taken, 0};
}

/// Records what a look at the lock file `kept` found: when it was found in place, or that it
/// was taken, or lets go of it when its share dropped (keepLeft()). Nothing when the registry no
/// longer holds it as it was.
void record(const Kept &kept, Standing standing)
{
    const std::lock_guard guard(registryMutex());
    const auto held = registry().find(kept.lock);
    if (held == registry().end() || held->pid != ::getpid() || held->text != kept.text ||
        held->standing != Standing::Held || held->mark.isEmpty())
        return;
    held->standing = standing;
    switch (standing) {
    case Standing::Held:
        held->confirmed = sinceBoot();
        break;
    case Standing::Taken:
        qWarning().noquote() << "WorkstationLock:" << kept.mark
                             << "is gone or another program's: nothing more is written to"
                             << databaseOf(kept.lock);
        break;
    case Standing::Dropped:
        // What was to go before the mark goes with it once the share is back.
        held->alone = false;
        ::close(std::exchange(held->handle, -1));
        HeldFiles::setHeldAlone(QFile::encodeName(databaseOf(kept.lock)), false);
        keepLeft({kept.lock,
                  std::exchange(held->mark, {}),
                  held->text,
                  held->mount,
                  QFileInfo(kept.mark).absolutePath(),
                  std::exchange(held->clearings, {}),
                  {}},
                 QStringLiteral("its share dropped"));
        break;
    }
}

/// Runs keepMarks() every aliveEvery on a thread of its own until the process ends.
class Keeper
{
public:
    Keeper() : m_pid(::getpid())
    {
        // What the thread uses is made before it, so it is ended after it.
        registry();
        marksLeft();
        m_thread = new std::thread([this] { run(); });
    }
    ~Keeper()
    {
        // A forked child has none of its parent's threads: the object is left as it is.
        if (::getpid() != m_pid)
            return;
        std::unique_lock guard(m_mutex);
        m_stop = true;
        m_wake.notify_all();
        // A look at a share that does not answer may keep the thread: the program ends without
        // it, as the thread is ended with the process.
        if (!m_wake.wait_until(guard, endOfExitWaits(), [this] { return m_ended; })) {
            m_thread->detach();
            return;
        }
        guard.unlock();
        m_thread->join();
        delete m_thread;
    }
    Keeper(const Keeper &) = delete;
    Keeper &operator=(const Keeper &) = delete;

private:
    void run()
    {
        std::unique_lock guard(m_mutex);
        while (!m_wake.wait_for(guard, aliveEvery, [this] { return m_stop; })) {
            guard.unlock();
            keepMarks();
            guard.lock();
        }
        m_ended = true;
        m_wake.notify_all();
    }

    const pid_t m_pid;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_ended = false;
    std::thread *m_thread = nullptr;
};

} // namespace

qint64 sinceBoot()
{
    timespec now = {};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void startKeeper()
{
    static Keeper keeper;
}

void keepMarks()
{
    std::vector<Kept> kept;
    std::vector<std::pair<QByteArray, QByteArray>> beside;
    {
        const std::lock_guard guard(registryMutex());
        for (auto held = registry().cbegin(); held != registry().cend(); ++held) {
            if (held->pid != ::getpid() || held->standing != Standing::Held || held->mark.isEmpty())
                continue;
            if (held->alone)
                kept.emplace_back(held.key(), *held);
            else
                beside.emplace_back(QFile::encodeName(held->mark), held->text);
        }
    }
    // Looked at without the registry, which a share that does not answer would hold up.
    for (const Kept &each : kept) {
        const Found found = look(each, true);
        if (found.error != 0)
            qWarning().noquote() << "WorkstationLock: cannot read" << each.mark << ':'
                                 << std::strerror(found.error);
        else
            record(each, found.standing);
    }
    // A mark beside others keeps out only the programs that hold the lock file: it shows them
    // that this program runs, and nothing more is asked of it.
    for (const auto &[mark, text] : beside) {
        QByteArray content;
        readOnServer(mark, text, true, content);
    }
}

Liveness watchAlive(const QString &mark)
{
    // What this process saw of each mark: its count, and since when it has seen that count.
    struct Seen
    {
        quint64 count = 0;
        std::chrono::steady_clock::time_point since;
    };
    static std::mutex seenMutex;
    static QHash<QString, Seen> seen;

    const QByteArray path = QFile::encodeName(mark);
    // Each read the share answers tells the wait of the window that the call moves: a watch of
    // some seconds is not a share that does not answer.
    const auto countNow = [&path]() -> std::optional<Holder> {
        QByteArray content;
        if (readOnServer(path, {}, false, content) != 0)
            return std::nullopt;
        ShareWait::moved(content.size());
        return Holder::parse(content);
    };
    const std::optional<Holder> first = countNow();
    if (!first || !first->alive)
        return Liveness::Unknown;
    Seen since{*first->alive, std::chrono::steady_clock::now()};
    {
        const std::lock_guard guard(seenMutex);
        const auto earlier = seen.constFind(first->token);
        if (earlier == seen.cend() || earlier->count != since.count) {
            // Moved since a look a moment ago (another step of the same opening): it runs.
            const bool moved = earlier != seen.cend() && since.since - earlier->since < watchSpan;
            seen.insert(first->token, since);
            if (moved)
                return Liveness::Running;
        } else {
            since = *earlier; // it has stood still since that look
        }
    }
    while (std::chrono::steady_clock::now() - since.since < watchSpan) {
        std::this_thread::sleep_for(watchPause);
        const std::optional<Holder> later = countNow();
        if (!later || later->token != first->token || !later->alive)
            return Liveness::Unknown; // gone or another's: the next try meets that
        if (*later->alive != since.count) {
            const std::lock_guard guard(seenMutex);
            seen.insert(first->token, {*later->alive, std::chrono::steady_clock::now()});
            return Liveness::Running;
        }
    }
    return Liveness::Silent;
}

int markLost(const QString &lock, quint64 hold, bool afterPause)
{
    std::optional<Kept> kept;
    {
        const std::lock_guard guard(registryMutex());
        const auto held = registry().constFind(lock);
        if (held == registry().cend() || held->pid != ::getpid() || held->serial != hold) {
            // Taken anew since the file was opened: what was opened under the earlier lock
            // file writes nothing more, whatever became of the later one.
            const HeldHere *old = heldWith(lock, hold);
            return old && old->standing == Standing::Dropped ? ENOTCONN : ESTALE;
        }
        if (held->standing == Standing::Taken)
            return ESTALE;
        if (held->standing == Standing::Dropped)
            return ENOTCONN;
        if (!held->alone || held->mark.isEmpty() ||
            (afterPause && sinceBoot() - held->confirmed < pauseNs))
            return 0;
        kept.emplace(lock, *held);
    }
    const Found found = look(*kept, false);
    if (found.error != 0)
        return found.error;
    record(*kept, found.standing);
    if (found.standing == Standing::Held)
        return 0;
    return found.standing == Standing::Taken ? ESTALE : ENOTCONN;
}

bool markTaken(const QString &lock)
{
    const std::lock_guard guard(registryMutex());
    const auto held = registry().constFind(lock);
    return held != registry().cend() && held->pid == ::getpid() &&
           held->standing == Standing::Taken;
}

DataError markTakenError(const QString &path, const QString &lock, const QString &source,
                         bool changing)
{
    const QString saved = changing ? QStringLiteral("Your change was not saved.")
                                   : QStringLiteral("Nothing was saved just now.");
    return DataError(
        EngineError::Unreachable, source,
        QStringLiteral("Nothing more can be saved in \"%1\" from this program: the file \"%2\", "
                       "which kept other programs away while this one had the database open, was "
                       "deleted, or another program's stands there now. That happened while this "
                       "computer was away (asleep, or the program stopped), so another program "
                       "may have been let in and may have saved changes since; two programs "
                       "writing the database at once would damage it. %3 Open the database "
                       "again (File > Open Database), then make again what was not saved.")
            .arg(path, lock, saved));
}

} // namespace LockMarks
