/*
 * Builds the messages of FileError. The errno overload of failed() words a dropped share through
 * isUnreachableCause() and unreachableReason(), and other errors through the system's own text.
 * full() and cannotMakeBeside() give their own wording to a lack of space and to a folder that
 * refuses new files. roomShort() asks statvfs() and statfs() whether a failed write on a share
 * really lacked room.
 */
#include "platform/files/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>

namespace {

QString systemText(int osError)
{
    return QString::fromStdString(std::generic_category().message(osError));
}

} // namespace

// m_what keeps a UTF-8 copy of the description, so that what() can return a pointer that lives as
// long as the error.
FileError::FileError(QString path, QString description, int osError)
    : m_path(std::move(path)), m_description(std::move(description)),
      m_what(m_description.toUtf8()), m_osError(osError)
{
}

FileError FileError::failed(const QString &action, const QString &path, const QString &reason)
{
    // With a reason given as text there is no errno, so osError() stays 0.
    return FileError(path, QStringLiteral("%1 \"%2\": %3").arg(action, path, reason));
}

FileError FileError::failed(const QString &action, const QString &path, int osError)
{
    const QString reason =
        isUnreachableCause(osError) ? unreachableReason(osError) : systemText(osError);
    return FileError(path, QStringLiteral("%1 \"%2\": %3").arg(action, path, reason), osError);
}

FileError FileError::full(const QString &path, const Room &room)
{
    return FileError(path,
                     QStringLiteral("The share that holds \"%1\" is full: %2 free where %3 are "
                                    "needed. Make room on the share and try again.")
                         .arg(path, sizeText(room.free), sizeText(room.needed)),
                     ENOSPC);
}

FileError FileError::cannotMakeBeside(const QString &path, int osError)
{
    const QString folder = QFileInfo(path).absolutePath();
    // The folder is blamed only for EACCES or EPERM while access() also finds it not writable. A
    // writable folder, or any other error, gets the generic "Cannot write" message about the file.
    // The folder case makes the folder the error's path.
    const bool refused = osError == EACCES || osError == EPERM;
    if (!refused || ::access(QFile::encodeName(folder).constData(), W_OK) == 0)
        return failed(QStringLiteral("Cannot write"), path, osError);
    return FileError(folder,
                     QStringLiteral("Cannot write \"%1\": your account may not make files in its "
                                    "folder \"%2\", where Tessivo writes a change first so that "
                                    "it is put in place whole. Ask the administrator to let your "
                                    "account write the folder (for the company's group: chgrp "
                                    "<group> \"%2\" and chmod 2770 \"%2\"), then try again.")
                         .arg(path, folder),
                     osError);
}

bool isUnreachableCause(int osError)
{
    switch (osError) {
    case EIO:
    case ESTALE:
    case ENOTCONN:
    case ECONNABORTED:
    case ECONNRESET:
    case ECONNREFUSED:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ETIMEDOUT:
    case ENODEV:
    case ENXIO:
    case ECANCELED:
        return true;
    default:
        return false;
    }
}

namespace {

/// True for a file system of a statfs() magic number that is reached over a network, or
/// through FUSE: NFS, SMB, FUSE.
bool isShareMagic(long magic)
{
    const auto number = static_cast<unsigned long>(magic);
    return number == 0x6969UL || number == 0xFF534D42UL || number == 0xFE534D42UL ||
           number == 0x517BUL || number == 0x65735546UL;
}

} // namespace

std::optional<Room> roomShort(int osError, const QString &path, qint64 needed)
{
    // Any other error returns nothing without asking the file system.
    if (osError != ENOSPC && osError != EDQUOT && osError != EIO)
        return std::nullopt;
    // The file may be gone, or not made yet: its folder is on the same file system.
    QByteArray at = QFile::encodeName(path);
    struct statvfs space = {};
    // A path that cannot be looked at, being gone or not made yet, falls back to its folder.
    if (::statvfs(at.constData(), &space) != 0) {
        at = QFile::encodeName(QFileInfo(path).absolutePath());
        if (::statvfs(at.constData(), &space) != 0)
            return std::nullopt;
    }
    struct statfs system = {};
    // A file system whose magic number isShareMagic() does not accept gives nothing, as does one
    // that statfs() cannot read.
    if (::statfs(at.constData(), &system) != 0 || !isShareMagic(system.f_type))
        return std::nullopt;
    // Free bytes are the blocks available to this account times the fragment size: 300 blocks of
    // 4096 bytes give 1228800. needed is raised to at least 1, so a write of 0 bytes on a share
    // with nothing free still counts as short.
    const Room room{qint64(space.f_bavail) * qint64(space.f_frsize), std::max<qint64>(needed, 1)};
    // A quota may refuse where space shows: that is no room short, and ENOSPC says so itself.
    if (room.free >= room.needed)
        return std::nullopt;
    return room;
}

QString sizeText(qint64 bytes)
{
    // One decimal, with units in steps of 1024.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString unreachableReason(int osError)
{
    // A stopped wait has no system text of its own, so it gets wording without one.
    if (osError == ECANCELED)
        return QStringLiteral("it did not answer: the network share or disk that holds it stopped "
                              "answering, and the wait for it was stopped");
    return QStringLiteral("it cannot be reached: the network share or disk that holds it dropped "
                          "(%1)")
        .arg(systemText(osError));
}
