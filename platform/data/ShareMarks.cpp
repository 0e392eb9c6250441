#include "platform/data/ShareMarks.h"

#include "platform/data/DataError.h"
#include "platform/data/LockRefusals.h"
#include "platform/data/MarkHolder.h"
#include "platform/files/FileBeside.h"
#include "platform/files/SharedAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace LockMarks {

namespace {

const QString source = QStringLiteral("DatabaseLock");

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

/// The errors of making the lock file that mean this account may not write the folder.
bool mayNotWrite(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

} // namespace

LockFile readLockFile(const QString &path)
{
    // A lock file is written just after it is made: an empty one is read again a few times.
    const QByteArray encoded = QFile::encodeName(path);
    LockFile file;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            file.error = errno;
            // Gone as the server answers, whatever this computer still keeps of the name: a share
            // may show a file deleted through another way for a few seconds more.
            if (file.error == ENOENT) {
                file.error = 0;
                return file;
            }
            struct stat info = {};
            file.exists = ::stat(encoded.constData(), &info) == 0;
            if (!file.exists)
                file.error = errno == ENOENT ? 0 : errno;
            return file;
        }
        file.exists = true;
        char text[4096];
        const ssize_t got = ::read(fd, text, sizeof text);
        file.error = got < 0 ? errno : 0;
        ::close(fd);
        file.text = QByteArray(text, got > 0 ? got : 0);
        if (got != 0)
            return file;
        QThread::msleep(50);
    }
    return file;
}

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
    const QByteArray content = text + Holder::aliveLine(0);
    const bool written = files::writeAll(fd, content.constData(), size_t(content.size()));
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        files::removeClosed(encoded);
        throw fileSystemError(writeError, source, QStringLiteral("Cannot write the lock file"),
                              lock);
    }
    return Made::Made;
}

bool clearLeft(const QString &lock, const QByteArray &text, const QString &databasePath)
{
    const ComputerTurn turn;
    if (!turn.taken())
        refuseTurnTaken(databasePath);
    const LockFile now = readLockFile(lock);
    if (!now.exists || now.text != text)
        return true; // someone else cleared or took it: look again
    if (files::removeClosed(QFile::encodeName(lock)) == 0 || errno == ENOENT)
        return true;
    if (mayNotWrite(errno))
        return false;
    throw fileSystemError(errno, source, QStringLiteral("Cannot delete the lock file"), lock);
}

QString databaseOf(const QString &lock)
{
    return lock.chopped(int(qstrlen(".inuse")));
}

QString sharedMarkStem(const QString &lock)
{
    return databaseOf(lock) + QStringLiteral(".shared.");
}

QStringList namesBeside(const QString &lock)
{
    // Listed after this program made its own mark in the folder, which makes even a share that
    // keeps what a folder holds for a while ask the server again.
    return QFileInfo(lock).absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System);
}

QStringList sharedMarks(const QString &lock, const QStringList &names)
{
    const QFileInfo stem(sharedMarkStem(lock));
    const QDir folder = stem.absoluteDir();
    static const QRegularExpression token(QStringLiteral("^[0-9a-f]+$"));
    QStringList marks;
    for (const QString &name : names) {
        if (name.startsWith(stem.fileName()) &&
            token.match(name.mid(stem.fileName().size())).hasMatch())
            marks << folder.filePath(name);
    }
    return marks;
}

QStringList sharedMarks(const QString &lock)
{
    return sharedMarks(lock, namesBeside(lock));
}

bool deleteOwnMark(const QString &mark, const QByteArray &text)
{
    const QByteArray path = QFile::encodeName(mark);
    const LockFile now = readLockFile(mark);
    if (now.error != 0) {
        errno = now.error;
        return false;
    }
    // Gone, or deleted by hand and since taken by another program (or by this one anew): not
    // this mark any more.
    if (!now.exists || !now.text.startsWith(text))
        return true;
    return files::removeClosed(path) == 0 || errno == ENOENT;
}

void deleteAtExit(const QByteArray &mark, const QByteArray &text)
{
    const int fd = ::open(mark.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char now[4096]; // far beyond any mark
    const ssize_t length = ::read(fd, now, sizeof now);
    ::close(fd);
    if (length >= text.size() && QByteArray::fromRawData(now, length).startsWith(text))
        ::unlink(mark.constData());
}

} // namespace LockMarks
