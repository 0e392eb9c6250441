#pragma once

#include <QString>
#include <sys/stat.h>

/// The access of files that the program makes for the users of a shared folder or database.
///
/// A company shares a database and its documents through a folder of its group (set-group-ID,
/// so new files get the group). A file one person's program makes there must let the others do
/// what they may do with the folder or with the file it belongs to, whatever that person's
/// umask; and never more than that.
namespace SharedAccess {

/// The read and write bits of a new file in `folder` that was created with `created` (0666
/// less the umask) and has the group `fileGroup`. The owner reads and writes. In a set-group-ID
/// folder whose group the file has, the group gets the reading and writing the folder grants
/// its group; otherwise the group keeps what the umask gave. Neither the group nor others get
/// more than the folder grants them.
mode_t newFileMode(const struct stat &folder, mode_t created, gid_t fileGroup);

/// Gives the file just created on the descriptor `fd` in `folder` the access newFileMode()
/// finds. Returns the errno of a failure, 0 on success.
int shareAsFolder(int fd, const QString &folder);

/// Gives the file on `fd` (the caller's own) the group and the read and write bits of the file
/// described by `reference`, so that whoever may read or write that file may do the same with
/// this one. A group the caller does not belong to is left as it is. Returns the errno of a
/// failure, 0 on success.
int shareAsFile(int fd, const struct stat &reference);

/// True when the file `file` lets in at least everyone the file `reference` lets read and write:
/// the same group where `reference` grants its group anything, and every read and write bit.
bool coversAccess(const struct stat &file, const struct stat &reference);

/// The read bits that the file `reference` grants and the file `file` does not: the group's only
/// where `file` has the group of `reference`, since another group's members are other people.
mode_t missingReading(const struct stat &file, const struct stat &reference);

} // namespace SharedAccess
