#include "platform/data/DatabaseLock.h"

#include "platform/data/DataError.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "platform/files/ShareWait.h"
#include "platform/files/SharedAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace {
const QString source = QStringLiteral("DatabaseLock");

std::mutex sharedHereMutex;

/// The shared locks this process holds, by lock file, each with their number.
QHash<QString, int> &sharedHere()
{
    // Never destroyed: a share's call given up may let go of its lock as the process ends.
    static auto *const held = new QHash<QString, int>;
    return *held;
}

/// Counts a shared lock of this process on the lock file `lock` in or out (`change` 1 or -1).
void countSharedHere(const QString &lock, int change)
{
    const std::lock_guard guard(sharedHereMutex);
    if ((sharedHere()[lock] += change) <= 0)
        sharedHere().remove(lock);
}

bool sharedHereOn(const QString &lock)
{
    const std::lock_guard guard(sharedHereMutex);
    return sharedHere().contains(lock);
}

[[noreturn]] void refuse(const QString &databasePath, DatabaseLock::Mode mode)
{
    if (mode == DatabaseLock::Mode::Shared)
        throw DataError(EngineError::FileInUse, source,
                        QStringLiteral("Could not use '%1'; file already in use. The database is "
                                       "being compacted, repaired or converted; try again when "
                                       "that has finished.")
                            .arg(databasePath));
    // The sessions' marks name who has the file, as the refusals of the shares do.
    const QStringList holders = WorkstationLock::otherHolders(databasePath);
    if (!holders.isEmpty())
        throw DataError(EngineError::FileInUse, source,
                        QStringLiteral("Could not use '%1'; file already in use: %2. Close the "
                                       "database in every session and try again.")
                            .arg(databasePath, holders.join(QStringLiteral("; "))));
    if (sharedHereOn(DatabaseLock::lockPath(databasePath)))
        throw DataError(EngineError::FileInUse, source,
                        QStringLiteral("Could not use '%1'; file already in use: this program has "
                                       "it open itself. Close the database here (File > Close "
                                       "Database) and try again.")
                            .arg(databasePath));
    // Earlier builds of the program hold the lock file without a mark, and so does an account
    // that may not make one in the folder.
    throw DataError(EngineError::FileInUse, source,
                    QStringLiteral("Could not use '%1'; file already in use: another program has "
                                   "it open that leaves no mark naming who, most likely an "
                                   "earlier version of Tessivo (or a person who may only read "
                                   "the database). Close the database in every Tessivo that may "
                                   "have it open, on this computer and on those that reach it "
                                   "through a share, earlier versions too, and try again.")
                        .arg(databasePath));
}

[[noreturn]] void lockedOut(const QString &databasePath)
{
    throw DataError(EngineError::PermissionDenied, source,
                    QStringLiteral("Cannot use \"%1\": its lock file \"%2\" does not let your "
                                   "account in, and a session has the database open. Ask the "
                                   "administrator to give your account the access to the lock "
                                   "file that it has to the database, or open the database when "
                                   "nobody else has it open.")
                        .arg(databasePath, DatabaseLock::lockPath(databasePath)));
}

[[noreturn]] void shutOut(const QString &databasePath)
{
    throw DataError(EngineError::PermissionDenied, source,
                    QStringLiteral("Cannot use \"%1\": an earlier session left its lock file "
                                   "\"%2\" so that your account may not open it, and you may not "
                                   "replace it in its folder. Ask the administrator to delete "
                                   "the lock file while nobody has the database open.")
                        .arg(databasePath, DatabaseLock::lockPath(databasePath)));
}

std::optional<struct stat> statusOf(const QByteArray &path)
{
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        return std::nullopt;
    return info;
}

/// True when a process of this computer holds a lock on the file at `path`, as the system lists
/// them (/proc/locks), which needs no access to the file itself; false when none does or the
/// list cannot be read. Locks that other computers hold through a network share are not there.
bool heldOnThisComputer(const QByteArray &path)
{
    const std::optional<struct stat> file = statusOf(path);
    QFile locks(QStringLiteral("/proc/locks"));
    if (!file || !locks.open(QIODevice::ReadOnly))
        return false;
    // Each lock names its file as "major:minor:inode", the device numbers in two hex digits.
    const QByteArray named = QStringLiteral("%1:%2:%3")
                                 .arg(major(file->st_dev), 2, 16, QLatin1Char('0'))
                                 .arg(minor(file->st_dev), 2, 16, QLatin1Char('0'))
                                 .arg(file->st_ino)
                                 .toLatin1();
    for (const QByteArray &line : locks.readAll().split('\n')) {
        if (line.simplified().split(' ').contains(named))
            return true;
    }
    return false;
}

/// Gives the lock file open at `fd` (at `lock`) the group, the read and write bits and the
/// access-control list of the database at `databasePath` (described by `database`), so that
/// whoever may use the database may open its lock file, also one let in by an entry of the
/// database's list alone. Returns the errno of a failure, 0 otherwise.
int shareLockFile(int fd, const QByteArray &lock, const QByteArray &databasePath,
                  const struct stat &database)
{
    if (const int error = SharedAccess::shareAsFile(fd, database))
        return error;
    try {
        files::keepAccessList(fd, QFile::decodeName(databasePath), database.st_mode & 0666,
                              QFile::decodeName(lock));
    } catch (const FileError &error) {
        return error.osError();
    }
    return 0;
}

/// The lock file open for the lock: read and write when the account may, else read only.
struct LockFile
{
    int fd = -1;
    /// False when there was none and it could not be made.
    bool existed = true;
    bool writable = false;
    /// Why it could not be opened, or opened for writing.
    int error = 0;
};

/// Opens the lock file at `lock`, making it with the access of the database at `databasePath`
/// described by `database` (none while the database is being made) when it is not there. The
/// owner of a lock file narrower than the database widens it.
LockFile openLockFile(const QByteArray &lock, const QByteArray &databasePath,
                      const std::optional<struct stat> &database)
{
    LockFile file;
    // Only its owner may change the access of a file, so a new lock file gets it at once.
    file.fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.fd >= 0) {
        file.writable = true;
        if (database)
            shareLockFile(file.fd, lock, databasePath, *database);
        return file;
    }
    if (errno != EEXIST) {
        file.error = errno;
        file.existed = false;
        return file;
    }
    file.fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC);
    file.writable = file.fd >= 0;
    if (file.fd < 0) {
        file.error = errno;
        file.fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC);
    }
    struct stat info = {};
    if (file.fd >= 0 && database && ::fstat(file.fd, &info) == 0 && info.st_uid == ::geteuid() &&
        !SharedAccess::coversAccess(info, *database))
        SharedAccess::shareAsFile(file.fd, *database);
    return file;
}

/// Puts a new lock file with the access of the database at `databasePath` (described by
/// `database`) in place of the one at `lock`; false when the account may not write the folder
/// or cannot give the new file that access (a group it is not in), so that the next opening
/// does not replace it again.
bool replaceLockFile(const QByteArray &lock, const QByteArray &databasePath,
                     const struct stat &database)
{
    QByteArray temporary = lock + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat made = {};
    const bool replaced = shareLockFile(fd, temporary, databasePath, database) == 0 &&
                          ::fstat(fd, &made) == 0 && SharedAccess::coversAccess(made, database) &&
                          ::rename(temporary.constData(), lock.constData()) == 0;
    ::close(fd);
    if (!replaced)
        ::unlink(temporary.constData());
    return replaced;
}

/// True when another lock that conflicts with one in `mode` is held on the file of `fd`.
bool heldByOthers(int fd, DatabaseLock::Mode mode)
{
    struct flock probe = {};
    probe.l_type = mode == DatabaseLock::Mode::Exclusive ? F_WRLCK : F_RDLCK;
    probe.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

/// True while `path` still names the file open on `fd`.
bool stillInPlace(int fd, const QByteArray &path)
{
    struct stat open = {};
    const std::optional<struct stat> named = statusOf(path);
    return named && ::fstat(fd, &open) == 0 && open.st_dev == named->st_dev &&
           open.st_ino == named->st_ino;
}

} // namespace

DatabaseLock::DatabaseLock(const QString &databasePath, Mode mode)
    : m_workstation(databasePath), m_mode(mode)
{
    // Maintenance writes a whole new file, which such a share would not keep to itself either.
    if (mode == Mode::Exclusive) {
        if (std::optional<DataError> refusal = m_workstation.writeRefusal())
            throw *refusal;
        // It makes its new file and journals in the folder.
        if (folderRefusesJournal(databasePath))
            throw readOnlyDatabase(databasePath, source);
    }
    m_databasePath = databasePath;
    const QByteArray lock = QFile::encodeName(lockPath(databasePath));
    // A lock file replaced between its opening and its lock is opened again; a few rounds
    // settle any replacement of a narrow file.
    for (int round = 0; round < 3; ++round) {
        const QByteArray databaseName = QFile::encodeName(databasePath);
        const std::optional<struct stat> database = statusOf(databaseName);
        const LockFile file = openLockFile(lock, databaseName, database);
        if (file.fd < 0) {
            // Where the share lets this program only read, it reads without the lock file it
            // cannot make there either; maintenance is refused there for everyone.
            if (m_workstation.writeRefusal())
                return;
            // An account that may not make files in the folder cannot change the database
            // either (no journal): it reads without the lock file it cannot make.
            if (!file.existed && mode == Mode::Shared &&
                (file.error == EACCES || file.error == EPERM))
                return;
            if (!file.existed || file.error != EACCES)
                throw fileSystemError(file.error, source,
                                      QStringLiteral("Cannot open the lock file of"), databasePath);
            // A lock file that may not be opened cannot say whether it is held: one that a
            // session of this computer holds is not replaced under it.
            const bool held = heldOnThisComputer(lock);
            if (database && !held && replaceLockFile(lock, databaseName, *database))
                continue;
            // Maintenance never changes a file in place: an account that may only read the
            // database reads it without the lock rather than be shut out, and sees the file as
            // it was until it opens the database again.
            if (mode == Mode::Shared && database &&
                ::access(QFile::encodeName(databasePath).constData(), W_OK) != 0)
                return;
            if (held)
                lockedOut(databasePath);
            shutOut(databasePath);
        }
        // A lock file narrower than the database that nobody holds is replaced by one with the
        // database's access, by anyone who may write the folder.
        struct stat info = {};
        const bool narrow = database && ::fstat(file.fd, &info) == 0 &&
                            !SharedAccess::coversAccess(info, *database);
        if (narrow && !heldByOthers(file.fd, Mode::Exclusive) &&
            replaceLockFile(lock, databaseName, *database)) {
            // A session that locked the old file just before it was replaced shows now.
            const bool heldMeanwhile = heldByOthers(file.fd, mode);
            ::close(file.fd);
            if (heldMeanwhile)
                refuse(databasePath, mode);
            continue;
        }
        if (mode == Mode::Exclusive && !file.writable) {
            // A read-only descriptor can tell whether others hold the file, not lock it alone.
            const bool held = heldByOthers(file.fd, mode);
            ::close(file.fd);
            if (held)
                refuse(databasePath, mode);
            if (file.error != EACCES)
                throw fileSystemError(file.error, source,
                                      QStringLiteral("Cannot open the lock file of"), databasePath);
            if (narrow)
                shutOut(databasePath);
            throw readOnlyDatabase(databasePath, source);
        }
        struct flock request = {};
        request.l_type = mode == Mode::Exclusive ? F_WRLCK : F_RDLCK;
        request.l_whence = SEEK_SET; // start 0, length 0: the whole file
        if (::fcntl(file.fd, F_OFD_SETLK, &request) != 0) {
            const int error = errno;
            ::close(file.fd);
            if (error == EAGAIN || error == EACCES)
                refuse(databasePath, mode);
            throw DataError(EngineError::FileInUse, source,
                            QStringLiteral("Could not lock '%1': %2")
                                .arg(databasePath, QString::fromLocal8Bit(strerror(error))));
        }
        if (stillInPlace(file.fd, lock)) {
            m_fd = file.fd;
            if (mode == Mode::Shared) {
                m_countedPath = QFile::decodeName(lock);
                countSharedHere(m_countedPath, 1);
            }
            return;
        }
        ::close(file.fd);
    }
    refuse(databasePath, mode);
}

DatabaseLock::~DatabaseLock()
{
    letGo();
}

DatabaseLock::DatabaseLock(DatabaseLock &&other) noexcept
    : m_workstation(std::move(other.m_workstation)), m_fd(std::exchange(other.m_fd, -1)),
      m_mode(other.m_mode), m_databasePath(std::move(other.m_databasePath)),
      m_countedPath(std::exchange(other.m_countedPath, {}))
{
}

DatabaseLock &DatabaseLock::operator=(DatabaseLock &&other) noexcept
{
    if (this != &other) {
        letGo();
        m_fd = std::exchange(other.m_fd, -1);
        m_mode = other.m_mode;
        m_countedPath = std::exchange(other.m_countedPath, {});
        m_workstation = std::move(other.m_workstation);
        m_databasePath = std::move(other.m_databasePath);
    }
    return *this;
}

void DatabaseLock::letGo() noexcept
{
    // Closing the lock file and deleting the marks reach the share: on the window's thread they
    // are made away from it, and what the person stopped waiting for ends by itself once the
    // share answers.
    struct Held
    {
        WorkstationLock workstation;
        int fd = -1;
        QString countedPath;
        ~Held()
        {
            if (fd >= 0)
                ::close(fd); // closing the last descriptor of the description drops its lock
            if (!countedPath.isEmpty())
                countSharedHere(countedPath, -1);
        }
    };
    if (m_fd < 0 && !m_workstation.held() && m_databasePath.isEmpty())
        return;
    auto held = std::make_shared<Held>();
    held->workstation = std::move(m_workstation);
    held->fd = std::exchange(m_fd, -1);
    held->countedPath = std::exchange(m_countedPath, {});
    // Held by the call alone: a call given up at once ends on its thread, not on this one.
    ShareWait::runCall(std::exchange(m_databasePath, {}),
                       [held = std::move(held)]() mutable { held.reset(); });
}

QString DatabaseLock::lockPath(const QString &databasePath)
{
    // Named after the file the path leads to, so that the sessions and the maintenance of one
    // file meet whatever path names it: a symbolic link, or another spelling of its folder.
    return fileLedTo(databasePath) + QStringLiteral(".lock");
}

QString DatabaseLock::fileLedTo(const QString &databasePath)
{
    const QFileInfo file(databasePath);
    const QString canonical = file.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? file.absoluteFilePath() : folder + QLatin1Char('/') + file.fileName();
}
