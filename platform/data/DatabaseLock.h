#pragma once

#include <QString>

/// The lock on a database's companion file `<database>.lock` that keeps
/// maintenance (compaction, repair, conversion, rebuild) away from files in use.
///
/// Every session that opens a database holds it shared; maintenance holds it
/// exclusively. Both are taken without waiting: a lock that others hold in
/// the conflicting mode is refused with a DataError (EngineError::FileInUse)
/// naming the file; a lock file that cannot be opened (in a read-only folder or file system,
/// which a session may still read from) is refused as fileSystemError() names its cause. The
/// lock is an open-file-description lock, so it
/// works between processes and also between two locks in one process; it is
/// released when the object is destroyed (or the process ends). The lock file
/// itself is left in place.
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

    /// The path of the lock file of a database.
    static QString lockPath(const QString &databasePath);

private:
    int m_fd = -1;
    Mode m_mode;
};
