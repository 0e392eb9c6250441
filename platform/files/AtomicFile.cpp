#include "platform/files/AtomicFile.h"

#include "platform/files/FileBeside.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "platform/files/ShareWait.h"
#include "platform/files/SharedAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

/// Writes are gathered up to this size, so that a writer's many small pieces cost few calls.
constexpr qsizetype bufferSize = 64 * 1024;

/// What follows the hidden name of the target in the name of a temporary file beside it.
const char *const temporarySuffix = ".writing";

QString reasonOf(int osError)
{
    return QString::fromStdString(std::generic_category().message(osError));
}

bool isSetGroupIdFolder(const QString &folder)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(folder).constData(), &status) == 0 &&
           (status.st_mode & S_ISGID);
}

/// Takes a write lock on the whole file open at `fd` without waiting; true when it got it.
bool lockWhole(int fd)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

AtomicFile::AtomicFile(const QString &path) : m_path(path), m_target(followLinks(path))
{
    const QByteArray target = QFile::encodeName(m_target);
    const bool replacing = ::access(target.constData(), F_OK) == 0;
    if (replacing && ::access(target.constData(), W_OK) != 0)
        refuseReplacing(errno);
    // The copy of a file that is replaced is its owner's alone until commit() gives it the
    // replaced file's access.
    m_fd = createTemporary(target, replacing ? 0600 : 0666);
    if (m_fd < 0) {
        m_temporary.clear();
        fail(errno);
    }
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temporary.isEmpty() && !m_unnamed)
        ::unlink(m_temporary.constData());
}

int AtomicFile::createTemporary(const QByteArray &target, mode_t mode)
{
    const QByteArray folder =
        QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    // What a killed program left where the next one has to use a name goes first.
    removeStaleTemporaries(target);
    // A writer that opens the file by name opens it through the descriptor.
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            m_unnamed = true;
            m_temporary = "/proc/self/fd/" + QByteArray::number(fd);
            return fd;
        }
        // File systems without such files say so in one of these ways.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return -1;
    }
    const int fd = createBeside(hidden(target), temporarySuffix, {}, m_temporary, mode);
    // A share that keeps no locks cannot tell a killed program's file from a writer's: its
    // files stay, as everything there does.
    if (fd >= 0)
        lockWhole(fd);
    return fd;
}

void AtomicFile::removeStaleTemporaries(const QByteArray &target)
{
    const QFileInfo file(QFile::decodeName(hidden(target)));
    const QString prefix = file.fileName() + QLatin1String(temporarySuffix);
    const QDir folder = file.absoluteDir();
    static const QRegularExpression random(QStringLiteral("^[0-9a-f]+$"));
    for (const QString &name :
         folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!random.match(name.mid(prefix.size())).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        const Descriptor left(::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        struct stat info = {};
        // A writer holds its file locked until it is renamed or removed.
        if (left && ::fstat(left.fd, &info) == 0 && info.st_uid == ::geteuid() &&
            lockWhole(left.fd))
            ::unlink(path.constData());
    }
}

QByteArray AtomicFile::nameTemporary(const QByteArray &target)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = hidden(target) + temporarySuffix +
                                QByteArray::number(QRandomGenerator::global()->generate(), 16);
        if (::linkat(AT_FDCWD, m_temporary.constData(), AT_FDCWD, name.constData(),
                     AT_SYMLINK_FOLLOW) == 0)
            return name;
        if (errno != EEXIST)
            fail(errno);
    }
    fail(EEXIST);
}

void AtomicFile::discardTemporary()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty() && !m_unnamed)
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    m_unnamed = false;
}

FileError AtomicFile::failure(const QString &reason, int osError)
{
    const QString outcome = QFileInfo::exists(m_target)
                                ? QStringLiteral("The earlier file was kept.")
                                : QStringLiteral("Nothing was written.");
    const qint64 needed = m_written + m_buffer.size();
    // A write refused for want of room ends the file: what it holds goes before the free room
    // is measured, so that its own bytes are not counted as taken.
    if (osError == ENOSPC || osError == EDQUOT || osError == EIO) {
        m_writeError = osError;
        discardTemporary();
    }
    if (const std::optional<Room> room = roomShort(osError, m_target, needed))
        return FileError(m_path, FileError::full(m_path, *room).description() + u' ' + outcome,
                         ENOSPC);
    return FileError(m_path,
                     QStringLiteral("Cannot write \"%1\": %2. %3").arg(m_path, reason, outcome),
                     osError);
}

void AtomicFile::refuseReplacing(int osError)
{
    struct stat status = {};
    if (osError != EACCES || ::stat(QFile::encodeName(m_target).constData(), &status) != 0 ||
        status.st_uid == ::geteuid())
        fail(osError);
    // Another account's file (an export saved with its owner's umask) is its owner's to open up.
    const passwd *owner = ::getpwuid(status.st_uid);
    const QString whose = owner ? QString::fromLocal8Bit(owner->pw_name)
                                : QStringLiteral("the account numbered %1").arg(status.st_uid);
    throw FileError(m_path,
                    QStringLiteral("You may not change the file \"%1\": it belongs to %2, which "
                                   "did not let others write it. Ask its owner or the "
                                   "administrator to let your account write it, or choose another "
                                   "name. The earlier file was kept.")
                        .arg(m_path, whose),
                    osError);
}

void AtomicFile::fail(int osError)
{
    throw failure(reasonOf(osError), osError);
}

qint64 AtomicFile::readData(char *, qint64)
{
    return -1;
}

qint64 AtomicFile::writeData(const char *data, qint64 size)
{
    if (m_writeError != 0)
        return -1;
    m_buffer.append(data, size);
    if (m_buffer.size() >= bufferSize && !writeBuffer())
        return -1;
    return size;
}

bool AtomicFile::writeBuffer()
{
    if (m_writeError != 0)
        return false;
    if (!writeAll(m_fd, m_buffer.constData(), size_t(m_buffer.size()))) {
        m_writeError = errno;
        setErrorString(failure(reasonOf(m_writeError), m_writeError).description());
        return false;
    }
    m_written += m_buffer.size();
    m_buffer.clear();
    return true;
}

void AtomicFile::requireEnding(const QByteArray &ending)
{
    const Descriptor written(::open(m_temporary.constData(), O_RDONLY | O_CLOEXEC));
    struct stat status = {};
    if (!written || ::fstat(written.fd, &status) != 0)
        fail(errno);
    QByteArray last(ending.size(), '\0');
    if (status.st_size >= ending.size() &&
        ::pread(written.fd, last.data(), size_t(last.size()), status.st_size - ending.size()) ==
            last.size() &&
        last == ending)
        return;
    // The writer did not say why it stopped short; the file system tells why the file
    // cannot grow (a full disk, a quota). Space given back since leaves no reason to tell.
    const int refused = ::posix_fallocate(m_fd, status.st_size, bufferSize);
    if (refused != 0 && refused != EOPNOTSUPP && refused != EINVAL)
        fail(refused);
    throw failure(QStringLiteral("the file was left incomplete"), 0);
}

void AtomicFile::shareAs(const QString &reference)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(reference).constData(), &info) != 0)
        throw FileError::failed(QStringLiteral("Cannot read"), reference, errno);
    if (const int error = SharedAccess::shareAsFile(m_fd, info))
        throw FileError::failed(QStringLiteral("Cannot write"), temporaryPath(), error);
}

void AtomicFile::commit(const QByteArray &ending)
{
    ShareWait::requireGoingOn(m_path);
    if (!writeBuffer())
        fail(m_writeError);
    if (!ending.isEmpty())
        requireEnding(ending);
    const QByteArray target = QFile::encodeName(m_target);
    struct stat replaced = {};
    if (::stat(target.constData(), &replaced) == 0) {
        try {
            keepAccess(m_fd, replaced, m_target, m_target);
        } catch (const FileError &error) {
            fail(error.osError());
        }
    } else if (const QString folder = QFileInfo(m_target).absolutePath();
               isSetGroupIdFolder(folder)) {
        // A new file in a company's shared folder (a report exported there) is the group's to
        // read and replace as the folder grants, whatever the writer's umask. Elsewhere the
        // umask's access stays, also where the file system keeps permissions of its own.
        if (const int error = SharedAccess::shareAsFolder(m_fd, folder))
            fail(error);
    }
    if (::fsync(m_fd) != 0)
        fail(errno);
    // The whole file gets a name only for the moment before it takes the target's.
    if (m_unnamed) {
        m_temporary = nameTemporary(target);
        m_unnamed = false;
    }
    // A file system that writes late (a network one) may tell of a failure only at the close.
    if (::close(std::exchange(m_fd, -1)) != 0)
        fail(errno);
    if (::rename(m_temporary.constData(), target.constData()) != 0)
        fail(errno);
    m_temporary.clear();
    QIODevice::close();
    syncFolderOf(m_target);
}

} // namespace files
