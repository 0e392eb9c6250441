#include "platform/files/FileOps.h"

#include "platform/files/FileError.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/ShareWait.h"
#include "platform/files/SharedAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <acl/libacl.h>
#include <cerrno>
#include <memory>
#include <sys/acl.h>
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

/// The read, write and execute bits (0 to 7) of an entry of an access-control list.
mode_t permissionsOf(acl_entry_t entry)
{
    acl_permset_t set = nullptr;
    acl_get_permset(entry, &set);
    return (acl_get_perm(set, ACL_READ) == 1 ? 4 : 0) |
           (acl_get_perm(set, ACL_WRITE) == 1 ? 2 : 0) |
           (acl_get_perm(set, ACL_EXECUTE) == 1 ? 1 : 0);
}

void setPermissions(acl_entry_t entry, mode_t bits)
{
    acl_permset_t set = nullptr;
    acl_get_permset(entry, &set);
    acl_clear_perms(set);
    if (bits & 4)
        acl_add_perm(set, ACL_READ);
    if (bits & 2)
        acl_add_perm(set, ACL_WRITE);
    if (bits & 1)
        acl_add_perm(set, ACL_EXECUTE);
}

/// S_IWGRP when the folder of the file at `path` gives the file's group writing in a file made
/// there (SharedAccess::newFileMode()); 0 otherwise, or when either cannot be looked at.
mode_t folderGivesWriting(const QString &path)
{
    struct stat file = {};
    struct stat folder = {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0 ||
        ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0)
        return 0;
    return SharedAccess::newFileMode(folder, 0, file.st_gid) & S_IWGRP;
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

namespace {

QString linksFollowed(const QString &path)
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

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa;
    struct stat sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

void refuseSameFile(const QString &src, const QString &dst)
{
    if (isSameFile(src, dst))
        throw FileError(dst,
                        QStringLiteral("Cannot copy \"%1\" onto itself: \"%2\" is the same file")
                            .arg(src, dst));
}

void refuseReadOnly(const QString &dst)
{
    ShareWait::runOnFile(dst, [dst] {
        if (QFileInfo::exists(dst) && isReadOnly(dst))
            throw FileError::failed(QStringLiteral("Cannot replace"), dst, EACCES);
    });
}

QString followLinks(const QString &path)
{
    const std::optional<QString> followed =
        ShareWait::run<QString>(path, [path] { return linksFollowed(path); });
    if (!followed)
        throw FileError::failed(QStringLiteral("Cannot follow the links of"), path, ECANCELED);
    return *followed;
}

bool isSameFile(const QString &a, const QString &b)
{
    const std::optional<bool> same = ShareWait::run<bool>(a, [a, b] { return sameFile(a, b); });
    if (!same)
        throw FileError::failed(QStringLiteral("Cannot read the attributes of"), a, ECANCELED);
    return *same;
}

namespace {

void replace(const QString &src, const QString &dst, FileReplacement::Permissions permissions,
             const QString &newLike)
{
    refuseSameFile(src, dst);
    refuseReadOnly(dst);
    FileReplacement replacement(src, dst, permissions, newLike);
    replacement.putInPlace();
    replacement.finish();
}

void copy(const QString &src, const QString &dst, bool overwrite,
          FileReplacement::Permissions permissions, const QString &newLike)
{
    refuseSameFile(src, dst);
    if (!overwrite && QFileInfo::exists(dst))
        throw FileError::failed(QStringLiteral("Cannot copy onto"), dst, EEXIST);
    replace(src, dst, permissions, newLike);
}

/// Sets the read-only attribute of `path` or clears it (setReadOnly()).
void markReadOnly(const QString &path, bool readOnly)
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

} // namespace

void copyFile(const QString &src, const QString &dst, bool overwrite, const QString &newLike)
{
    ShareWait::runOnFile(
        dst, [=] { copy(src, dst, overwrite, FileReplacement::Permissions::Replaced, newLike); });
}

void copyForEditing(const QString &src, const QString &dst, bool overwrite)
{
    ShareWait::runOnFile(
        dst, [=] { copy(src, dst, overwrite, FileReplacement::Permissions::Folder, {}); });
}

void replaceFileAtomically(const QString &src, const QString &dst, const QString &newLike)
{
    ShareWait::runOnFile(
        dst, [=] { replace(src, dst, FileReplacement::Permissions::Replaced, newLike); });
}

void keepAccess(int fd, const struct stat &like, const QString &likePath, const QString &path)
{
    // The owner and group go first: changing them clears the set-user and set-group bits. A user
    // who may not give the file its owner may still give it its group. sshfs tells the server's
    // refusal as "permission denied" (EACCES), a disk as "operation not permitted".
    const auto refused = [] { return errno == EPERM || errno == EACCES; };
    const bool set = ::fchown(fd, like.st_uid, like.st_gid) == 0 ||
                     (refused() && ::fchown(fd, uid_t(-1), like.st_gid) == 0);
    if (!set && !refused())
        throw FileError::failed(QStringLiteral("Cannot set the owner of"), path, errno);
    struct stat made = {};
    if (::fstat(fd, &made) != 0)
        throw FileError::failed(QStringLiteral("Cannot read the attributes of"), path, errno);
    const mode_t mode = modeKeepingOwnersAccess(like, made);
    if (::fchmod(fd, mode) != 0)
        throw FileError::failed(QStringLiteral("Cannot set the permissions of"), path, errno);
    keepAccessList(fd, likePath, mode, path, ((mode & ~like.st_mode) >> 3) & 7);
}

void keepAccessList(int fd, const QString &likePath, mode_t mode, const QString &path,
                    mode_t groupAdds)
{
    const std::unique_ptr<void, int (*)(void *)> list(
        acl_get_file(QFile::encodeName(likePath).constData(), ACL_TYPE_ACCESS), acl_free);
    if (!list) {
        // A file system without lists has none to keep.
        if (errno == ENOTSUP)
            return;
        throw FileError::failed(QStringLiteral("Cannot read the access list of"), likePath, errno);
    }
    const acl_t acl = static_cast<acl_t>(list.get());
    if (acl_equiv_mode(acl, nullptr) == 0)
        return; // the permission bits say it all
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        acl_get_tag_type(entry, &tag);
        // With further entries the group's permission bits are the list's mask.
        if (tag == ACL_USER_OBJ)
            setPermissions(entry, (mode >> 6) & 7);
        else if (tag == ACL_MASK)
            setPermissions(entry, (mode >> 3) & 7);
        else if (tag == ACL_OTHER)
            setPermissions(entry, mode & 7);
        else if (tag == ACL_GROUP_OBJ)
            setPermissions(entry, permissionsOf(entry) | groupAdds);
    }
    if (acl_set_fd(fd, acl) != 0)
        throw FileError::failed(QStringLiteral("Cannot set the access list of"), path, errno);
}

bool isReadOnly(const QString &path)
{
    const std::optional<bool> readOnly = ShareWait::run<bool>(path, [path] {
        requireExisting(QStringLiteral("Cannot read the attributes of"), path);
        return !(QFileInfo(path).permissions() & QFile::WriteOwner);
    });
    if (!readOnly)
        throw FileError::failed(QStringLiteral("Cannot read the attributes of"), path, ECANCELED);
    return *readOnly;
}

void setReadOnly(const QString &path, bool readOnly)
{
    ShareWait::runOnFile(path, [path, readOnly] { markReadOnly(path, readOnly); });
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
    if (recorded)
        return mode | taken;
    // Without a record (a mark set by hand, by an older version, or copied with the file), the
    // owner writes again, and the group where the folder gives its group writing and the group
    // reads the file: a working copy in the company's folder is the company's to edit.
    return mode | S_IWUSR | (mode & S_IRGRP ? folderGivesWriting(path) : 0);
}

mode_t editableMode(const QString &path, mode_t mode)
{
    const mode_t writable = withoutReadOnly(path, mode);
    return writable | (writable & S_IRGRP ? folderGivesWriting(path) : 0);
}

} // namespace files
