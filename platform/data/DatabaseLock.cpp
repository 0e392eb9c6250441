#include "platform/data/DatabaseLock.h"

#include "platform/data/DataError.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {
const QString source = QStringLiteral("DatabaseLock");

[[noreturn]] void refuse(const QString &databasePath, DatabaseLock::Mode mode)
{
    const QString why =
        mode == DatabaseLock::Mode::Exclusive
            ? QStringLiteral("Could not use '%1'; file already in use. Close the database in "
                             "every session and try again.")
            : QStringLiteral("Could not use '%1'; file already in use. The database is being "
                             "compacted, repaired or converted; try again when that has finished.");
    throw DataError(EngineError::FileInUse, source, why.arg(databasePath));
}
} // namespace

DatabaseLock::DatabaseLock(const QString &databasePath, Mode mode) : m_mode(mode)
{
    const QByteArray path = QFile::encodeName(lockPath(databasePath));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Why the lock file cannot be written is the cause worth telling, also when reading it fails.
    const int openError = errno;
    if (m_fd < 0 && mode == Mode::Shared)
        m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC); // read-only folder or file
    if (m_fd < 0)
        throw fileSystemError(openError, source, QStringLiteral("Cannot open the lock file of"),
                              databasePath);
    struct flock lock = {};
    lock.l_type = mode == Mode::Exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET; // start 0, length 0: the whole file
    if (::fcntl(m_fd, F_OFD_SETLK, &lock) != 0) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        if (error == EAGAIN || error == EACCES)
            refuse(databasePath, mode);
        throw DataError(EngineError::FileInUse, source,
                        QStringLiteral("Could not lock '%1': %2")
                            .arg(databasePath, QString::fromLocal8Bit(strerror(error))));
    }
}

DatabaseLock::~DatabaseLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor of the description drops its lock
}

DatabaseLock::DatabaseLock(DatabaseLock &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_mode(other.m_mode)
{
}

DatabaseLock &DatabaseLock::operator=(DatabaseLock &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_mode = other.m_mode;
    }
    return *this;
}

QString DatabaseLock::lockPath(const QString &databasePath)
{
    return databasePath + QStringLiteral(".lock");
}
