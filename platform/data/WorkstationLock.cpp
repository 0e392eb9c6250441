#include "platform/data/WorkstationLock.h"

#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"
#include "platform/data/FileShare.h"
#include "platform/files/FileBeside.h"
#include "platform/files/SharedAccess.h"
#include "platform/runtime/Runtime.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

const QString source = QStringLiteral("DatabaseLock");

/// The first line of a small system file; empty when it cannot be read.
QString firstLineOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

/// When the process `pid` started, in clock ticks after the computer started; 0 when it cannot
/// be read (no such process, or its details are hidden from this account).
qint64 startOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may hold blanks; the fields after it are plain. The start
    // time is the 22nd field, the 20th after the name.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields[19].toLongLong() : 0;
}

/// True while the process `pid` that started at `started` runs. A process whose start this
/// account may not see counts as running.
bool runs(qint64 pid, qint64 started)
{
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    const qint64 start = startOf(pid);
    return start == 0 || start == started;
}

/// The pid namespace of this process ("pid:[4026531836]"): processes of other namespaces are
/// out of its sight, as on another computer.
QString processNamespace()
{
    char target[64] = {};
    const ssize_t length = ::readlink("/proc/self/ns/pid", target, sizeof target - 1);
    return length > 0 ? QString::fromLatin1(target, length) : QString();
}

/// Who holds a lock file: the program that made it, as the file tells.
struct Holder
{
    QString account;
    QString name;
    QString computer;
    /// The mount of the folder through which the lock was taken.
    QString mount;
    /// The computer's /etc/machine-id, its boot id and the process's pid namespace: together
    /// they tell whether the process named here is one this program can look for.
    QString machine;
    QString boot;
    QString processes;
    qint64 pid = 0;
    qint64 started = 0;
    QDateTime since;
    /// Tells this lock file from any other the same process made.
    QString token;

    /// This process, taking a lock through the mount `mount`.
    static Holder thisProcess(const QString &mount)
    {
        Holder me;
        if (const passwd *account = ::getpwuid(::geteuid())) {
            me.account = QString::fromLocal8Bit(account->pw_name);
            me.name = QString::fromLocal8Bit(account->pw_gecos).section(QLatin1Char(','), 0, 0);
        } else {
            me.account = QStringLiteral("uid %1").arg(::geteuid());
        }
        me.computer = QSysInfo::machineHostName();
        me.mount = mount;
        me.machine = firstLineOf(QStringLiteral("/etc/machine-id"));
        me.boot = firstLineOf(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        me.processes = processNamespace();
        me.pid = ::getpid();
        me.started = startOf(me.pid);
        me.since = rt::now().toUTC();
        me.token = QString::number(QRandomGenerator::global()->generate64(), 16);
        return me;
    }

    QByteArray text() const
    {
        const auto line = [](const char *key, const QString &value) {
            return QByteArray(key) + '=' + value.simplified().toUtf8() + '\n';
        };
        return "# Tessivo has the database beside this file open; other computers wait until it "
               "closes it.\n" +
               line("account", account) + line("name", name) + line("computer", computer) +
               line("mount", mount) + line("machine", machine) + line("boot", boot) +
               line("processes", processes) + line("pid", QString::number(pid)) +
               line("started", QString::number(started)) +
               line("since", since.toString(Qt::ISODate)) + line("token", token);
    }

    /// The holder a lock file's `text` names; nullopt when it names none.
    static std::optional<Holder> parse(const QByteArray &text)
    {
        QHash<QByteArray, QString> values;
        for (const QByteArray &line : text.split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (!line.startsWith('#') && equals > 0)
                values.insert(line.left(equals), QString::fromUtf8(line.mid(equals + 1)));
        }
        Holder holder;
        holder.account = values.value("account");
        holder.name = values.value("name");
        holder.computer = values.value("computer");
        holder.mount = values.value("mount");
        holder.machine = values.value("machine");
        holder.boot = values.value("boot");
        holder.processes = values.value("processes");
        holder.pid = values.value("pid").toLongLong();
        holder.started = values.value("started").toLongLong();
        holder.since = QDateTime::fromString(values.value("since"), Qt::ISODate);
        holder.token = values.value("token");
        if (holder.account.isEmpty() || holder.computer.isEmpty() || holder.token.isEmpty() ||
            !holder.since.isValid())
            return std::nullopt;
        return holder;
    }

    /// The person, as a message names him: "Dana Whitfield (dana)".
    QString person() const
    {
        return name.isEmpty() || name == account ? account
                                                 : QStringLiteral("%1 (%2)").arg(name, account);
    }

    /// True when the holder ran on this computer while it runs now, as one of the processes
    /// this program can look for.
    bool runsBesideUs(const Holder &me) const
    {
        return !boot.isEmpty() && boot == me.boot && processes == me.processes;
    }
};

/// The lock files this process holds, by path, each with the number of its holders here.
struct HeldHere
{
    /// The process that took it: a child forked from the program holds nothing of its parent.
    pid_t pid = 0;
    int holders = 0;
    QByteArray text;
    QString token;
};

std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<QString, HeldHere> &registry()
{
    static QHash<QString, HeldHere> held;
    return held;
}

bool tokenHeldHere(const QString &token)
{
    for (const HeldHere &held : std::as_const(registry())) {
        if (held.pid == ::getpid() && held.token == token)
            return true;
    }
    return false;
}

/// One turn of this computer at clearing a lock file that one of its programs left: while one
/// program holds the turn no other clears one, so no program deletes a lock file that another
/// took a moment before. The turn is an abstract socket name, which the system frees when its
/// process ends, so a crash never leaves it taken.
class ComputerTurn
{
public:
    ComputerTurn()
    {
        static constexpr char name[] = "\0tessivo-workstation-lock";
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name, sizeof name - 1);
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + sizeof name - 1);
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Another program holds the turn only while it clears one file.
        for (int attempt = 0; m_fd >= 0 && attempt < 500; ++attempt) {
            if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), length) == 0)
                return;
            if (errno != EADDRINUSE)
                break;
            QThread::msleep(10);
        }
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    ~ComputerTurn()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ComputerTurn(const ComputerTurn &) = delete;
    ComputerTurn &operator=(const ComputerTurn &) = delete;

    bool taken() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

/// What a lock file holds, and whether there is one.
struct LockFile
{
    bool exists = false;
    QByteArray text;
};

LockFile readLockFile(const QString &path)
{
    // A lock file is written just after it is made: an empty one is read again a few times.
    LockFile file;
    for (int attempt = 0; attempt < 10; ++attempt) {
        QFile lock(path);
        if (!lock.open(QIODevice::ReadOnly)) {
            file.exists = lock.exists();
            return file;
        }
        file.exists = true;
        file.text = lock.read(4096);
        if (!file.text.isEmpty())
            return file;
        QThread::msleep(50);
    }
    return file;
}

/// The errors of making the lock file that mean this account may not write the folder.
bool mayNotWrite(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

enum class Verdict {
    /// A program holds the database: it is refused.
    InUse,
    /// This very process left it and holds it no more (a closing that could not delete it).
    OwnLeftover,
    /// A program of this computer left it and is gone.
    Left,
};

Verdict judge(const Holder &holder, const Holder &me)
{
    if (holder.runsBesideUs(me)) {
        if (holder.pid == me.pid && holder.started == me.started)
            return tokenHeldHere(holder.token) ? Verdict::InUse : Verdict::OwnLeftover;
        return runs(holder.pid, holder.started) ? Verdict::InUse : Verdict::Left;
    }
    // This computer under the same name, started again since: nothing of that run is left.
    // Computers copied from one image may share a machine id, not the name as well.
    if (!holder.machine.isEmpty() && holder.machine == me.machine &&
        holder.computer == me.computer && holder.boot != me.boot)
        return Verdict::Left;
    // Only a person can tell whether a program of another computer still runs.
    return Verdict::InUse;
}

QString shareSentence(const FileShare &share)
{
    return QStringLiteral("The database is on %1, whose file locks reach neither other computers "
                          "nor other mounts of the folder, so Tessivo lets one program at a time "
                          "use it there. A database that several computers use at once belongs on "
                          "a share that passes locks (see \"Where to keep the database\" in the "
                          "help).")
        .arg(share.description());
}

[[noreturn]] void refuseInUse(const QString &databasePath, const QString &lock,
                              const Holder &holder, const Holder &me, const FileShare &share)
{
    const QString since = rt::shortDateText(holder.since.toLocalTime());
    QString text;
    if (holder.runsBesideUs(me)) {
        const QString through =
            holder.mount.isEmpty() ? QString() : QStringLiteral(", through %1").arg(holder.mount);
        text = QStringLiteral("Could not use '%1'; file already in use: %2 has had it open in "
                              "Tessivo on this computer since %3 (process %4%5).\n\n%6\n\nClose "
                              "the database in that program and try again.")
                   .arg(databasePath, holder.person(), since, QString::number(holder.pid), through,
                        shareSentence(share));
    } else {
        text = QStringLiteral("Could not use '%1'; file already in use on the computer \"%2\": %3 "
                              "has had it open there since %4.\n\n%5\n\nTry again when it has "
                              "been closed there. If Tessivo no longer runs there (the computer "
                              "was switched off, or the program stopped without closing the "
                              "database), delete \"%6\" and open the database again.")
                   .arg(databasePath, holder.computer, holder.person(), since, shareSentence(share),
                        lock);
    }
    throw DataError(EngineError::FileInUse, source, text);
}

[[noreturn]] void refuseUnknown(const QString &databasePath, const QString &lock,
                                const FileShare &share)
{
    throw DataError(EngineError::FileInUse, source,
                    QStringLiteral("Could not use '%1'; file already in use: its lock file \"%2\" "
                                   "does not tell who has it open.\n\n%3\n\nTry again in a moment. "
                                   "If this stays so while nobody has the database open, delete "
                                   "\"%2\" and open the database again.")
                        .arg(databasePath, lock, shareSentence(share)));
}

/// Deletes the lock file at `lock` that a gone program of this computer left, unless it is
/// no longer the one read (`text`). False when this account may not delete it.
bool clearLeft(const QString &lock, const QByteArray &text, const QString &databasePath)
{
    const ComputerTurn turn;
    if (!turn.taken())
        throw DataError(EngineError::FileInUse, source,
                        QStringLiteral("Could not use '%1'; another program of this computer is "
                                       "taking it just now. Try again in a moment.")
                            .arg(databasePath));
    const LockFile now = readLockFile(lock);
    if (!now.exists || now.text != text)
        return true; // someone else cleared or took it: look again
    if (::unlink(QFile::encodeName(lock).constData()) == 0 || errno == ENOENT)
        return true;
    if (mayNotWrite(errno))
        return false;
    throw fileSystemError(errno, source, QStringLiteral("Cannot delete the lock file"), lock);
}

/// What came of making a lock file.
enum class Made {
    Made,
    /// A lock file is there already.
    Exists,
    /// The account may not make it here (or the share says so of one that is there).
    Refused
};

/// Makes the lock file `lock` holding `text`, with the access of the database described by
/// `database` (none when unknown). A lock file that is there is left as it is.
Made makeLockFile(const QString &lock, const QByteArray &text, const struct stat *database)
{
    const QByteArray encoded = QFile::encodeName(lock);
    const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return Made::Exists;
        if (mayNotWrite(errno))
            return Made::Refused;
        throw fileSystemError(errno, source, QStringLiteral("Cannot make the lock file"), lock);
    }
    // Whoever may read the database may read who holds it, as far as the share lets this
    // account give the file its access.
    if (database)
        SharedAccess::shareAsFile(fd, *database);
    const bool written = files::writeAll(fd, text.constData(), size_t(text.size()));
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(encoded.constData());
        throw fileSystemError(error, source, QStringLiteral("Cannot write the lock file"), lock);
    }
    return Made::Made;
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
    if (share.locksTravel)
        return;
    const std::lock_guard guard(registryMutex());
    if (auto held = registry().find(lock); held != registry().end() && held->pid == ::getpid()) {
        ++held->holders;
        m_lockPath = lock;
        return;
    }
    struct stat database = {};
    const bool databaseKnown = ::stat(QFile::encodeName(databasePath).constData(), &database) == 0;
    const Holder me = Holder::thisProcess(share.mountPoint);
    const QByteArray text = me.text();
    // A lock file cleared as left behind may be taken by another program first: a few rounds.
    for (int round = 0; round < 3; ++round) {
        const Made made = makeLockFile(lock, text, databaseKnown ? &database : nullptr);
        // Whoever may not make the lock file may not change the database either, and reads it
        // while no other program holds it. (A share may refuse to make a lock file that is
        // there: it is looked for.)
        if (made == Made::Refused && !QFileInfo::exists(lock))
            return;
        if (made == Made::Made) {
            registry().insert(lock, {::getpid(), 1, text, me.token});
            m_lockPath = lock;
            return;
        }
        const LockFile found = readLockFile(lock);
        if (!found.exists)
            continue;
        const std::optional<Holder> holder = Holder::parse(found.text);
        if (!holder)
            refuseUnknown(databasePath, lock, share);
        switch (judge(*holder, me)) {
        case Verdict::InUse:
            refuseInUse(databasePath, lock, *holder, me, share);
        case Verdict::OwnLeftover:
            registry().insert(lock, {::getpid(), 1, found.text, holder->token});
            m_lockPath = lock;
            return;
        case Verdict::Left:
            if (!clearLeft(lock, found.text, databasePath))
                return; // nobody writes the database: this account reads it without the lock
            break;
        }
    }
    refuseUnknown(databasePath, lock, share);
}

WorkstationLock::~WorkstationLock()
{
    release();
}

WorkstationLock::WorkstationLock(WorkstationLock &&other) noexcept
    : m_lockPath(std::exchange(other.m_lockPath, {}))
{
}

WorkstationLock &WorkstationLock::operator=(WorkstationLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_lockPath = std::exchange(other.m_lockPath, {});
    }
    return *this;
}

void WorkstationLock::release() noexcept
{
    if (m_lockPath.isEmpty())
        return;
    const QString lock = std::exchange(m_lockPath, {});
    const std::lock_guard guard(registryMutex());
    const auto held = registry().find(lock);
    if (held == registry().end() || held->pid != ::getpid() || --held->holders > 0)
        return;
    const QByteArray text = held->text;
    registry().erase(held);
    // A lock file deleted by hand and since taken by another program is that program's. One that
    // cannot be deleted now (the share is gone) this program takes over at its next opening.
    if (readLockFile(lock).text == text)
        ::unlink(QFile::encodeName(lock).constData());
}

QString WorkstationLock::lockPath(const QString &databasePath)
{
    return DatabaseLock::fileLedTo(databasePath) + QStringLiteral(".inuse");
}
