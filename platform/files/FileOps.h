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
void copyFile(const QString &src, const QString &dst, bool overwrite);

/// Replaces `dst` by a complete copy of `src`: the copy is written to a temporary file beside
/// `dst`, synced to disk, and renamed over `dst`. On any failure `dst` is left as it was and
/// the temporary file is removed. An existing `dst` keeps its permissions. Refused when
/// `src` and `dst` are the same file or `dst` is read-only.
void replaceFileAtomically(const QString &src, const QString &dst);

/// Gives the file open at `fd` (at `path`) the permissions of the file that `like` describes,
/// and its owner and group as far as the process may set them: only the super user gives a
/// file another owner, and a user gives it only a group he belongs to. A file shared with a
/// group thus stays writable by the group, and a private file stays private. Throws FileError.
void keepAccess(int fd, const struct stat &like, const QString &path);

/// Moves the file at `path` to the user's trash.
void moveToTrash(const QString &path);

/// True when the file's owner may not write it (the file's read-only attribute).
bool isReadOnly(const QString &path);

/// Sets the read-only attribute (removes every write permission) or clears it (gives the
/// owner write permission).
void setReadOnly(const QString &path, bool readOnly);

} // namespace files
