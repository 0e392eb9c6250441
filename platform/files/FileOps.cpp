#include "platform/files/FileOps.h"

#include "platform/files/FileError.h"
#include "platform/files/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace files {

namespace {

/// The extended attribute in which setReadOnly() records the write permissions it took, in
/// octal.
const char *const writeTakenAttribute = "user.tessivo.write-taken";

void requireExisting(const QString &action, const QString &path)
{
    if (!QFileInfo::exists(path))
        throw FileError::failed(action, path, ENOENT);
}

} // namespace

mode_t modeKeepingOwnersAccess(const struct stat &like, const struct stat &made)
{
    const mode_t mode = like.st_mode & 07777;
    if (made.st_uid == like.st_uid || made.st_gid != like.st_gid)
        return mode;
    // The old owner keeps his access through the group, as long as he stays in it.
    return mode | ((mode & S_IRWXU) >> 3);
}

void refuseSameFile(const QString &src, const QString &dst)
{
    if (isSameFile(src, dst))
        throw FileError(dst,
                        QStringLiteral("Cannot copy \"%1\" onto itself: \"%2\" is the same file")
                            .arg(src, dst));
}

void refuseReadOnly(const QString &dst)
{
    if (QFileInfo::exists(dst) && isReadOnly(dst))
        throw FileError::failed(QStringLiteral("Cannot replace"), dst, EACCES);
}

QString followLinks(const QString &path)
{
    QString followed = path;
    // As many links as the system follows for one path before it gives up.
    for (int links = 0; links < 40; ++links) {
        const QFileInfo link(followed);
        if (!link.isSymLink())
            return followed;
        followed = link.symLinkTarget();
    }
    throw FileError::failed(QStringLiteral("Cannot follow the links of"), path, ELOOP);
}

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

void copyFile(const QString &src, const QString &dst, bool overwrite, const QString &newLike)
{
    refuseSameFile(src, dst);
    if (!overwrite && QFileInfo::exists(dst))
        throw FileError::failed(QStringLiteral("Cannot copy onto"), dst, EEXIST);
    replaceFileAtomically(src, dst, newLike);
}

void replaceFileAtomically(const QString &src, const QString &dst, const QString &newLike)
{
    refuseSameFile(src, dst);
    refuseReadOnly(dst);
    FileReplacement replacement(src, dst, FileReplacement::Permissions::Replaced, newLike);
    replacement.putInPlace();
    replacement.finish();
}

void keepAccess(int fd, const struct stat &like, const QString &path)
{
    // The owner and group go first: changing them clears the set-user and set-group bits. A user
    // who may not give the file its owner may still give it its group.
    const bool set = ::fchown(fd, like.st_uid, like.st_gid) == 0 ||
                     (errno == EPERM && ::fchown(fd, uid_t(-1), like.st_gid) == 0);
    if (!set && errno != EPERM)
        throw FileError::failed(QStringLiteral("Cannot set the owner of"), path, errno);
    struct stat made = {};
    if (::fstat(fd, &made) != 0)
        throw FileError::failed(QStringLiteral("Cannot read the attributes of"), path, errno);
    if (::fchmod(fd, modeKeepingOwnersAccess(like, made)) != 0)
        throw FileError::failed(QStringLiteral("Cannot set the permissions of"), path, errno);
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
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(name.constData(), &status) != 0)
        throw FileError::failed(action, path, errno);
    const mode_t mode = status.st_mode & 07777;
    if (!readOnly) {
        if (::chmod(name.constData(), withoutReadOnly(path, mode)) != 0)
            throw FileError::failed(action, path, errno);
        ::removexattr(name.constData(), writeTakenAttribute);
        return;
    }
    mode_t taken = mode & (S_IWUSR | S_IWGRP | S_IWOTH);
    if (taken == 0)
        return;
    const QByteArray record = QByteArray::number(taken, 8);
    if (::setxattr(name.constData(), writeTakenAttribute, record.constData(), size_t(record.size()),
                   0) != 0) {
        if (errno != ENOTSUP)
            throw FileError::failed(action, path, errno);
        taken &= S_IWUSR;
    }
    if (::chmod(name.constData(), mode & ~taken) != 0) {
        const int error = errno;
        ::removexattr(name.constData(), writeTakenAttribute);
        throw FileError::failed(action, path, error);
    }
}

mode_t withoutReadOnly(const QString &path, mode_t mode)
{
    char record[16];
    const ssize_t size =
        ::getxattr(QFile::encodeName(path).constData(), writeTakenAttribute, record, sizeof record);
    bool recorded = false;
    const mode_t taken =
        size > 0 ? QByteArray(record, size).toUInt(&recorded, 8) & (S_IWUSR | S_IWGRP | S_IWOTH)
                 : 0;
    return mode | (recorded ? taken : S_IWUSR);
}

} // namespace files
