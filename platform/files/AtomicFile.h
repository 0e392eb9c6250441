#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

class FileError;

namespace files {

/// A file that takes the place of `path` whole or not at all. What is written goes to a
/// temporary file beside it; commit() renames that over `path` only once the system has
/// taken every byte (written, synced to disk and closed). Until then, and whatever fails, a file at
/// `path` stays as it was, and the temporary file is removed when the object goes out of scope
/// uncommitted. A small file is no exception: the bytes held in the buffer are written and checked
/// before the rename.
///
/// The temporary file has no name until it is whole, where the file system can make such a
/// file (Linux's O_TMPFILE): a program killed while it writes leaves nothing behind. Elsewhere
/// (network shares) it is a hidden file beside the target, locked while it is written; each
/// AtomicFile of the same target removes those of the account's that a killed program left.
///
/// Every failure throws FileError with a text for the user:
///     Cannot write "<path>": <the system's reason>. The earlier file was kept.
/// or, where the file system ran out of room for what was written (roomShort(): also an
/// input/output error where a share tells a full disk so), FileError::full()'s text followed by
/// the same ending;
/// ending in "Nothing was written." when there was no file at `path`. A write that fails
/// returns -1, and the device's errorString() is that text; later writes fail alike, and
/// commit() throws it.
///
/// The file replaced keeps its access (keepAccess(): permissions, owner and group); a new
/// file takes the access the umask gives, and in a set-group-ID folder of its group the
/// reading and writing the folder grants that group (SharedAccess::shareAsFolder()). A path that is
/// a symbolic link stays one: the file it leads to is replaced. A file its user may not write is
/// not replaced.
///
/// A writer that opens its file by name (a printer printing to a PDF file) writes to
/// temporaryPath() instead of this device; commit() given the bytes such a writer puts last
/// refuses a file it left incomplete, since such writers do not report their write failures.
///
/// Qt's QSaveFile is not used: Qt 6.4's commits a file whose last flush failed.
class AtomicFile : public QIODevice
{
public:
    /// Opens the device for writing. Throws FileError when the temporary file cannot be made.
    explicit AtomicFile(const QString &path);
    ~AtomicFile() override;
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    const QString &path() const { return m_path; }
    /// A path that opens the temporary file, until commit().
    QString temporaryPath() const { return QFile::decodeName(m_temporary); }

    /// Gives the file being written the group and access of the file at `reference`
    /// (SharedAccess::shareAsFile()): for a file that belongs with another, such as a note
    /// beside a database, whatever the writer's umask. A file replaced keeps its own access at
    /// the commit. Throws FileError.
    void shareAs(const QString &reference);
    /// Writes what is buffered, checks that the file ends with `ending` when one is given,
    /// syncs the file and renames it over the path. Throws FileError.
    void commit(const QByteArray &ending = {});
    /// Throws the FileError of a file written by name that does not end with `ending`, with
    /// the reason the file system gives for not letting the file grow (a full disk); nothing
    /// when it ends so. For a writer that stops short without saying why.
    void requireEnding(const QByteArray &ending);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    /// The FileError of a failure for `reason` (the system's `osError`). A failure to write
    /// (no room, an input/output error) ends the file: its temporary file is removed first.
    FileError failure(const QString &reason, int osError);
    [[noreturn]] void fail(int osError);
    /// Refuses to replace the target, which the account may not write (the system's
    /// `osError`): another account's file is told with its owner and the ways on.
    [[noreturn]] void refuseReplacing(int osError);
    /// Closes the temporary file and removes it; later writes and commit() fail.
    void discardTemporary();
    bool writeBuffer();
    /// Makes the temporary file: one without a name where the file system can, else a hidden
    /// file beside the target, locked while this object writes it. Returns its descriptor, or
    /// -1 with errno set.
    int createTemporary(const QByteArray &target, mode_t mode);
    /// Gives the temporary file without a name one beside the target, and returns it.
    QByteArray nameTemporary(const QByteArray &target);
    /// Removes the hidden temporary files of `target` that a killed program of this account
    /// left: the account's own that no writer holds locked.
    static void removeStaleTemporaries(const QByteArray &target);

    QString m_path;
    /// The file replaced: the path with its links followed.
    QString m_target;
    QByteArray m_temporary;
    /// True while the temporary file has no name (m_temporary opens it through the descriptor).
    bool m_unnamed = false;
    int m_fd = -1;
    QByteArray m_buffer;
    /// The bytes written to the temporary file so far.
    qint64 m_written = 0;
    /// The errno value of the first write that failed.
    int m_writeError = 0;
};

} // namespace files
