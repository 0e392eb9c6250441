#pragma once

#include "platform/data/DataError.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Connection;

/// A new database file built beside `target` that takes the target's place only when it is
/// complete and sound, so that an operation cut short at any moment leaves the target as it
/// was, and nothing beside it that the next operation does not clear.
///
/// The file is named `target` followed by a suffix (".temp.compact" for compaction), and
/// everything an operation leaves behind starts with that name, or with it behind a dot: the
/// file's journal and lock file, the copy of the target that becomes its backup, and that
/// copy's hidden temporary file. clearLeftovers() removes them;
/// the object does so when it is made and, without commit(), when it goes away (where the share
/// dropped under it, once the share is back: WorkstationLock::clearOnceReachable()). File failures
/// throw fileSystemError() naming their cause.
///
/// The new file is made empty with the object (the engine takes an empty file as an empty
/// database), with the target's group and read and write bits (SharedAccess::shareAsFile), so
/// that what a step cut off leaves of it is no other account's to be kept from; commit() gives
/// it the target's permissions, owner and group as far as the process may set them
/// (files::keepAccess()), and the backup keeps them too. A file that a group shares stays
/// writable by the group, a private one private.
class ReplacementFile
{
public:
    /// The name under which to keep the replaced target; empty when none is free.
    using BackupName = std::function<QString()>;

    /// With `backupName`, commit() keeps the target it replaces under the name it gives.
    ReplacementFile(const QString &target, const QString &suffix, BackupName backupName = {});
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    /// The new file's path, absolute whatever form `target` was given in.
    const QString &path() const { return m_path; }
    /// True once the new file has taken the target's place.
    bool committed() const { return m_committed; }

    /// Checks the new file with `PRAGMA integrity_check` through `connection`, the only
    /// connection on the target, on which it is attached as `schema`, detaches it and closes
    /// the connection, keeping its lock until the end (Connection::closeKeepingLock()): nothing
    /// of the program holds the target open when it is replaced, which an SMB share refuses.
    /// Writes the new file to disk; with a backup name, copies the target beside it; then
    /// renames the new file over the target in one step, and only then gives the copy its
    /// backup name, which it returns (empty without a backup name). Throws DataError when the
    /// check or a step before the rename fails, or the rename is refused (saying what to do);
    /// the target is then left as it was, and no backup is made.
    ///
    /// `goOn`, where given, is asked before the target is copied and before the rename: false
    /// stops the commit there (FileError's ECANCELED, as for work given up), the target as it
    /// was.
    QString commit(std::shared_ptr<Connection> &connection, const QString &schema,
                   const std::function<bool()> &goOn = {});

    /// The source of the error of a new file that failed the engine's check.
    static const QString checkSource;
    /// Throws DataError (EngineError::EngineFailure, from checkSource) unless `PRAGMA
    /// integrity_check` of the database attached as `schema` on `connection` says "ok"; what the
    /// engine found is the error's details, as it may run to hundreds of lines.
    static void checkIntegrity(Connection &connection, const QString &schema);

    /// Removes what an operation of `suffix` on `target` that was cut short left beside it. A
    /// copy of the target left by one that was cut short right after it replaced the target
    /// is its backup: it gets its backup name from `backupName`, and the result is true (the
    /// operation was done).
    static bool clearLeftovers(const QString &target, const QString &suffix,
                               const BackupName &backupName);
    /// True when an operation of `suffix` on `target` left anything beside it.
    static bool hasLeftovers(const QString &target, const QString &suffix);
    /// When the newest of what an operation of `suffix` on `target` left beside it was last
    /// written; nothing where it left nothing.
    static std::optional<QDateTime> leftSince(const QString &target, const QString &suffix);

private:
    /// Clears what an operation of `suffix` left and makes the new file empty.
    void make(const QString &suffix);
    /// Keeps the backup and renames the new file over the target, unless the work was given up
    /// or `goOn` says no.
    void putInPlace(const std::function<bool()> &goOn);
    /// The refusal of the rename over the target, for the operating system's reason `osError`.
    DataError replaceRefused(int osError) const;

    QString m_target;
    QString m_path;
    BackupName m_backupName;
    bool m_committed = false;
};
