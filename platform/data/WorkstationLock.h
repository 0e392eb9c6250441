#pragma once

#include <QString>

struct FileShare;

/// Keeps a database whose folder is on a share that does not pass file locks between computers
/// (FileShare::locksTravel) to one program at a time: the engine's own locks, and the
/// DatabaseLock, reach only the programs of one computer there, and of one mount, so two
/// workstations writing at once would damage the file and lose each other's saves.
///
/// The share itself carries the lock: a file `<database>.inuse` beside the database, made with
/// O_EXCL (which every share makes at once or refuses), naming the person, the computer, the
/// mount, the process and the time. Every other program, on another computer or through another
/// mount of the folder on this one, finds it there and is refused with EngineError::FileInUse,
/// told who holds the database and since when, which share this is and what to do. The
/// connections of one program share its lock file; the last one to close deletes it.
///
/// A lock file that a program of this very computer left behind (its process is gone, or the
/// computer has started again since) is deleted and taken over, one program of the computer at
/// a time. One left by another computer is only told, with how to clear it: nothing here can see
/// whether that program still runs.
///
/// An account that may not make the lock file (it may only read the folder, or the file system
/// is read-only) cannot change the database either: it reads without the lock where no other
/// program holds one, and is refused like everyone else where one does.
///
/// On a share whose locks travel (a disk of this computer, NFS with its lock service, SMB with
/// byte-range locks) nothing is made: the engine's locks do the work.
class WorkstationLock
{
public:
    /// No lock.
    WorkstationLock() = default;
    /// Takes the lock of the database at `databasePath` where its folder's share needs one
    /// (FileShare::of()); throws DataError.
    explicit WorkstationLock(const QString &databasePath);
    /// Takes the lock of the database at `databasePath` as its folder's share `share` needs.
    WorkstationLock(const QString &databasePath, const FileShare &share);
    ~WorkstationLock();
    WorkstationLock(WorkstationLock &&other) noexcept;
    WorkstationLock &operator=(WorkstationLock &&other) noexcept;
    WorkstationLock(const WorkstationLock &) = delete;
    WorkstationLock &operator=(const WorkstationLock &) = delete;

    /// True while this object holds a lock file; false on a share whose locks travel, and for an
    /// account that reads without one.
    bool held() const { return !m_lockPath.isEmpty(); }

    /// The lock file of the database at `databasePath`: beside the file the path leads to
    /// (DatabaseLock::fileLedTo), so every path to the database finds the same one.
    static QString lockPath(const QString &databasePath);

private:
    /// Takes the lock file `lock` of the database at `databasePath` as `share` needs.
    void take(const QString &databasePath, const QString &lock, const FileShare &share);
    void release() noexcept;

    QString m_lockPath;
};
