#pragma once

#include <QString>
#include <sys/stat.h>

/// The file operations the business rules need. Each raises FileError on failure.
namespace files {

/// True when `a` and `b` name the same file, also under two spellings, through symbolic
/// links or as hard links: when both exist, their device and inode are compared; otherwise
/// their cleaned absolute paths.
bool isSameFile(const QString &a, const QString &b);

/// The path that `path` leads to: `path` itself, or, while it names a symbolic link, the
/// absolute path the link names (a relative link from the link's folder). A link that leads
/// nowhere gives the path of the file it would lead to; a loop of links throws FileError.
QString followLinks(const QString &path);

/// Throws FileError when `src` and `dst` are the same file (isSameFile()).
void refuseSameFile(const QString &src, const QString &dst);

/// Throws FileError when `dst` exists and is read-only: a copy does not replace such a file.
void refuseReadOnly(const QString &dst);

/// Copies `src` to `dst`. An existing `dst` is replaced only when `overwrite` is true, and
/// then as replaceFileAtomically() does. A copy of a file onto itself is refused.
void copyFile(const QString &src, const QString &dst, bool overwrite, const QString &newLike);

/// Copies `src` to `dst` as copyFile() does, for a file people edit (a working copy, a copy kept
/// of an old text, a file copied to a new location): a new `dst` gets the access of `src`
/// without its read-only mark, the group writing where the company's folder gives its group
/// writing (FileReplacement::Permissions::Folder); an existing one keeps its own.
void copyForEditing(const QString &src, const QString &dst, bool overwrite);

/// Replaces `dst` by a complete copy of `src`: the copy is written to a temporary file beside
/// `dst`, synced to disk, and renamed over `dst`. On any failure `dst` is left as it was and
/// the temporary file is removed. Refused when `src` and `dst` are the same file or `dst` is
/// read-only.
///
/// Whoever shares the files keeps sharing them, whatever the umask: an existing `dst` keeps
/// its access (keepAccess()), and a new one takes that of the file `newLike` names. Files of
/// a company take the access of the company's file they copy (`newLike` is `src`) or, when
/// they come from elsewhere, of the database they belong to. An empty `newLike` leaves a new
/// file the access the umask gives: for the user's own files.
void replaceFileAtomically(const QString &src, const QString &dst, const QString &newLike);

/// Gives the file open at `fd` (at `path`) the permissions of the file that `like` describes
/// (the file at `likePath`), its access-control list (the entries `setfacl` gives further users
/// and groups), and its owner and group as far as the process may set them: only the super
/// user gives a file another owner, and a user gives it only a group he belongs to. A file
/// shared with a group, or with someone by an entry of its list, thus stays so, and others get
/// no more than they had. A file that keeps the group but not the owner
/// (modeKeepingOwnersAccess()) gives the group what the owner had, so that the owner, a member
/// of the group, can still use it. Throws FileError.
void keepAccess(int fd, const struct stat &like, const QString &likePath, const QString &path);

/// Gives the file open at `fd` (at `path`) the entries for further users and groups of the
/// access-control list of the file at `likePath`, when it has any. The entries that stand for
/// the permission bits follow `mode`, the permissions the file has; the entry of its group
/// gets `groupAdds` besides its own. Throws FileError.
void keepAccessList(int fd, const QString &likePath, mode_t mode, const QString &path,
                    mode_t groupAdds = 0);

/// The permissions of a file `made` that takes the access of the file `like` describes: those of
/// `like`, and, when `made` has its group but another owner, the group's bits widened to the
/// owner's (a 0644 file becomes 0664, a 0600 one 0660).
mode_t modeKeepingOwnersAccess(const struct stat &like, const struct stat &made);

/// True when the file's owner may not write it (the file's read-only attribute).
bool isReadOnly(const QString &path);

/// Sets the read-only attribute or clears it, giving back exactly the write permissions that
/// setting it took: a file shared with its group (0660) becomes 0440, then 0660 again. The
/// permissions taken are recorded with the file (an extended attribute); where the file system
/// keeps no such record, only the owner's write permission is taken, which clearing gives
/// back. A file marked read-only without a record gets its owner's write permission back, and
/// its group's where the group reads it and its folder gives the group writing in new files
/// (a set-group-ID folder of the file's group: SharedAccess::newFileMode()).
void setReadOnly(const QString &path, bool readOnly);

/// `mode`, the permissions of the file at `path`, with the read-only attribute cleared as
/// setReadOnly() clears it.
mode_t withoutReadOnly(const QString &path, mode_t mode);

/// `mode`, the permissions of the file at `path`, as a copy of it for people to edit gets them:
/// without the read-only attribute (withoutReadOnly()), and with the group's writing where the
/// group reads the file and its folder gives the group writing in new files (a set-group-ID
/// folder of the file's group).
mode_t editableMode(const QString &path, mode_t mode);

} // namespace files
