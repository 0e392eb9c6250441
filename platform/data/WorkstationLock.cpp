#include "platform/data/WorkstationLock.h"

#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"
#include "platform/data/FileShare.h"
#include "platform/data/HeldMarks.h"
#include "platform/data/HeldPages.h"
#include "platform/data/HolderVerdict.h"
#include "platform/data/LockRefusals.h"
#include "platform/data/MarkHolder.h"
#include "platform/data/MarkKeeper.h"
#include "platform/data/MarksLeft.h"
#include "platform/data/ShareMarks.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace LockMarks;

namespace {

const QString source = QStringLiteral("DatabaseLock");

/// The lock files whose files this process is making or deleting, guarded by the registry's
/// mutex. That work may wait long for a share, so it is done without the mutex, which every
/// statement needs; another taking or letting go of the same lock file waits for it instead.
struct Busy
{
    QSet<QString> locks;
    std::condition_variable done;
};

Busy &busy()
{
    // Never destroyed: a share's call given up may let go of its mark as the process ends.
    static auto *const busy = new Busy;
    return *busy;
}

/// Waits, with the registry's mutex held by `guard`, until no thread works on `lock`'s files,
/// then marks it as worked on.
void beginWorkOn(std::unique_lock<std::mutex> &guard, const QString &lock)
{
    busy().done.wait(guard, [&lock] { return !busy().locks.contains(lock); });
    busy().locks.insert(lock);
}

/// Ends the work on `lock`'s files, with the registry's mutex held.
void endWorkOn(const QString &lock)
{
    busy().locks.remove(lock);
    busy().done.notify_all();
}

/// What a program takes where it opens a database.
struct Taken
{
    QString mark;
    QByteArray text;
    QString token;
    bool alone = false;
    QString refusal;
    /// What this process left to go before its lock file that it takes back.
    QList<Clearing> clearings;
    /// The files of the folder as listed once the lock file was taken.
    QStringList namesBeside;
};

/// Whether the program `holder` of the mark `mark` runs, as this program `me` tells it for a
/// refusal: by watching the mark's count where the holder is of another computer; one of this
/// computer is looked for by its process instead.
Liveness livenessOf(const QString &mark, const Holder &holder, const Holder &me)
{
    return holder.runsBesideUs(me) ? Liveness::Unknown : watchAlive(mark);
}

/// True when `found`, the mark `mark`, is empty and was made well before the mark `own` that
/// this program has just written, by the share's clock: its program was ended between making it
/// and writing it (a program that fails to write its mark deletes it).
bool leftEmpty(const LockFile &found, const QString &mark, const QString &own)
{
    constexpr qint64 writingTime = 60; // seconds, far beyond any program writing its mark
    if (!found.exists || !found.text.isEmpty())
        return false; // the common case asks the share nothing more
    const QDateTime made = QFileInfo(mark).lastModified();
    const QDateTime now = QFileInfo(own).lastModified();
    return made.isValid() && now.isValid() && made.secsTo(now) > writingTime;
}

/// Refuses the database at `databasePath` to this program `me` on `share`, whose locks do not
/// travel, while programs share it by its locks beside its lock file `lock`, as the files of its
/// folder `names` show them; `giveUp` first lets go of what this program took. The marks of such
/// programs that are gone are cleared.
void refuseWhileShared(const QString &databasePath, const QString &lock, const QStringList &names,
                       const Holder &me, const FileShare &share,
                       const std::function<void()> &giveUp)
{
    try {
        QList<std::pair<QString, Holder>> live;
        std::optional<std::pair<QString, Holder>> letGo;
        for (const QString &mark : sharedMarks(lock, names)) {
            const LockFile found = readLockFile(mark);
            if (!found.exists)
                continue;
            if (leftEmpty(found, mark, lock)) {
                clearLeft(mark, found.text, databasePath);
                continue;
            }
            const std::optional<Holder> holder = Holder::parse(found.text);
            if (!holder)
                refuseUnknown(databasePath, mark, share);
            const Verdict verdict = judge(*holder, me);
            if (verdict == Verdict::InUse)
                live.append({mark, *holder});
            else if (verdict == Verdict::LetGo)
                letGo.emplace(mark, *holder);
            else // one this account may not delete is gone all the same
                clearLeft(mark, found.text, databasePath);
        }
        if (!live.isEmpty())
            refuseShared(databasePath, live, me, share,
                         livenessOf(live.first().first, live.first().second, me));
        if (letGo)
            refuseLetGo(databasePath, letGo->first, letGo->second);
    } catch (...) {
        giveUp();
        throw;
    }
}

/// How a program that could not make its mark (`error`) beside the lock file `lock` opens the
/// database at `databasePath` on `share`: without a mark. An account that may not write the
/// folder cannot change the database either; one that may, on a share that refuses the mark,
/// may only read.
Taken withoutMark(const QString &databasePath, const QString &mark, const FileShare &share,
                  int error)
{
    Taken taken;
    const QByteArray folder = QFile::encodeName(QFileInfo(mark).absolutePath());
    if (::access(folder.constData(), W_OK) == 0)
        taken.refusal = readOnlyWithoutMark(databasePath, mark, share, error);
    return taken;
}

/// How long a share may show a lock file that its server deleted (another program closed the
/// database a moment ago), and how long to wait between two tries meanwhile: sshfs keeps what it
/// knows of a file's name for a few seconds.
constexpr std::chrono::seconds stillShown(5);
constexpr int stillShownPause = 100; // milliseconds

/// Takes the lock file `lock` of the database at `databasePath` on `share`, whose locks do not
/// travel, for this program `me`.
Taken takeAlone(const QString &databasePath, const QString &lock, const FileShare &share,
                const Holder &me, const struct stat *database)
{
    const QByteArray text = me.text();
    const auto keep = [&](const QByteArray &kept, const QString &token) {
        // Taken first, looked for after: of a program sharing the database by its locks that
        // makes its mark at the same moment, one sees the other's mark.
        const QStringList names = namesBeside(lock);
        refuseWhileShared(databasePath, lock, names, me, share,
                          [&] { removeOwnMark(lock, lock, kept); });
        return Taken{lock, kept, token, true, {}, {}, names};
    };
    // A lock file cleared as left behind may be taken by another program first: a few rounds.
    // One that goes between the share refusing to make it and the look is tried again at once,
    // for as long as the share still shows it.
    const QDeadlineTimer goneFor(stillShown);
    int gone = 0;
    for (int round = 0; round < 3;) {
        int error = 0;
        const Made made = makeLockFile(lock, text, database, error);
        // (A share may refuse to make a lock file that is there: it is looked for.)
        if (made == Made::Refused && !QFileInfo::exists(lock)) {
            // A reader never starts while programs that may write share the file.
            refuseWhileShared(databasePath, lock, namesBeside(lock), me, share, [] {});
            return withoutMark(databasePath, lock, share, error);
        }
        if (made == Made::Made)
            return keep(text, me.token);
        const LockFile found = readLockFile(lock);
        if (!found.exists) {
            if (found.error != 0)
                throw fileSystemError(found.error, source,
                                      QStringLiteral("Cannot read the lock file"), lock);
            if (goneFor.hasExpired())
                refuseStillShown(databasePath, lock, share);
            if (gone++ > 0)
                QThread::msleep(stillShownPause);
            continue;
        }
        const std::optional<Holder> holder = Holder::parse(found.text);
        if (!holder)
            refuseUnknown(databasePath, lock, share);
        ++round;
        switch (judge(*holder, me)) {
        case Verdict::InUse:
            refuseInUse(databasePath, lock, *holder, me, share, livenessOf(lock, *holder, me));
        case Verdict::LetGo:
            refuseLetGo(databasePath, lock, *holder);
        case Verdict::OwnLeftover:
            // Left when the share dropped and not deleted since: this program holds it again,
            // and what was to go before it goes before it still.
            if (std::optional<QList<Clearing>> clearings = takeBackLeft(lock)) {
                if (Holder::identityOf(readLockFile(lock).text) != Holder::identityOf(found.text))
                    continue;
                Taken taken = keep(Holder::identityOf(found.text), holder->token);
                taken.clearings = *clearings;
                return taken;
            }
            return keep(Holder::identityOf(found.text), holder->token);
        case Verdict::Left:
            // Nobody writes the database while this account may not clear it: it reads.
            if (!clearLeft(lock, found.text, databasePath))
                return withoutMark(databasePath, lock, share, EACCES);
            break;
        }
    }
    refuseUnknown(databasePath, lock, share);
}

/// Deletes the marks beside the lock file `lock` of the database at `databasePath` that gone
/// programs of this computer left where locks travel, so that they do not pile up; `own` is this
/// program's. So does an empty one that a program ended while making it left (leftEmpty()); any
/// other that names nobody, and another computer's, is left as it is.
void clearLeftMarks(const QString &databasePath, const QString &lock, const QString &own,
                    const Holder &me)
{
    for (const QString &mark : sharedMarks(lock)) {
        if (mark == own)
            continue;
        const LockFile found = readLockFile(mark);
        const std::optional<Holder> holder = Holder::parse(found.text);
        if (!holder) {
            if (leftEmpty(found, mark, own))
                clearLeft(mark, found.text, databasePath);
            continue;
        }
        const Verdict verdict = judge(*holder, me);
        if (verdict == Verdict::Left || verdict == Verdict::OwnLeftover)
            clearLeft(mark, found.text, databasePath);
    }
}

/// Makes this program `me`'s mark beside the lock file `lock` of the database at `databasePath`
/// on `share`, whose locks travel, and refuses the database while a program holds the lock file.
Taken takeBesideOthers(const QString &databasePath, const QString &lock, const FileShare &share,
                       const Holder &me, const struct stat *database)
{
    const QString mark = sharedMarkStem(lock) + me.token;
    const QByteArray text = me.text();
    int error = 0;
    const Made made = makeLockFile(mark, text, database, error);
    if (made == Made::Exists) // another program drew the same token
        throw fileSystemError(EEXIST, source, QStringLiteral("Cannot make the lock file"), mark);
    const bool marked = made == Made::Made;
    for (int round = 0; round < 3; ++round) {
        const LockFile found = readLockFile(lock);
        if (!found.exists) {
            if (!marked)
                return withoutMark(databasePath, mark, share, error);
            clearLeftMarks(databasePath, lock, mark, me);
            return Taken{mark, text, me.token, false, {}, {}, {}};
        }
        const std::optional<Holder> holder = Holder::parse(found.text);
        const Verdict verdict = holder ? judge(*holder, me) : Verdict::InUse;
        if (verdict == Verdict::InUse || verdict == Verdict::LetGo) {
            if (marked)
                removeOwnMark(lock, mark, text);
            if (!holder)
                refuseUnknown(databasePath, lock, share);
            if (verdict == Verdict::LetGo)
                refuseLetGo(databasePath, lock, *holder);
            refuseInUse(databasePath, lock, *holder, me, share, livenessOf(lock, *holder, me));
        }
        // Left by a program that is gone; one this account may not delete is gone all the same.
        if (!clearLeft(lock, found.text, databasePath))
            return marked ? Taken{mark, text, me.token, false, {}, {}, {}}
                          : withoutMark(databasePath, mark, share, error);
    }
    if (marked)
        removeOwnMark(lock, mark, text);
    refuseUnknown(databasePath, lock, share);
}

/// Makes what takes the lock file `lock` of the database at `databasePath` on `share`.
Taken takeFiles(const QString &databasePath, const QString &lock, const FileShare &share)
{
    if (!share.writesInPlace) {
        // No mark reaches the others there, nor theirs this program: it only reads.
        Taken taken;
        taken.refusal = readOnlyOnShare(databasePath, share);
        return taken;
    }
    struct stat database = {};
    const bool known = ::stat(QFile::encodeName(databasePath).constData(), &database) == 0;
    const Holder me = Holder::thisProcess(share);
    return share.locksTravel
               ? takeBesideOthers(databasePath, lock, share, me, known ? &database : nullptr)
               : takeAlone(databasePath, lock, share, me, known ? &database : nullptr);
}

/// Moves the hold `held` of the registry, which keeps nobody out any more (Standing::Taken or
/// Dropped), to the retired holds, where what still holds it lets go of it; nothing is written
/// through it. Called with the registry's mutex held.
void retire(QHash<QString, HeldHere>::iterator held)
{
    if (held->handle >= 0)
        ::close(std::exchange(held->handle, -1));
    if (held->alone)
        HeldFiles::setHeldAlone(QFile::encodeName(databaseOf(held.key())), false);
    held->alone = false;
    retired().append({held.key(), *held});
    registry().erase(held);
}

} // namespace

WorkstationLock::WorkstationLock(const QString &databasePath)
{
    const QString lock = lockPath(databasePath);
    const QString folder = QFileInfo(lock).path();
    // A folder that cannot be reached is told by the opening itself.
    if (QFileInfo(folder).isDir())
        take(databasePath, lock, FileShare::of(folder));
}

WorkstationLock::WorkstationLock(const QString &databasePath, const FileShare &share)
{
    take(databasePath, lockPath(databasePath), share);
}

void WorkstationLock::take(const QString &databasePath, const QString &lock, const FileShare &share)
{
    std::unique_lock guard(registryMutex());
    beginWorkOn(guard, lock);
    if (auto held = registry().find(lock); held != registry().end() && held->pid == ::getpid()) {
        if (held->standing == Standing::Held) {
            endWorkOn(lock);
            ++held->holders;
            m_lockPath = lock;
            m_serial = held->serial;
            m_alone = held->alone;
            m_refusal = held->refusal;
            return;
        }
        // Found gone or another's, or let go when its share dropped: it keeps nobody out any
        // more. This opening takes the database anew and meets whoever holds it now; what still
        // holds the earlier one lets go of that alone.
        retire(held);
    }
    guard.unlock();
    Taken taken;
    try {
        taken = takeFiles(databasePath, lock, share);
    } catch (...) {
        guard.lock();
        endWorkOn(lock);
        throw;
    }
    guard.lock();
    endWorkOn(lock);
    if (taken.mark.isEmpty() && taken.refusal.isEmpty())
        return; // reads without a mark, as the folder allows
    HeldHere &held =
        *registry().insert(lock, {::getpid(), 1, taken.mark, taken.text, taken.token, taken.alone,
                                  taken.refusal, mountOf(QFileInfo(lock).path()), taken.clearings});
    held.serial = nextSerial();
    if (taken.alone) {
        // Nobody else can change the file now: the engine may keep what it read of it.
        HeldFiles::setHeldAlone(QFile::encodeName(databaseOf(lock)), true, taken.namesBeside);
        held.handle = ::open(QFile::encodeName(lock).constData(), O_PATH | O_CLOEXEC);
        held.confirmed = sinceBoot();
    }
    // The holder shows that it runs in its mark, whichever kind it made.
    if (!taken.mark.isEmpty())
        startKeeper();
    m_lockPath = lock;
    m_serial = held.serial;
    m_alone = taken.alone;
    m_refusal = taken.refusal;
}

WorkstationLock::~WorkstationLock()
{
    release();
}

WorkstationLock::WorkstationLock(WorkstationLock &&other) noexcept
    : m_lockPath(std::exchange(other.m_lockPath, {})), m_serial(std::exchange(other.m_serial, 0)),
      m_alone(std::exchange(other.m_alone, false)), m_refusal(std::exchange(other.m_refusal, {}))
{
}

WorkstationLock &WorkstationLock::operator=(WorkstationLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_lockPath = std::exchange(other.m_lockPath, {});
        m_serial = std::exchange(other.m_serial, 0);
        m_alone = std::exchange(other.m_alone, false);
        m_refusal = std::exchange(other.m_refusal, {});
    }
    return *this;
}

std::optional<DataError> WorkstationLock::writeRefusal() const
{
    if (m_refusal.isEmpty())
        return std::nullopt;
    return DataError(EngineError::ReadOnlyDatabase, source, m_refusal);
}

void WorkstationLock::release() noexcept
{
    m_alone = false;
    m_refusal.clear();
    if (m_lockPath.isEmpty())
        return;
    const QString lock = std::exchange(m_lockPath, {});
    const quint64 serial = std::exchange(m_serial, 0);
    std::unique_lock guard(registryMutex());
    HeldHere last;
    bool current = false;
    if (const auto held = registry().find(lock);
        held != registry().end() && held->pid == ::getpid() && held->serial == serial) {
        if (--held->holders > 0)
            return;
        last = *held;
        registry().erase(held);
        current = true;
    } else {
        // A hold retired since this object took it: the hold taken after it is not this one's.
        QList<Retired> &old = retired();
        const auto found = std::find_if(old.begin(), old.end(), [&](const Retired &each) {
            return each.lock == lock && each.held.serial == serial && each.held.pid == ::getpid();
        });
        if (found == old.end() || --found->held.holders > 0)
            return;
        last = found->held;
        old.erase(found);
    }
    if (last.handle >= 0)
        ::close(last.handle);
    if (current && last.alone)
        HeldFiles::setHeldAlone(QFile::encodeName(databaseOf(lock)), false);
    if (last.mark.isEmpty())
        return;
    beginWorkOn(guard, lock);
    guard.unlock();
    // A mark deleted by hand and since taken by another program is that program's, and so is
    // one this process made anew since: neither holds what this one wrote.
    leave({lock,
           last.mark,
           last.text,
           last.mount,
           QFileInfo(last.mark).absolutePath(),
           last.clearings,
           {}});
    guard.lock();
    endWorkOn(lock);
}

void WorkstationLock::removeMarksLeft()
{
    MarksLeft &marks = marksLeft();
    const std::lock_guard guard(marks.mutex);
    for (auto left = marks.left.begin(); left != marks.left.end();)
        left = settle(*left).isEmpty() ? marks.left.erase(left) : std::next(left);
    if (!marks.left.isEmpty())
        retryMarksLeft(marks);
}

void WorkstationLock::clearOnceReachable(const QString &databasePath,
                                         const std::function<void()> &clear)
{
    const QString lock = lockPath(databasePath);
    // Where this process holds the lock file, or left it, and on what mount.
    const auto heldOn = [&lock]() -> std::optional<Mount> {
        {
            const std::lock_guard guard(registryMutex());
            const auto held = registry().constFind(lock);
            if (held != registry().cend() && held->pid == ::getpid() && held->alone)
                return held->mount;
        }
        MarksLeft &marks = marksLeft();
        const std::lock_guard guard(marks.mutex);
        for (const LeftBehind &left : std::as_const(marks.left)) {
            if (left.mark == lock)
                return left.mount;
        }
        return std::nullopt;
    };
    const std::optional<Mount> mount = heldOn();
    if (!mount) {
        clear();
        return;
    }
    if (mountOf(QFileInfo(lock).path()) == *mount) {
        try {
            clear();
            return;
        } catch (const DataError &e) {
            if (e.number() != EngineError::Unreachable)
                throw;
        }
    }
    qWarning().noquote() << "WorkstationLock: files beside" << databasePath
                         << "are deleted once its share is back";
    {
        const std::lock_guard guard(registryMutex());
        const auto held = registry().find(lock);
        if (held != registry().end() && held->pid == ::getpid() && held->alone) {
            held->clearings.append(clear);
            return;
        }
    }
    MarksLeft &marks = marksLeft();
    const std::lock_guard guard(marks.mutex);
    for (LeftBehind &left : marks.left) {
        if (left.mark == lock) {
            left.clearings.append(clear);
            retryMarksLeft(marks);
            return;
        }
    }
    // Let go and deleted meanwhile: the next step on the database clears what is left.
}

int WorkstationLock::markLost(const QByteArray &database, quint64 hold, bool afterPause)
{
    return LockMarks::markLost(QFile::decodeName(database) + QStringLiteral(".inuse"), hold,
                               afterPause);
}

quint64 WorkstationLock::heldAloneAs(const QByteArray &database)
{
    const std::lock_guard guard(registryMutex());
    const auto held = registry().constFind(QFile::decodeName(database) + QStringLiteral(".inuse"));
    return held != registry().cend() && held->pid == ::getpid() && held->alone ? held->serial : 0;
}

void WorkstationLock::requireOwnMark(const char *database, const QString &path,
                                     const QString &source, bool changing)
{
    if (database == nullptr || *database == '\0')
        return;
    // The engine names the file as it leads to, as the lock file is named.
    const QString lock = QFile::decodeName(database) + QStringLiteral(".inuse");
    if (markTaken(lock))
        throw markTakenError(path, lock, source, changing);
}

bool WorkstationLock::taken() const
{
    if (m_lockPath.isEmpty())
        return false;
    const std::lock_guard guard(registryMutex());
    const HeldHere *held = heldWith(m_lockPath, m_serial);
    return held && held->standing == Standing::Taken;
}

bool WorkstationLock::lost() const
{
    if (m_lockPath.isEmpty())
        return false;
    const std::lock_guard guard(registryMutex());
    const HeldHere *held = heldWith(m_lockPath, m_serial);
    return !held || held->standing != Standing::Held;
}

void WorkstationLock::keepMarks()
{
    LockMarks::keepMarks();
}

QString WorkstationLock::lockPath(const QString &databasePath)
{
    return DatabaseLock::fileLedTo(databasePath) + QStringLiteral(".inuse");
}

std::optional<DataError> WorkstationLock::writeRefusal(const QString &databasePath)
{
    const QString lock = lockPath(databasePath);
    {
        const std::lock_guard guard(registryMutex());
        if (const auto held = registry().constFind(lock);
            held != registry().cend() && held->pid == ::getpid() && !held->refusal.isEmpty())
            return DataError(EngineError::ReadOnlyDatabase, source, held->refusal);
    }
    const QString folder = QFileInfo(lock).path();
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    const FileShare share = FileShare::of(folder);
    if (share.writesInPlace)
        return std::nullopt;
    return DataError(EngineError::ReadOnlyDatabase, source, readOnlyOnShare(databasePath, share));
}

QStringList WorkstationLock::otherHolders(const QString &databasePath)
{
    return namedHolders(databasePath, false);
}

QStringList WorkstationLock::otherHoldersOfThisAccount(const QString &databasePath)
{
    return namedHolders(databasePath, true);
}

QStringList WorkstationLock::namedHolders(const QString &databasePath, bool thisAccountOnly)
{
    const QString lock = lockPath(databasePath);
    if (!QFileInfo(QFileInfo(lock).path()).isDir())
        return {};
    const Holder me = Holder::thisProcess(FileShare{});
    QStringList named;
    for (const QString &mark : QStringList{lock} + sharedMarks(lock)) {
        const std::optional<Holder> holder = Holder::parse(readLockFile(mark).text);
        if (!holder || judge(*holder, me) != Verdict::InUse ||
            (holder->runsBesideUs(me) && holder->pid == me.pid) ||
            (thisAccountOnly && holder->account != me.account))
            continue;
        named << openSince(*holder, me);
    }
    return named;
}

std::optional<DataError> WorkstationLock::shownStale(const QString &databasePath,
                                                     const QString &detail)
{
    const QString folder = QFileInfo(databasePath).absolutePath();
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    const FileShare share = FileShare::of(folder);
    if (share.writesInPlace)
        return std::nullopt;
    return shownStaleOn(databasePath, detail, share);
}
