#include "platform/files/FileOps.h"

#include "platform/files/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

void requireExisting(const QString &action, const QString &path)
{
    if (!QFileInfo::exists(path))
        throw FileError::failed(action, path, ENOENT);
}

/// A file descriptor, closed when it goes out of scope.
struct Descriptor
{
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    explicit operator bool() const { return fd >= 0; }

    int fd;
};

/// A new file beside `dst` that takes its place on commit(): written, synced to disk and
/// renamed over `dst` in one step, with the permissions of the file it replaces. Removed when
/// it goes away without a commit. Failures throw FileError with the operating system's reason.
class TemporaryCopy
{
public:
    explicit TemporaryCopy(const QString &dst) : m_dst(dst)
    {
        if (::stat(QFile::encodeName(dst).constData(), &m_replaced) == 0)
            m_keepsPermissions = true;
        // A name of its own beside dst; the umask applies to a new file's permissions.
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_path = QFile::encodeName(dst) + ".tmp" +
                     QByteArray::number(QRandomGenerator::global()->generate(), 16);
            m_fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                fail();
        }
        if (m_fd < 0)
            fail();
    }
    ~TemporaryCopy()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_committed && !m_path.isEmpty())
            ::unlink(m_path.constData());
    }
    TemporaryCopy(const TemporaryCopy &) = delete;
    TemporaryCopy &operator=(const TemporaryCopy &) = delete;

    void write(const char *data, qint64 size)
    {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                fail();
            data += n;
            size -= n;
        }
    }

    void commit()
    {
        if ((m_keepsPermissions && ::fchmod(m_fd, m_replaced.st_mode & 07777) != 0) ||
            ::fsync(m_fd) != 0)
            fail();
        const int closed = ::close(m_fd);
        m_fd = -1;
        if (closed != 0 || ::rename(m_path.constData(), QFile::encodeName(m_dst).constData()) != 0)
            fail();
        m_committed = true;
        // The rename itself is made lasting; a folder that cannot be synced loses nothing.
        const Descriptor folder(::open(
            QFile::encodeName(QFileInfo(m_dst).absolutePath()).constData(), O_RDONLY | O_CLOEXEC));
        if (folder)
            ::fsync(folder.fd);
    }

private:
    [[noreturn]] void fail() const
    {
        throw FileError::failed(QStringLiteral("Cannot write"), m_dst, errno);
    }

    QString m_dst;
    QByteArray m_path;
    int m_fd = -1;
    struct stat m_replaced = {};
    bool m_keepsPermissions = false;
    bool m_committed = false;
};

void refuseSameFile(const QString &src, const QString &dst)
{
    if (isSameFile(src, dst))
        throw FileError(dst,
                        QStringLiteral("Cannot copy \"%1\" onto itself: \"%2\" is the same file")
                            .arg(src, dst));
}

} // namespace

bool isSameFile(const QString &a, const QString &b)
{
    struct stat sa;
    struct stat sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

void copyFile(const QString &src, const QString &dst, bool overwrite)
{
    refuseSameFile(src, dst);
    if (!overwrite && QFileInfo::exists(dst))
        throw FileError::failed(QStringLiteral("Cannot copy onto"), dst, EEXIST);
    replaceFileAtomically(src, dst);
}

void replaceFileAtomically(const QString &src, const QString &dst)
{
    refuseSameFile(src, dst);
    if (QFileInfo::exists(dst) && isReadOnly(dst))
        throw FileError::failed(QStringLiteral("Cannot replace"), dst, EACCES);

    const Descriptor in(::open(QFile::encodeName(src).constData(), O_RDONLY | O_CLOEXEC));
    if (!in)
        throw FileError::failed(QStringLiteral("Cannot read"), src, errno);
    TemporaryCopy out(dst);
    char buffer[64 * 1024];
    // Read until the end rather than up to the size: files of the proc file system report 0.
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileError::failed(QStringLiteral("Cannot read"), src, errno);
        if (n == 0)
            break;
        out.write(buffer, n);
    }
    out.commit();
}

void moveToTrash(const QString &path)
{
    const QString action = QStringLiteral("Cannot move to the trash");
    requireExisting(action, path);
    // Without the user's data folder Qt would put the trash below the working directory.
    const QString dataFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!QDir().mkpath(dataFolder))
        throw FileError(
            dataFolder,
            QStringLiteral("Cannot create the folder \"%1\" for the trash").arg(dataFolder));
    QFile file(path);
    if (!file.moveToTrash())
        throw FileError::failed(action, path, file.errorString());
}

bool isReadOnly(const QString &path)
{
    requireExisting(QStringLiteral("Cannot read the attributes of"), path);
    return !(QFileInfo(path).permissions() & QFile::WriteOwner);
}

void setReadOnly(const QString &path, bool readOnly)
{
    const QString action = QStringLiteral("Cannot change the attributes of");
    requireExisting(action, path);
    QFile file(path);
    const QFile::Permissions writable =
        QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
    const QFile::Permissions current = file.permissions();
    if (!file.setPermissions(readOnly ? current & ~writable : current | QFile::WriteOwner))
        throw FileError::failed(action, path, file.errorString());
}

} // namespace files
