#pragma once

#include "platform/data/WorkstationLock.h"

#include <QString>

/// The lock on a database's companion file `<database>.lock` that keeps
/// maintenance (compaction, repair, conversion, rebuild) away from files in use.
///
/// Every session that opens a database holds it shared; maintenance holds it
/// exclusively. Both are taken without waiting: a lock that others hold in
/// the conflicting mode is refused with a DataError (EngineError::FileInUse)
/// naming the file. Maintenance refused is told who has the file as the sessions' marks name
/// them (WorkstationLock::otherHolders), else that this very program has it open, else that a
/// program that leaves no mark has it: an earlier version, or a reader who may not make one. The
/// lock is an open-file-description lock, so it works between processes and also between two locks
/// in one process; it is released when the object is destroyed (or the process ends). The lock file
/// itself is left in place.
///
/// The lock file never shuts out anyone who may use the database: it is made with the
/// database file's group and read and write access (SharedAccess::shareAsFile), whatever the
/// maker's umask, so whoever may read the database may hold it shared (which needs reading
/// only) and whoever may write it may hold it exclusively. A lock file that an earlier run left
/// with narrower access (or before the administrator widened the database's) is given the
/// database's access by its owner, or replaced by a new one by anyone else who may write the
/// folder, unless someone holds it; each lock checks after it
/// is taken that its file is still the one in place, so a replacement never lets two holders
/// miss each other. An account that may only read the database and can neither open nor replace
/// its lock file reads without the lock (maintenance never changes a file in place, so it keeps
/// reading the file as it was). Otherwise a lock file that cannot be opened nor replaced is
/// refused with
/// EngineError::PermissionDenied naming the lock file and the remedy; exclusive maintenance by
/// an account that may only read the database with readOnlyDatabase(). A lock file that cannot
/// be made in a folder this account may not write is done without in the shared mode (such an
/// account cannot change the database: folderRefusesJournal()), and refused as fileSystemError()
/// names its cause otherwise. Exclusive maintenance in such a folder is refused with
/// readOnlyDatabase(), which names the folder.
///
/// These locks reach the programs of one computer that use one mount of the folder. The lock
/// also holds the database's WorkstationLock, taken first, which keeps programs that reach the
/// file by ways whose locks do not meet apart, whatever the mode. Where that lock lets this
/// program only read the database (WorkstationLock::writeRefusal), exclusive maintenance is
/// refused with that reason.
class DatabaseLock
{
public:
    enum class Mode { Shared, Exclusive };

    /// Takes the lock or throws DataError.
    DatabaseLock(const QString &databasePath, Mode mode);
    ~DatabaseLock();
    DatabaseLock(DatabaseLock &&other) noexcept;
    DatabaseLock &operator=(DatabaseLock &&other) noexcept;
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    Mode mode() const { return m_mode; }
    /// The marks that keep programs on other ways off the database (WorkstationLock).
    const WorkstationLock &workstation() const { return m_workstation; }

    /// The path of the lock file of a database: beside the file that `databasePath` leads to
    /// (through symbolic links), named after it, so that every path to one file has one lock
    /// file. Two hard links to one file are two names with a lock file each: the program does
    /// not support a database reached through hard links, as the engine does not.
    static QString lockPath(const QString &databasePath);

    /// The file `databasePath` leads to through symbolic links (its canonical path); for a file
    /// not there yet, its name in the canonical path of its folder. The files that lock a
    /// database are named after it.
    static QString fileLedTo(const QString &databasePath);

private:
    /// Releases the lock and the marks; on the window's thread away from it (ShareWait).
    void letGo() noexcept;

    WorkstationLock m_workstation;
    int m_fd = -1;
    Mode m_mode;
    /// The database the lock is for, once one was taken.
    QString m_databasePath;
    /// The lock file of a shared lock, while this process counts it as its own: exclusive
    /// maintenance refused by the program's own session says so.
    QString m_countedPath;
};
