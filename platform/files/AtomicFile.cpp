#include "platform/files/AtomicFile.h"

#include "platform/files/FileBeside.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"

#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

/// Writes are gathered up to this size, so that a writer's many small pieces cost few calls.
constexpr qsizetype bufferSize = 64 * 1024;

QString reasonOf(int osError)
{
    return QString::fromStdString(std::generic_category().message(osError));
}

} // namespace

AtomicFile::AtomicFile(const QString &path) : m_path(path), m_target(followLinks(path))
{
    const QByteArray target = QFile::encodeName(m_target);
    const bool replacing = ::access(target.constData(), F_OK) == 0;
    if (replacing && ::access(target.constData(), W_OK) != 0)
        fail(errno);
    // The copy of a file that is replaced is its owner's alone until commit() gives it the
    // replaced file's access.
    m_fd = createBeside(hidden(target), ".tmp", {}, m_temporary, replacing ? 0600 : 0666);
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
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

FileError AtomicFile::failure(const QString &reason, int osError) const
{
    const QString outcome = QFileInfo::exists(m_target)
                                ? QStringLiteral("The earlier file was kept.")
                                : QStringLiteral("Nothing was written.");
    return FileError(m_path,
                     QStringLiteral("Cannot write \"%1\": %2. %3").arg(m_path, reason, outcome),
                     osError);
}

void AtomicFile::fail(int osError) const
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
    m_buffer.clear();
    return true;
}

void AtomicFile::requireEnding(const QByteArray &ending) const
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

void AtomicFile::commit(const QByteArray &ending)
{
    if (!writeBuffer())
        fail(m_writeError);
    if (!ending.isEmpty())
        requireEnding(ending);
    const QByteArray target = QFile::encodeName(m_target);
    struct stat replaced = {};
    if (::stat(target.constData(), &replaced) == 0) {
        try {
            keepAccess(m_fd, replaced, m_target);
        } catch (const FileError &error) {
            fail(error.osError());
        }
    }
    if (::fsync(m_fd) != 0)
        fail(errno);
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
