#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>
#include <sys/stat.h>

namespace files {

/// The replacement of a file by a complete copy of another, in steps, so that the caller can
/// tie it to a change of its own (a database transaction): the constructor writes the copy to a
/// temporary file beside the target and syncs it to disk; putInPlace() renames it over the
/// target in one step and keeps the file it replaced aside (a copy beside it: no hard link, which
/// network shares do not make); finish() drops that file, undo() puts it back.
///
///     FileReplacement replacement(src, dst);   // the target is still as it was
///     ... change that may fail ...
///     replacement.putInPlace();
///     ... commit that may fail ...
///     replacement.finish();
///
/// Going out of scope before finish() undoes what was done: the temporary file is removed, or
/// the replaced file is put back. Every failure throws FileError with the operating system's
/// reason and leaves the target as it was. A copy of a file onto itself is refused.
///
/// A target that is a symbolic link stays one: the file it leads to (followLinks()) is
/// replaced, and the copy and the kept file lie beside that file; target() names it.
///
/// The temporary file is named after the target with a dot before it (hidden from file choosers)
/// and ".tmp" after it, the file kept aside after the target with ".old", each followed by a
/// random number, or by a `tag` the caller gives: a caller that records the tag before it starts
/// knows every file a replacement cut short can have left (JournaledReplacement).
class FileReplacement
{
public:
    /// The access (permissions, and owner and group as far as the process may set them:
    /// keepAccess()) the new file takes. The copy is its owner's alone until it is complete,
    /// unless it takes its folder's access: then it has the umask's while it is written.
    enum class Permissions {
        /// That of the file it replaces; a new file takes that of the file `newLike` names, or,
        /// without one, the access the umask gives.
        Replaced,
        /// The same, with the read-only attribute cleared (withoutReadOnly()).
        ReplacedWritable,
        /// That of the source, whether a file is replaced or not: a copy kept of the source.
        Source,
        /// For a file people edit: that of the file it replaces; a new file gets the access of
        /// the file it copies without its read-only mark, and in a set-group-ID folder of the
        /// company's group the group may write it, whatever the umask (editableMode()).
        Folder,
    };

    /// With a `tag`, a file of that name already there is refused (EEXIST).
    FileReplacement(const QString &src, const QString &dst,
                    Permissions permissions = Permissions::Replaced, const QString &newLike = {},
                    const QByteArray &tag = {});
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    /// Renames the copy over the target, keeping the replaced file aside.
    void putInPlace();
    /// Puts the replaced file back (removes the new one when the target did not exist).
    /// Nothing when the copy is not in place.
    void undo();
    /// Drops the replaced file; the replacement stands. False when the replaced file could not
    /// be removed (a share that holds it for a moment): it stays under its kept name, which
    /// settleInterrupted() removes.
    bool finish();

    const QString &target() const { return m_dst; }
    /// The copy waiting beside the target until putInPlace(); empty once it is in place.
    QString temporary() const { return QFile::decodeName(m_temporary); }

    /// Ends a replacement of `dst` with `tag` that its process left part way: with `keep`, the
    /// new file stays where it is; without, the file it replaced is put back, or, when
    /// `targetExisted` is false, the new file removed. Then its temporary and kept files are
    /// removed. A replacement that had not got as far as the rename leaves the target as it
    /// was either way: the file under the kept name is put back only once the rename tells
    /// that it is whole.
    static void settleInterrupted(const QString &dst, const QByteArray &tag, bool targetExisted,
                                  bool keep);

private:
    [[noreturn]] void fail(const QString &action, const QString &path) const;
    /// fail() for a write of `needed` bytes in all into the temporary copy open at `fd`: where
    /// the file system ran out of room (roomShort()), FileError::full(). The copy is removed
    /// first, so that the free room told is not what it held.
    [[noreturn]] void failWriting(const QString &action, qint64 needed, int &fd);
    /// Closes the temporary copy open at `fd` and removes it.
    void discardTemporary(int &fd);
    /// The access a file takes: the status of `file`, whose access-control list goes with it.
    struct Access
    {
        struct stat status;
        QString file;
    };
    /// The access the new file takes (see Permissions), from the source `src` with the status
    /// `source`; none for the umask's.
    std::optional<Access> accessTaken(Permissions permissions, const QString &src,
                                      const struct stat &source, const QString &newLike) const;
    void keepReplacedAside();

    QString m_dst;
    QByteArray m_tag;
    QByteArray m_temporary;
    QByteArray m_aside;
    struct stat m_replaced = {};
    bool m_targetExisted = false;
    bool m_inPlace = false;
    bool m_finished = false;
};

} // namespace files
