#include "platform/files/FileReplacement.h"

#include "platform/files/FileBeside.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "platform/files/ShareWait.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

const char *const temporarySuffix = ".tmp";
const char *const asideSuffix = ".old";

/// Removes `path`; one that is not there is no failure.
bool removeIfThere(const QByteArray &path)
{
    return ::unlink(path.constData()) == 0 || errno == ENOENT;
}

/// Copies what `in` reads to `out` up to the end (files of the proc file system report no
/// size), telling the bytes moved of `total` (ShareWait::moved). Returns false with errno set on
/// failure; `readFailed` tells which side failed.
bool copyData(int in, int out, qint64 total, bool &readFailed)
{
    char buffer[64 * 1024];
    for (;;) {
        // A copy the person stopped waiting for goes no further.
        if (ShareWait::givenUp()) {
            readFailed = false;
            errno = ECANCELED;
            return false;
        }
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            readFailed = n < 0;
            return n == 0;
        }
        if (!writeAll(out, buffer, size_t(n))) {
            readFailed = false;
            return false;
        }
        ShareWait::moved(n, total);
    }
}

} // namespace

FileReplacement::FileReplacement(const QString &src, const QString &dst, Permissions permissions,
                                 const QString &newLike, const QByteArray &tag)
    : m_dst(followLinks(dst)), m_tag(tag)
{
    refuseSameFile(src, m_dst);
    const QByteArray target = QFile::encodeName(m_dst);
    m_targetExisted = ::stat(target.constData(), &m_replaced) == 0;

    const Descriptor in(::open(QFile::encodeName(src).constData(), O_RDONLY | O_CLOEXEC));
    struct stat source = {};
    if (!in || ::fstat(in.fd, &source) != 0)
        fail(QStringLiteral("Cannot read"), src);
    const std::optional<Access> access = accessTaken(permissions, src, source, newLike);
    Descriptor out(
        createBeside(hidden(target), temporarySuffix, m_tag, m_temporary, access ? 0600 : 0666));
    if (!out) {
        const int error = errno;
        m_temporary.clear();
        // The folder, not the file, refuses a copy there: that is what is named.
        throw FileError::cannotMakeBeside(m_dst, error);
    }
    ShareWait::answered();
    // A constructor that throws runs no destructor: the copy is removed here.
    try {
        bool readFailed = false;
        if (!copyData(in.fd, out.fd, source.st_size, readFailed)) {
            if (readFailed)
                fail(QStringLiteral("Cannot read"), src);
            failWriting(QStringLiteral("Cannot write"), source.st_size, out.fd);
        }
        if (access) {
            keepAccess(out.fd, access->status, access->file, m_dst);
            ShareWait::answered();
        }
        if (::fsync(out.fd) != 0)
            failWriting(QStringLiteral("Cannot write"), source.st_size, out.fd);
    } catch (...) {
        discardTemporary(out.fd);
        throw;
    }
}

std::optional<FileReplacement::Access> FileReplacement::accessTaken(Permissions permissions,
                                                                    const QString &src,
                                                                    const struct stat &source,
                                                                    const QString &newLike) const
{
    if (permissions == Permissions::Source)
        return Access{source, src};
    // A new copy for people to edit keeps the group and access list of its source, less the
    // read-only mark that opening the source may have set.
    if (permissions == Permissions::Folder && !m_targetExisted) {
        struct stat editable = source;
        editable.st_mode = (source.st_mode & ~07777) | editableMode(src, source.st_mode & 07777);
        return Access{editable, src};
    }
    const QString like = m_targetExisted ? m_dst : newLike;
    struct stat access = m_replaced;
    if (!m_targetExisted) {
        if (newLike.isEmpty())
            return std::nullopt;
        if (::stat(QFile::encodeName(newLike).constData(), &access) != 0)
            fail(QStringLiteral("Cannot read the attributes of"), newLike);
    }
    if (permissions == Permissions::ReplacedWritable)
        access.st_mode = withoutReadOnly(like, access.st_mode);
    return Access{access, like};
}

FileReplacement::~FileReplacement()
{
    if (m_inPlace && !m_finished) {
        try {
            undo();
        } catch (const FileError &) {
            // Nothing more can be done here; the replaced file is still aside under its name.
        }
    }
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

void FileReplacement::fail(const QString &action, const QString &path) const
{
    throw FileError::failed(action, path, errno);
}

void FileReplacement::discardTemporary(int &fd)
{
    if (m_temporary.isEmpty())
        return;
    // Closed first: an SMB share removes no file that is open.
    ::close(std::exchange(fd, -1));
    ::unlink(m_temporary.constData());
    m_temporary.clear();
}

void FileReplacement::failWriting(const QString &action, qint64 needed, int &fd)
{
    const int error = errno;
    discardTemporary(fd);
    if (const std::optional<Room> room = roomShort(error, m_dst, needed))
        throw FileError::full(m_dst, *room);
    throw FileError::failed(action, m_dst, error);
}

void FileReplacement::keepReplacedAside()
{
    const QByteArray target = QFile::encodeName(m_dst);
    // A copy, written into the file made for it: network shares make no hard links, and an
    // SMB share keeps a file removed while open under its name until it is closed, so the
    // name is never given up and made again. The copy is closed before anything removes it.
    int copy = createBeside(target, asideSuffix, m_tag, m_aside, 0600);
    if (copy < 0) {
        m_aside.clear();
        fail(QStringLiteral("Cannot keep a copy of"), m_dst);
    }
    int error = 0;
    {
        const Descriptor in(::open(target.constData(), O_RDONLY | O_CLOEXEC));
        bool readFailed = false;
        if (!in || !copyData(in.fd, copy, m_replaced.st_size, readFailed) || ::fsync(copy) != 0)
            error = errno;
    }
    // The copy may be put back in the file's place.
    std::optional<FileError> refused;
    try {
        if (error == 0)
            keepAccess(copy, m_replaced, m_dst, m_dst);
    } catch (const FileError &e) {
        refused = e;
    }
    if (::close(copy) != 0 && error == 0 && !refused)
        error = errno;
    if (error == 0 && !refused)
        return;
    // The partial copy goes first, so that the free room told is not what it held.
    ::unlink(m_aside.constData());
    m_aside.clear();
    const std::optional<Room> room = roomShort(error, m_dst, m_replaced.st_size);
    if (refused)
        throw *refused;
    if (room)
        throw FileError::full(m_dst, *room);
    errno = error;
    fail(QStringLiteral("Cannot keep a copy of"), m_dst);
}

void FileReplacement::putInPlace()
{
    if (m_inPlace || m_temporary.isEmpty())
        return;
    ShareWait::requireGoingOn(m_dst);
    if (m_targetExisted)
        keepReplacedAside();
    ShareWait::answered();
    if (::rename(m_temporary.constData(), QFile::encodeName(m_dst).constData()) != 0) {
        const int error = errno;
        if (!m_aside.isEmpty())
            ::unlink(m_aside.constData());
        m_aside.clear();
        errno = error;
        fail(QStringLiteral("Cannot replace"), m_dst);
    }
    m_temporary.clear();
    m_inPlace = true;
    ShareWait::answered();
    syncFolderOf(m_dst);
}

void FileReplacement::undo()
{
    if (!m_inPlace || m_finished)
        return;
    const QByteArray target = QFile::encodeName(m_dst);
    const int result = m_targetExisted ? ::rename(m_aside.constData(), target.constData())
                                       : ::unlink(target.constData());
    if (result != 0)
        fail(QStringLiteral("Cannot restore"), m_dst);
    m_aside.clear();
    m_inPlace = false;
    syncFolderOf(m_dst);
}

bool FileReplacement::finish()
{
    if (!m_inPlace || m_finished)
        return true;
    m_finished = true;
    return m_aside.isEmpty() || removeIfThere(m_aside);
}

void FileReplacement::settleInterrupted(const QString &dst, const QByteArray &tag,
                                        bool targetExisted, bool keep)
{
    const QByteArray target = QFile::encodeName(dst);
    const QByteArray temporary = hidden(target) + temporarySuffix + tag;
    // Earlier versions gave the copy the target's name without the dot.
    const QByteArray shownTemporary = target + temporarySuffix + tag;
    const QByteArray aside = target + asideSuffix + tag;
    // The copy leaves its temporary name only by the rename over the target. Until then the
    // target is untouched, and what the kept name holds may be cut short (reserved empty, or a
    // copy being written): it is only removed. After the rename the kept file is whole: a link
    // to the replaced file or a synced copy of it was made before.
    const auto gone = [](const QByteArray &path) {
        return ::access(path.constData(), F_OK) != 0 && errno == ENOENT;
    };
    const bool renamed = gone(temporary) && gone(shownTemporary);
    if (!keep && renamed) {
        if (targetExisted && ::access(aside.constData(), F_OK) == 0 &&
            ::rename(aside.constData(), target.constData()) != 0)
            throw FileError::failed(QStringLiteral("Cannot restore"), dst, errno);
        // Without a file to replace, the target is the new file.
        if (!targetExisted && !removeIfThere(target))
            throw FileError::failed(QStringLiteral("Cannot remove"), dst, errno);
    }
    for (const QByteArray &leftover : {temporary, shownTemporary, aside}) {
        if (!removeIfThere(leftover))
            throw FileError::failed(QStringLiteral("Cannot remove"), QFile::decodeName(leftover),
                                    errno);
    }
    syncFolderOf(dst);
}

} // namespace files
