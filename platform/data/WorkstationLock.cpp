#include "platform/data/WorkstationLock.h"

#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"
#include "platform/data/FileShare.h"
#include "platform/data/HeldPages.h"
#include "platform/files/FileBeside.h"
#include "platform/files/SharedAccess.h"
#include "platform/runtime/Runtime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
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
    /// The mount of the folder through which the lock was taken, and how a person names its share
    /// (FileShare::description; empty in the lock files of earlier versions).
    QString mount;
    QString share;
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

    /// This process, taking a lock through the share `share`.
    static Holder thisProcess(const FileShare &share)
    {
        Holder me;
        if (const passwd *account = ::getpwuid(::geteuid())) {
            me.account = QString::fromLocal8Bit(account->pw_name);
            me.name = QString::fromLocal8Bit(account->pw_gecos).section(QLatin1Char(','), 0, 0);
        } else {
            me.account = QStringLiteral("uid %1").arg(::geteuid());
        }
        me.computer = QSysInfo::machineHostName();
        me.mount = share.mountPoint;
        me.share = share.description();
        me.machine = firstLineOf(QStringLiteral("/etc/machine-id"));
        me.boot = firstLineOf(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        me.processes = processNamespace();
        me.pid = ::getpid();
        me.started = startOf(me.pid);
        me.since = rt::now().toUTC();
        // From the system's source, which a forked process does not share with its parent.
        me.token = QString::number(QRandomGenerator::system()->generate64(), 16);
        return me;
    }

    QByteArray text() const
    {
        const auto line = [](const char *key, const QString &value) {
            return QByteArray(key) + '=' + value.simplified().toUtf8() + '\n';
        };
        return "# Tessivo has the database beside this file open.\n" + line("account", account) +
               line("name", name) + line("computer", computer) + line("mount", mount) +
               line("share", share) + line("machine", machine) + line("boot", boot) +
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
        holder.share = values.value("share");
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

    /// Where the holder has the database, as a message says it: "on this computer (process
    /// 4242, through /mnt/qms)" or "on the computer \"ws-b\"".
    QString where(const Holder &me) const
    {
        if (!runsBesideUs(me))
            return QStringLiteral("on the computer \"%1\"").arg(computer);
        const QString through =
            mount.isEmpty() ? QString() : QStringLiteral(", through %1").arg(mount);
        return QStringLiteral("on this computer (process %1%2)").arg(pid).arg(through);
    }
};

/// A mount as the mount table names it. A share that drops leaves its mount point an empty
/// folder of the file system below, where "no such file" tells nothing of the share's files:
/// what this process left on a share is looked for only where the share is mounted again.
struct Mount
{
    QString point;
    QString type;
    QString source;

    bool operator==(const Mount &) const = default;
};

/// The mount that holds the canonical folder `folder`, by the mount table alone, which reads
/// nothing of the share and so never waits for one that stopped answering.
Mount mountOf(const QString &folder)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const FileShare share = FileShare::fromMountInfo(table.readAll(), folder, 0);
    return {share.mountPoint, share.type, share.source};
}

/// Deletes files of a step cut off with the share (a compaction's new file and its journal);
/// throws DataError, of EngineError::Unreachable while the share is gone.
using Clearing = std::function<void()>;

/// The databases this process has open where the guard applies, by their lock file's path, each
/// with the number of its holders here.
struct HeldHere
{
    /// The process that took it: a child forked from the program holds nothing of its parent.
    pid_t pid = 0;
    int holders = 0;
    /// The mark this process made (the lock file, or its own mark beside the lock file where
    /// locks travel) and what it wrote there; empty when it made none.
    QString mark;
    QByteArray text;
    QString token;
    /// True for the lock file, which keeps every other program out.
    bool alone = false;
    /// Why this process may only read the database there; empty when it may write.
    QString refusal;
    /// The mount the mark was made on.
    Mount mount;
    /// What is to go before the mark, which keeps others from making such files meanwhile.
    QList<Clearing> clearings;
};

/// The abstract socket name by which this process tells the other programs of this computer
/// that it no longer has the database of its mark with the token `token`, which it could not
/// delete. The system frees the name when the process ends.
QByteArray letGoName(const QString &token)
{
    return QByteArrayLiteral("\0tessivo-let-go-") + token.toLatin1();
}

/// Binds `name` on the socket `fd`; false with errno set.
bool bindName(int fd, const QByteArray &name)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const size_t size = std::min(size_t(name.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, name.constData(), size);
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + size);
    return ::bind(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0;
}

/// The let-go name (letGoName) of a mark, held while the object lives.
class LetGo
{
public:
    explicit LetGo(const QString &token) : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        // Another program looks for the name by taking it for a moment.
        for (int attempt = 0; m_fd >= 0 && attempt < 50; ++attempt) {
            if (bindName(m_fd, letGoName(token)) || errno != EADDRINUSE)
                return;
            QThread::msleep(2);
        }
    }
    ~LetGo()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LetGo(const LetGo &) = delete;
    LetGo &operator=(const LetGo &) = delete;

    /// True when the process that made the mark with the token `token` let go of it.
    static bool told(const QString &token)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const bool taken = !bindName(fd, letGoName(token)) && errno == EADDRINUSE;
        ::close(fd);
        return taken;
    }

private:
    int m_fd;
};

std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<QString, HeldHere> &registry();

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
    /// A program of this computer that runs on left it when it let go of the database: its
    /// share had dropped. It deletes the mark once the share is back.
    LetGo,
};

Verdict judge(const Holder &holder, const Holder &me)
{
    if (holder.runsBesideUs(me)) {
        if (holder.pid == me.pid && holder.started == me.started)
            return tokenHeldHere(holder.token) ? Verdict::InUse : Verdict::OwnLeftover;
        if (!runs(holder.pid, holder.started))
            return Verdict::Left;
        return LetGo::told(holder.token) ? Verdict::LetGo : Verdict::InUse;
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
                          "use it there, and none by any other way while it does. A database "
                          "that several computers use at once belongs on a share that passes "
                          "locks (see \"Where to keep the database\" in the help).")
        .arg(share.description());
}

/// The refusal's first sentence: who holds the database at `databasePath`, where and since
/// when, as this program `me` can tell.
QString heldSentence(const QString &databasePath, const Holder &holder, const Holder &me)
{
    const QString since = rt::shortDateText(holder.since.toLocalTime());
    if (holder.runsBesideUs(me)) {
        const QString through =
            holder.mount.isEmpty() ? QString() : QStringLiteral(", through %1").arg(holder.mount);
        return QStringLiteral("Could not use '%1'; file already in use: %2 has had it open in "
                              "Tessivo on this computer since %3 (process %4%5).")
            .arg(databasePath, holder.person(), since, QString::number(holder.pid), through);
    }
    return QStringLiteral("Could not use '%1'; file already in use on the computer \"%2\": %3 "
                          "has had it open there since %4.")
        .arg(databasePath, holder.computer, holder.person(), since);
}

/// What to do about a mark (`mark`) whose program may have stopped without closing.
QString clearingSentence(const Holder &holder, const Holder &me, const QString &mark)
{
    if (holder.runsBesideUs(me))
        return QStringLiteral("Close the database in that program and try again.");
    return QStringLiteral("Try again when it has been closed there. If Tessivo no longer runs "
                          "there (the computer was switched off, or the program stopped without "
                          "closing the database), delete \"%1\" and open the database again.")
        .arg(mark);
}

/// Refuses the database at `databasePath`, which the program `holder` has open alone through
/// a share whose locks do not travel (its lock file `lock`), to this program `me`, which came
/// through `share`.
[[noreturn]] void refuseInUse(const QString &databasePath, const QString &lock,
                              const Holder &holder, const Holder &me, const FileShare &share)
{
    QString why;
    if (!share.locksTravel) {
        why = shareSentence(share);
    } else {
        const QString through = holder.share.isEmpty()
                                    ? QStringLiteral("a share whose file locks do not travel")
                                    : holder.share;
        why = QStringLiteral("That program reaches the database through %1, whose file locks "
                             "reach neither other computers nor other mounts of the folder, so "
                             "while it has the database open no other program may use it, "
                             "not even on the server's own disk or through a share that passes "
                             "locks.")
                  .arg(through);
    }
    throw DataError(
        EngineError::FileInUse, source,
        QStringLiteral("%1\n\n%2\n\n%3")
            .arg(heldSentence(databasePath, holder, me), why, clearingSentence(holder, me, lock)));
}

/// Refuses the database at `databasePath` while the mark `mark` of the program `holder` of this
/// computer, which let go of the database when its share dropped, is still there.
[[noreturn]] void refuseLetGo(const QString &databasePath, const QString &mark,
                              const Holder &holder)
{
    const QString through =
        holder.mount.isEmpty() ? QString() : QStringLiteral(", through %1").arg(holder.mount);
    throw DataError(
        EngineError::FileInUse, source,
        QStringLiteral("Could not use '%1' yet: the file \"%2\" keeps it out, but the program "
                       "that made it no longer has the database open. Tessivo of %3 on this "
                       "computer (process %4%5) had it open from %6 until the share it reached "
                       "the database through dropped, which kept that program from deleting the "
                       "file.\n\nThat program deletes the file by itself within seconds of the "
                       "share coming back; quitting that program clears it as well. Try again "
                       "then.")
            .arg(databasePath, mark, holder.person(), QString::number(holder.pid), through,
                 rt::shortDateText(holder.since.toLocalTime())));
}

/// Refuses the database at `databasePath`, which the programs `holders` (with their marks) share
/// by its locks, to this program `me`, which came through `share`, whose locks do not travel.
[[noreturn]] void refuseShared(const QString &databasePath,
                               const QList<std::pair<QString, Holder>> &holders, const Holder &me,
                               const FileShare &share)
{
    const auto &[mark, holder] = holders.first();
    const QString way =
        holder.share.isEmpty() ? QStringLiteral("a way whose file locks work") : holder.share;
    const QString others =
        holders.size() > 1
            ? QStringLiteral(", and %1 other programs the same way").arg(holders.size() - 1)
            : QString();
    throw DataError(EngineError::FileInUse, source,
                    QStringLiteral("%1 That program reaches it through %2, where programs share "
                                   "the file by its locks%3.\n\n%4\n\n%5 Or open the database "
                                   "the way they do.")
                        .arg(heldSentence(databasePath, holder, me), way, others,
                             shareSentence(share), clearingSentence(holder, me, mark)));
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

/// The way to a share that lets people write, for the messages of those that do not.
const QString writableWays =
    QStringLiteral("To work in the database, open it through a share that writes in place: "
                   "the system's SMB client (mount -t cifs), NFS, sshfs or smbnetfs, or on the "
                   "server's own disk (see \"Where to keep the database\" in the help).");

/// Why a program may only read the database at `databasePath` on `share`, which cannot carry
/// the lock file.
QString readOnlyOnShare(const QString &databasePath, const FileShare &share)
{
    // The desktop's network places read what is on the server, but write no file in place.
    if (share.type == QLatin1String("fuse.gvfsd-fuse"))
        return QStringLiteral("You may only read \"%1\" here: it is on %2, which opens a file only "
                              "to read it or to write it anew, never to change it in place as "
                              "saving in a database does, so Tessivo opens it for reading only. "
                              "%3")
            .arg(databasePath, share.description(), writableWays);
    return QStringLiteral("You may only read \"%1\" here: it is on %2, which keeps a copy of the "
                          "files it opens and sends changes to the server later, or is not known "
                          "to show at once the files that others make. Tessivo cannot keep two "
                          "programs from writing the database at once there, which would damage "
                          "it and lose saves, so it opens it for reading only. Reading changes "
                          "nothing, but what you see is this share's copy, which may be behind "
                          "what others have saved. %3")
        .arg(databasePath, share.description(), writableWays);
}

/// Why a program may only read the database at `databasePath` whose mark `mark` the share
/// refused (`error`) although the account may write the folder.
QString readOnlyWithoutMark(const QString &databasePath, const QString &mark,
                            const FileShare &share, int error)
{
    return QStringLiteral("You may only read \"%1\" here: %2 does not let Tessivo make the file "
                          "\"%3\" (%4) that keeps other programs away while this one has the "
                          "database open, though your account may write the folder. Without it "
                          "Tessivo cannot keep two programs from writing the database at once, "
                          "which would damage it and lose saves, so it opens it for reading "
                          "only. %5")
        .arg(databasePath, share.description(), mark, QString::fromLocal8Bit(std::strerror(error)),
             writableWays);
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
    if (files::removeClosed(QFile::encodeName(lock)) == 0 || errno == ENOENT)
        return true;
    if (mayNotWrite(errno))
        return false;
    throw fileSystemError(errno, source, QStringLiteral("Cannot delete the lock file"), lock);
}

/// The database whose lock file is `lock`, as the engine names it.
QString databaseOf(const QString &lock)
{
    return lock.chopped(int(qstrlen(".inuse")));
}

/// What this process left on a share when it let go of a database there, because the share had
/// dropped: its mark, and before it the files of a step cut off with the share, which nobody
/// else makes while the mark keeps them off the database.
struct LeftBehind
{
    /// The database's lock file, which names the database.
    QString lock;
    /// The mark and what it holds; no mark where this process made none.
    QString mark;
    QByteArray text;
    /// The mount the mark was made on, and the folder that holds the mark there.
    Mount mount;
    QString folder;
    QList<Clearing> clearings;
    /// Tells the programs of this computer that this process let go of the mark.
    std::shared_ptr<LetGo> letGo;
};

/// The marks this process could not delete when it let go of them, until removeMarksLeft() can.
struct MarksLeft
{
    std::mutex mutex;
    QList<LeftBehind> left;
    bool retrying = false;
};

MarksLeft &marksLeft()
{
    static MarksLeft left;
    return left;
}

/// How often removeMarksLeft() runs by itself while marks are left. While the share is gone it
/// reads no more than the mount table.
constexpr std::chrono::seconds retryInterval(3);

/// Deletes the mark `mark` this process made, unless it no longer holds `text`; false when it
/// is still there.
bool deleteOwnMark(const QString &mark, const QByteArray &text)
{
    const QByteArray path = QFile::encodeName(mark);
    const LockFile now = readLockFile(mark);
    if (now.exists && now.text != text)
        return true; // deleted by hand and since taken by another program: that program's
    struct stat info = {};
    if (!now.exists && ::stat(path.constData(), &info) != 0 && errno == ENOENT)
        return true;
    return files::removeClosed(path) == 0 || errno == ENOENT;
}

/// Deletes what `left` holds where its share is mounted and answers: its clearings, then its
/// mark. Empty when all of it is gone; otherwise why the rest is not.
QString settle(LeftBehind &left)
{
    if (mountOf(left.folder) != left.mount)
        return QStringLiteral("its share is not mounted");
    while (!left.clearings.isEmpty()) {
        try {
            left.clearings.first()();
        } catch (const DataError &e) {
            if (e.number() == EngineError::Unreachable)
                return e.description();
            // Left for the next step on the database, which clears such files first.
            qWarning().noquote() << "WorkstationLock:" << e.description();
        }
        left.clearings.removeFirst();
    }
    if (left.mark.isEmpty() || deleteOwnMark(left.mark, left.text))
        return {};
    return QString::fromLocal8Bit(std::strerror(errno));
}

/// Has removeMarksLeft() run again in a while in the thread of the program's event loop,
/// whatever thread lets go of a mark (a step that runs in a thread of its own); called with
/// the marks' mutex held.
void retryMarksLeft(MarksLeft &marks)
{
    QCoreApplication *program = QCoreApplication::instance();
    if (marks.retrying || program == nullptr)
        return;
    marks.retrying = true;
    QMetaObject::invokeMethod(
        program,
        [] {
            QTimer::singleShot(retryInterval, QCoreApplication::instance(), [] {
                {
                    const std::lock_guard guard(marksLeft().mutex);
                    marksLeft().retrying = false;
                }
                WorkstationLock::removeMarksLeft();
            });
        },
        Qt::QueuedConnection);
}

/// Deletes what `left` holds now, or, where its share has dropped, once the share is back: what
/// is left keeps others out while this program runs on without the database. It is logged.
void leave(LeftBehind left)
{
    const QString why = settle(left);
    if (why.isEmpty())
        return;
    qWarning().noquote() << "WorkstationLock: cannot delete"
                         << (left.mark.isEmpty() ? databaseOf(left.lock) : left.mark) << ':' << why;
    if (!left.mark.isEmpty())
        left.letGo = std::make_shared<LetGo>(Holder::parse(left.text).value_or(Holder()).token);
    MarksLeft &marks = marksLeft();
    const std::lock_guard guard(marks.mutex);
    marks.left.append(std::move(left));
    retryMarksLeft(marks);
}

/// Deletes the mark `mark` beside the lock file `lock` that this process has just made, while
/// it takes the database, unless it no longer holds `text`; one that cannot be deleted now is
/// left (leave()).
void removeOwnMark(const QString &lock, const QString &mark, const QByteArray &text)
{
    const QString folder = QFileInfo(mark).absolutePath();
    leave({lock, mark, text, mountOf(folder), folder, {}, {}});
}

/// Takes back the lock file `lock` that this process left, for a database it opens again, with
/// what was to go before it; nullopt when it is not one this process left.
std::optional<QList<Clearing>> takeBackLeft(const QString &lock)
{
    MarksLeft &marks = marksLeft();
    const std::lock_guard guard(marks.mutex);
    for (qsizetype i = 0; i < marks.left.size(); ++i) {
        if (marks.left[i].mark == lock) {
            QList<Clearing> clearings = marks.left[i].clearings;
            marks.left.removeAt(i);
            return clearings;
        }
    }
    return std::nullopt;
}

/// Deletes the mark `mark` unless it no longer holds `text`, by the system's calls alone: at
/// the process's end the libraries' own objects may be gone already.
void deleteAtExit(const QByteArray &mark, const QByteArray &text)
{
    const int fd = ::open(mark.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    QByteArray now(text.size() + 1, '\0');
    const ssize_t length = ::read(fd, now.data(), size_t(now.size()));
    ::close(fd);
    if (length == text.size() && now.startsWith(text))
        ::unlink(mark.constData());
}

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
        // A thread stopped while it held the registry leaves the marks as they are.
        const std::unique_lock guard(registryMutex(), std::try_to_lock);
        if (!guard.owns_lock())
            return;
        for (const HeldHere &held : std::as_const(registry())) {
            if (held.pid == ::getpid() && !held.mark.isEmpty())
                deleteAtExit(QFile::encodeName(held.mark), held.text);
        }
    }
};

QHash<QString, HeldHere> &registry()
{
    static QHash<QString, HeldHere> held;
    // Made after the registry, so ended before it.
    static const MarksAtExit atExit;
    return held;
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
/// `database` (none when unknown). A lock file that is there is left as it is. `error`
/// receives the cause of a refusal.
Made makeLockFile(const QString &lock, const QByteArray &text, const struct stat *database,
                  int &error)
{
    const QByteArray encoded = QFile::encodeName(lock);
    const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        if (error == EEXIST)
            return Made::Exists;
        // A share that cannot make such a file at all says so as it can.
        if (mayNotWrite(error) || error == EOPNOTSUPP || error == ENOSYS)
            return Made::Refused;
        throw fileSystemError(error, source, QStringLiteral("Cannot make the lock file"), lock);
    }
    // Whoever may read the database may read who holds it, as far as the share lets this
    // account give the file its access.
    if (database)
        SharedAccess::shareAsFile(fd, *database);
    const bool written = files::writeAll(fd, text.constData(), size_t(text.size()));
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        files::removeClosed(encoded);
        throw fileSystemError(writeError, source, QStringLiteral("Cannot write the lock file"),
                              lock);
    }
    return Made::Made;
}

/// The start of the names of the marks that programs sharing the database at its lock file
/// `lock` by its locks leave beside it, each followed by the program's token.
QString sharedMarkStem(const QString &lock)
{
    return databaseOf(lock) + QStringLiteral(".shared.");
}

/// The marks beside the lock file `lock` of the programs that share the database by its locks.
QStringList sharedMarks(const QString &lock)
{
    const QFileInfo stem(sharedMarkStem(lock));
    const QDir folder = stem.absoluteDir();
    static const QRegularExpression token(QStringLiteral("^[0-9a-f]+$"));
    QStringList marks;
    // Listed after this program made its own mark in the folder, which makes even a share that
    // keeps what a folder holds for a while ask the server again.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.startsWith(stem.fileName()) &&
            token.match(name.mid(stem.fileName().size())).hasMatch())
            marks << folder.filePath(name);
    }
    return marks;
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
};

/// True when `found`, the mark `mark`, is empty and was made well before the mark `own` that
/// this program has just written, by the share's clock: its program was ended between making it
/// and writing it (a program that fails to write its mark deletes it).
bool leftEmpty(const LockFile &found, const QString &mark, const QString &own)
{
    constexpr qint64 writingTime = 60; // seconds, far beyond any program writing its mark
    const QDateTime made = QFileInfo(mark).lastModified();
    const QDateTime now = QFileInfo(own).lastModified();
    return found.exists && found.text.isEmpty() && made.isValid() && now.isValid() &&
           made.secsTo(now) > writingTime;
}

/// Refuses the database at `databasePath` to this program `me` on `share`, whose locks do not
/// travel, while programs share it by its locks beside its lock file `lock`; `giveUp` first
/// lets go of what this program took. The marks of such programs that are gone are cleared.
void refuseWhileShared(const QString &databasePath, const QString &lock, const Holder &me,
                       const FileShare &share, const std::function<void()> &giveUp)
{
    try {
        QList<std::pair<QString, Holder>> live;
        std::optional<std::pair<QString, Holder>> letGo;
        for (const QString &mark : sharedMarks(lock)) {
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
            refuseShared(databasePath, live, me, share);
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

/// Takes the lock file `lock` of the database at `databasePath` on `share`, whose locks do not
/// travel, for this program `me`.
Taken takeAlone(const QString &databasePath, const QString &lock, const FileShare &share,
                const Holder &me, const struct stat *database)
{
    const QByteArray text = me.text();
    const auto keep = [&](const QByteArray &kept, const QString &token) {
        // Taken first, looked for after: of a program sharing the database by its locks that
        // makes its mark at the same moment, one sees the other's mark.
        refuseWhileShared(databasePath, lock, me, share, [&] { removeOwnMark(lock, lock, kept); });
        return Taken{lock, kept, token, true, {}, {}};
    };
    // A lock file cleared as left behind may be taken by another program first: a few rounds.
    for (int round = 0; round < 3; ++round) {
        int error = 0;
        const Made made = makeLockFile(lock, text, database, error);
        // (A share may refuse to make a lock file that is there: it is looked for.)
        if (made == Made::Refused && !QFileInfo::exists(lock)) {
            // A reader never starts while programs that may write share the file.
            refuseWhileShared(databasePath, lock, me, share, [] {});
            return withoutMark(databasePath, lock, share, error);
        }
        if (made == Made::Made)
            return keep(text, me.token);
        const LockFile found = readLockFile(lock);
        if (!found.exists)
            continue;
        const std::optional<Holder> holder = Holder::parse(found.text);
        if (!holder)
            refuseUnknown(databasePath, lock, share);
        switch (judge(*holder, me)) {
        case Verdict::InUse:
            refuseInUse(databasePath, lock, *holder, me, share);
        case Verdict::LetGo:
            refuseLetGo(databasePath, lock, *holder);
        case Verdict::OwnLeftover:
            // Left when the share dropped and not deleted since: this program holds it again,
            // and what was to go before it goes before it still.
            if (std::optional<QList<Clearing>> clearings = takeBackLeft(lock)) {
                if (readLockFile(lock).text != found.text)
                    continue;
                Taken taken = keep(found.text, holder->token);
                taken.clearings = *clearings;
                return taken;
            }
            return keep(found.text, holder->token);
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
            return Taken{mark, text, me.token, false, {}, {}};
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
            refuseInUse(databasePath, lock, *holder, me, share);
        }
        // Left by a program that is gone; one this account may not delete is gone all the same.
        if (!clearLeft(lock, found.text, databasePath))
            return marked ? Taken{mark, text, me.token, false, {}, {}}
                          : withoutMark(databasePath, mark, share, error);
    }
    if (marked)
        removeOwnMark(lock, mark, text);
    refuseUnknown(databasePath, lock, share);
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
    const std::lock_guard guard(registryMutex());
    if (auto held = registry().find(lock); held != registry().end() && held->pid == ::getpid()) {
        ++held->holders;
        m_lockPath = lock;
        m_alone = held->alone;
        m_refusal = held->refusal;
        return;
    }
    Taken taken;
    if (!share.writesInPlace) {
        // No mark reaches the others there, nor theirs this program: it only reads.
        taken.refusal = readOnlyOnShare(databasePath, share);
    } else {
        struct stat database = {};
        const bool known = ::stat(QFile::encodeName(databasePath).constData(), &database) == 0;
        const Holder me = Holder::thisProcess(share);
        taken = share.locksTravel
                    ? takeBesideOthers(databasePath, lock, share, me, known ? &database : nullptr)
                    : takeAlone(databasePath, lock, share, me, known ? &database : nullptr);
    }
    if (taken.mark.isEmpty() && taken.refusal.isEmpty())
        return; // reads without a mark, as the folder allows
    registry().insert(lock, {::getpid(), 1, taken.mark, taken.text, taken.token, taken.alone,
                             taken.refusal, mountOf(QFileInfo(lock).path()), taken.clearings});
    // Nobody else can change the file now: the engine may keep what it read of it.
    if (taken.alone)
        HeldFiles::setHeldAlone(QFile::encodeName(databaseOf(lock)), true);
    m_lockPath = lock;
    m_alone = taken.alone;
    m_refusal = taken.refusal;
}

WorkstationLock::~WorkstationLock()
{
    release();
}

WorkstationLock::WorkstationLock(WorkstationLock &&other) noexcept
    : m_lockPath(std::exchange(other.m_lockPath, {})), m_alone(std::exchange(other.m_alone, false)),
      m_refusal(std::exchange(other.m_refusal, {}))
{
}

WorkstationLock &WorkstationLock::operator=(WorkstationLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_lockPath = std::exchange(other.m_lockPath, {});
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
    const std::lock_guard guard(registryMutex());
    const auto held = registry().find(lock);
    if (held == registry().end() || held->pid != ::getpid() || --held->holders > 0)
        return;
    const HeldHere last = *held;
    registry().erase(held);
    if (last.alone)
        HeldFiles::setHeldAlone(QFile::encodeName(databaseOf(lock)), false);
    // A mark deleted by hand and since taken by another program is that program's.
    if (!last.mark.isEmpty())
        leave({lock,
               last.mark,
               last.text,
               last.mount,
               QFileInfo(last.mark).absolutePath(),
               last.clearings,
               {}});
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
    const QString lock = lockPath(databasePath);
    if (!QFileInfo(QFileInfo(lock).path()).isDir())
        return {};
    const Holder me = Holder::thisProcess(FileShare{});
    QStringList named;
    for (const QString &mark : QStringList{lock} + sharedMarks(lock)) {
        const std::optional<Holder> holder = Holder::parse(readLockFile(mark).text);
        if (!holder || judge(*holder, me) != Verdict::InUse ||
            (holder->runsBesideUs(me) && holder->pid == me.pid))
            continue;
        const QString since = rt::shortDateText(holder->since.toLocalTime());
        named << (holder->runsBesideUs(me)
                      ? QStringLiteral("%1 has had it open in Tessivo on this computer since %2 "
                                       "(process %3)")
                            .arg(holder->person(), since, QString::number(holder->pid))
                      : QStringLiteral("%1 has had it open on the computer \"%2\" since %3")
                            .arg(holder->person(), holder->computer, since));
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
    return DataError(
        EngineError::Damaged, source,
        QStringLiteral("\"%1\" reads as damaged or cut short (%2) through %3. That share keeps "
                       "copies of files and may show one that is behind the file on the server, "
                       "so the database itself is most likely sound: do not repair it from here. "
                       "Close it and open it through a share that writes in place, or on the "
                       "server's own disk, where it reads as it is (see \"Where to keep the "
                       "database\" in the help).")
            .arg(databasePath, detail, share.description()));
}
