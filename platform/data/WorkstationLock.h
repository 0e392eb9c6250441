#pragma once

#include "platform/data/DataError.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct FileShare;

/// Keeps every program off a database while a program holds it through a share that does not
/// pass file locks between computers (FileShare::locksTravel), and keeps such a program off it
/// while programs share it by its locks: the engine's own locks, and the DatabaseLock, reach only
/// the programs of one computer there, and of one mount, so two programs writing at once would
/// damage the file and lose each other's saves.
///
/// The share itself carries the marks, each made with O_EXCL (which every share makes at once or
/// refuses) and naming the person, the computer, the mount and its share, the process and the
/// time. A program on a share whose locks do not travel makes the lock file `<database>.inuse`:
/// the first one in keeps every other out, on whatever way it comes. A program on a way whose
/// locks travel (a disk of this computer, NFS with its lock service, SMB with byte-range locks)
/// makes a mark of its own, `<database>.shared.<token>`, which keeps out no program of its kind.
/// Each program makes its own mark first and only then looks for the other kind's: of two
/// programs that come at once, at least one sees the other's mark, and at worst both are
/// refused. A program that finds the other kind's mark is refused with EngineError::FileInUse,
/// told who holds the database, where and since when, and what to do. The connections of one
/// program share its mark; the last one to close deletes it. No program deletes a mark another
/// made, except one that a program of this very computer left behind.
///
/// A mark that a program of this very computer left behind (its process is gone, or the
/// computer has started again since) is deleted, one program of the computer at a time. One
/// left by another computer is only told: whether its program runs shows in the count that its
/// keeper raises in the mark (MarkKeeper), watched for a few seconds, and the way to clear it is
/// told only where the count stood still.
///
/// A hold of this process that keeps nobody out any more (its lock file found gone or another's,
/// or let go when the share dropped) is never shared by a new opening: that takes the database
/// anew, while what held the earlier hold lets go of it alone (lost()). An empty mark, which a
/// program ended between making and writing it leaves, is deleted once it is a minute older than
/// the mark the finding program has just made (the share's clock dates both).
///
/// An account that may not make its mark because it may not write the folder (or the file
/// system is read-only) cannot change the database either: it reads without a mark where no
/// program of the other kind holds one, and is refused like everyone else where one does. Where
/// the account may write the folder but the share refuses the mark, and on a share that cannot
/// carry marks at all (FileShare::writesInPlace is false: rclone's cache, davfs2, a FUSE file
/// system not known), the program may only read the database (writeRefusal()).
class WorkstationLock
{
public:
    /// No lock.
    WorkstationLock() = default;
    /// Takes the mark of the database at `databasePath` that its folder's share
    /// (FileShare::of()) needs; throws DataError.
    explicit WorkstationLock(const QString &databasePath);
    /// Takes the mark of the database at `databasePath` as its folder's share `share` needs.
    WorkstationLock(const QString &databasePath, const FileShare &share);
    ~WorkstationLock();
    WorkstationLock(WorkstationLock &&other) noexcept;
    WorkstationLock &operator=(WorkstationLock &&other) noexcept;
    WorkstationLock(const WorkstationLock &) = delete;
    WorkstationLock &operator=(const WorkstationLock &) = delete;

    /// True while this object holds the lock file, which keeps every other program out; false
    /// on a way whose locks travel, and for an account that reads without one.
    bool held() const { return m_alone; }

    /// True once this process found the lock file it holds gone or another's (markLost()), on a
    /// share that answered.
    bool taken() const;

    /// True once this hold keeps nobody out any more: its lock file was found gone or another's
    /// (taken()), or was let go when its share dropped (keepMarks()). Taking the database again
    /// then takes it anew, under a lock file of its own (see the class), and nothing is written
    /// through this hold; what this object still holds it lets go of alone, never of the hold
    /// taken after it.
    bool lost() const;

    /// Why this program may only read the database (EngineError::ReadOnlyDatabase): its share
    /// cannot carry the marks, or refused this program's. Nothing where it may write as far as
    /// the marks go.
    std::optional<DataError> writeRefusal() const;

    /// Deletes the marks this process could not delete when it let go of them (their share had
    /// dropped) where it now can: where their share is mounted again where it was (an empty
    /// mount point is not the share) and answers. While some are left it runs again every few
    /// seconds by itself, timed by the program's event loop whatever thread let go of the mark
    /// and run on a thread of its own (a share mounted again may not answer yet), so that a mark
    /// left on a share that comes back keeps nobody out while this program runs on without the
    /// database. Until then the other programs of this computer that the mark keeps out are told
    /// that this program no longer has the database. A mark still held when the process ends
    /// without closing the database (exit() when its display went away) is deleted then, where it
    /// can be at once.
    static void removeMarksLeft();

    /// Runs `clear`, which deletes what a step on the database at `databasePath` that was cut
    /// off left beside it (a compaction's new file and its journal) and throws DataError.
    /// Where this process holds the database's lock file (held()) and the share has dropped
    /// since it took it (not mounted where it was, or EngineError::Unreachable from `clear`),
    /// `clear` runs instead once the share is back, before the lock file is deleted
    /// (removeMarksLeft()): the lock file keeps others from making such files meanwhile. Other
    /// errors of `clear` go to the caller.
    static void clearOnceReachable(const QString &databasePath, const std::function<void()> &clear);

    /// Before this process writes the database that the engine names `database`, held alone
    /// through the hold numbered `hold` (heldAloneAs() when the file was opened): 0 while that
    /// hold stands and its lock file is there as this process made it, looked at on the share now
    /// or, with `afterPause`, only when the process may have been paused since it last found it so
    /// (its computer slept, it was stopped). Otherwise the cause, and from then on for every
    /// change: ESTALE when the lock file is gone or another's, as after a person deleted it and let
    /// another program in while this one could not answer (requireOwnMark() tells it), ENOTCONN
    /// when its share dropped; or the errno of a failure to look. A lock file found missing is
    /// not made again: another program may have come and gone meanwhile, and this process reads
    /// from what it kept of the file (HeldPages). 0 for a database this process does not hold.
    static int markLost(const QByteArray &database, quint64 hold, bool afterPause);

    /// The number of the hold through which this process holds the database that the engine
    /// names `database` alone, for markLost(); 0 when it holds none.
    static quint64 heldAloneAs(const QByteArray &database);

    /// Throws EngineError::Unreachable, from `source`, for the database that the engine names
    /// `database` (shown as `path`) once this process found its lock file gone or another's
    /// (markLost()), for a change (`changing`) or any other use: that nothing more is saved
    /// from this program and why, and to close the database and open it again.
    static void requireOwnMark(const char *database, const QString &path, const QString &source,
                               bool changing);

    /// Looks at the lock files this process holds alone, as a thread of its own does every
    /// few seconds while the process holds one: one there as made gets a new time of change,
    /// which tells those it keeps out when this program last ran (a sleeping computer's holds
    /// an old time); one gone or another's is no longer written through (markLost()); one whose
    /// share dropped (not mounted where it was, mounted anew, or not answering) is let go, and
    /// goes with what was to go before it once the share is back (removeMarksLeft()), without
    /// waiting for the database to be closed.
    static void keepMarks();

    /// The lock file of the database at `databasePath`: beside the file the path leads to
    /// (DatabaseLock::fileLedTo), so every path to the database finds the same one. The marks
    /// of the programs that share the database by its locks are named after it.
    static QString lockPath(const QString &databasePath);

    /// Why a program may only read the database at `databasePath`: as this process found when
    /// it opened the database, or, where it has not, because the database's share cannot carry
    /// the marks. Nothing where it may write as far as the marks go.
    static std::optional<DataError> writeRefusal(const QString &databasePath);

    /// The other programs that have the database at `databasePath` open, as their marks beside
    /// it tell, for a refusal that names them: each "Dana Whitfield (dana) has had it open on
    /// the computer \"ws-b\" since <date>" (on this computer: with its process). Programs of
    /// this process, marks that name nobody and those that gone programs of this computer left
    /// are not named. Empty when no mark names anybody (a way that takes none, such as a
    /// folder this account may not write).
    static QStringList otherHolders(const QString &databasePath);

    /// The programs of otherHolders() that run under this process's own account: the person's
    /// own other Tessivo, where a change he meets may have come from.
    static QStringList otherHoldersOfThisAccount(const QString &databasePath);

    /// The error for the database at `databasePath` that the engine read as damaged (`detail`)
    /// on a share that keeps copies of files, which may show it behind the server's file: it
    /// tells so instead of sending the person to repair a sound file. Nothing on other shares.
    static std::optional<DataError> shownStale(const QString &databasePath, const QString &detail);

private:
    /// The programs otherHolders() names, only those of this account with `thisAccountOnly`.
    static QStringList namedHolders(const QString &databasePath, bool thisAccountOnly);
    /// Takes the mark `lock`'s database at `databasePath` needs on `share`.
    void take(const QString &databasePath, const QString &lock, const FileShare &share);
    void release() noexcept;

    /// The database's lock file, as this process knows it while it has the database open, and
    /// the number of the hold this object has of it (HeldHere::serial).
    QString m_lockPath;
    quint64 m_serial = 0;
    bool m_alone = false;
    QString m_refusal;
};
