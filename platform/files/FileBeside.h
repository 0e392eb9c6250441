#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

/// What the replacements of a file share: descriptors, files made beside the target, and
/// syncing the folder that holds it.
namespace files {

/// A file descriptor, closed when it goes out of scope.
struct Descriptor
{
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    ~Descriptor();
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    explicit operator bool() const { return fd >= 0; }

    int fd;
};

/// `path` with a dot before its file name. File choosers and folder listings do not show such
/// a file, so a file being written beside another is never offered where a file is chosen.
QByteArray hidden(const QByteArray &path);

/// A new file of its own beside `path`, named `path` + `suffix` + `tag`, or, without a tag, +
/// a random number; its name goes to `name`. The umask applies to its permissions `mode`.
/// Returns the descriptor open for writing, or -1 with errno set.
int createBeside(const QByteArray &path, const char *suffix, const QByteArray &tag,
                 QByteArray &name, mode_t mode = 0666);

/// Writes all `size` bytes at `data` to `fd`; false with errno set when the system refuses
/// some (a full disk).
bool writeAll(int fd, const char *data, size_t size);

/// Removes the file at `path`, which this process may have closed a moment before. A FUSE
/// client of an SMB server (smbnetfs) passes a close on to the server after the program goes
/// on, and the server refuses to remove a file still open there (EBUSY): such a refusal is
/// waited out for up to two seconds. Returns 0, or -1 with errno set.
int removeClosed(const QByteArray &path);

/// Makes a rename or removal in the folder of `path` lasting; a folder that cannot be synced
/// loses nothing.
void syncFolderOf(const QString &path);

} // namespace files
