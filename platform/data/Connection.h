#pragma once

#include "platform/data/DatabaseLock.h"
#include "platform/data/FieldInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
class Recordset;
class StatementCache;

/// An open database file (one SQLite file, `.tdb`), held by std::shared_ptr:
/// recordsets keep their connection alive.
///
/// The file is opened with a rollback journal (never WAL, which fails on
/// network file systems), a busy timeout of 5 seconds (a write that still
/// finds the file locked fails with EngineError::Locked; within a
/// LockWait::Scope the statements share those 5 seconds) and a page cache of
/// up to 32 MB. While the connection
/// is open it holds the database's DatabaseLock (shared, or exclusive for
/// maintenance). A connection is used by one thread at a time.
///
/// Statements are prepared once per text and kept for reuse (StatementCache).
/// Values are bound, never formatted into SQL; bool binds as -1/0 and
/// QDate/QDateTime bind in the stored date form "YYYY-MM-DD HH:MM:SS".
/// Errors are thrown as DataError.
class Connection : public std::enable_shared_from_this<Connection>
{
public:
    static constexpr int busyTimeoutMs = 5000;
    static constexpr int pageCacheKiB = 32 * 1024;

    /// Opens an existing file (EngineError::FileNotFound when there is none).
    static std::shared_ptr<Connection>
    open(const QString &path, DatabaseLock::Mode lockMode = DatabaseLock::Mode::Shared);
    /// Opens an existing file that may be damaged, held exclusively, to read what can still be
    /// read from it: a file cut short is read as far as it goes instead of being refused. Its
    /// schema is then writable, so nothing may be written to the file through it.
    static std::shared_ptr<Connection> openForSalvage(const QString &path);
    /// Creates a new, empty file; refuses an existing path (EngineError::DatabaseExists)
    /// and leaves it untouched, and a share where it could only be read
    /// (WorkstationLock::writeRefusal). A file the folder cannot take fails as fileSystemError().
    /// The file gets the access the folder shares (SharedAccess::newFileMode): in a set-group-ID
    /// folder that its group may write, the group may write the database.
    static std::shared_ptr<Connection> create(const QString &path);
    /// True when a file is at `path`, or may be there behind a folder this account may not
    /// enter; false when nothing, or something else than a file, is there. A lookup that fails
    /// because the share or disk that holds the path dropped throws unreachableDatabase().
    static bool fileExists(const QString &path);
    /// The connection text of the database file at `path`: "Provider=Tessivo.SQLite;Data
    /// Source=" and the path, in double quotes (its own doubled) when it holds a ';' or a
    /// quote or begins or ends with a blank.
    static QString connectionString(const QString &path);
    /// The `Data Source` value of a connection text ("Provider=...;Data Source=<path>");
    /// no other key has any effect. A value in double or single quotes may hold ';' and its
    /// quote doubled. Throws EngineError::InvalidArgument when it is missing.
    static QString pathFromConnectionString(const QString &text);

    /// Closes `connection`, of which the caller holds the only reference, and returns the lock
    /// it held on its file: for maintenance that replaces the file while it keeps everyone
    /// else out. A network share (SMB) refuses to rename over a file that is open, the
    /// engine's own handle included.
    static DatabaseLock closeKeepingLock(std::shared_ptr<Connection> connection);

    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const QString &path() const { return m_path; }
    /// True when the file was opened for reading only, because this account may not write it
    /// (or its file system is read-only) or its folder (folderRefusesJournal()), or because its
    /// share cannot keep other programs off it (WorkstationLock::writeRefusal): every change is
    /// then refused with EngineError::ReadOnlyDatabase.
    bool readOnly() const;

    /// Runs one or more statements; returns the number of rows they inserted,
    /// updated or deleted. Parameters (`?`) are bound to a single statement.
    qint64 execute(const QString &sql, const QVariantList &params = {});
    /// The first column of the first row, or Empty when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    /// True when the SELECT returns at least one row.
    bool exists(const QString &sql, const QVariantList &params = {});
    /// Opens a recordset on a SELECT (see Recordset).
    std::shared_ptr<Recordset> openRecordset(const QString &sql, const QVariantList &params = {});
    /// The rowid of the last row inserted through this connection.
    qint64 lastInsertId() const;

    /// Table names in the order of creation, without the engine's own tables.
    QStringList tables() const;
    /// The names of the tables that the engine could read of the schema of a damaged file
    /// (openForSalvage(): a file cut short may have lost the rest of it), in no particular
    /// order, without the engine's own tables.
    QStringList readableTables() const;
    /// Whether a table exists (names without regard to letter case).
    bool hasTable(const QString &name) const;
    /// A table's fields in order (EngineError::TableNotFound when there is no such table).
    QList<FieldInfo> fields(const QString &table) const;

    /// Throws unreachableDatabase() when the file cannot be reached any more: its path no longer
    /// leads to a file (a share unmounted under it, the file moved or deleted), or opening its
    /// lock file or reading it fails for a share or disk that dropped; replacedDatabase() when
    /// it leads to another file than the one the connection has open.
    /// Opens no descriptor of the database file beside the engine's.
    void requireReachable();

    /// Lets go of the file's DatabaseLock and its marks now, once the file cannot be reached any
    /// more (requireReachable() refused it: its share dropped, the wait for it was stopped, its
    /// path leads elsewhere, or its lock file was taken): nothing of this connection reads or
    /// writes it again, so other programs need not wait until the connection closes. A lost file
    /// on a share lets go away from the program, as the connection's close does. Nothing once let
    /// go.
    void letGoOfFile();

    /// Why the file was lost with its share (SharedJournal::lostCause): an errno value, ECANCELED
    /// where the person stopped waiting for a share that did not answer; 0 while it was not.
    /// Asks nothing of the share.
    int lostCause() const;

    /// True while a transaction is open on this connection.
    bool inTransaction() const;

    /// Runs `check` before each statement that may change the file (execute), in the
    /// statement's transaction: a statement run outside any transaction gets one of its own
    /// (a write transaction, as for any change), so that no other connection commits between
    /// the check and the change. A check that throws refuses the statement, which then changes
    /// nothing, and a transaction it was to run in is rolled back by its owner as after any
    /// failure. Statements that begin or end a transaction or a savepoint, ATTACH and DETACH
    /// are not checked, and neither are reads. An empty function checks nothing. The session
    /// uses it to refuse every change for a user who was deleted.
    void setWriteCheck(std::function<void()> check);

    /// Where the file's contents stand as this connection sees them: a stamp differs from an
    /// earlier one when anything may have changed since. Other connections' commits show in
    /// `others` (the engine's data version, read without reading any table); this
    /// connection's own rows inserted, updated or deleted, and its rollbacks, in `own`.
    struct ChangeStamp
    {
        qint64 others = -1;
        qint64 own = -1;
        bool operator==(const ChangeStamp &) const = default;
    };
    ChangeStamp changeStamp();

    /// Calls `tick` after every `instructions` steps of the engine while a statement runs on
    /// this connection, for the progress of a long read; an empty function calls nothing.
    void setProgress(int instructions, std::function<void()> tick);

    /// Gives the memory of the pages in the page cache back to the system, the heap's free
    /// memory with it: for after a long read, such as a report's, that filled the cache with
    /// pages nothing else needs. The cache fills again as pages are read.
    void releaseMemory();

    // For the data layer's own classes.

    /// Transaction calls this when the outermost transaction commits (`committed`) and after
    /// each rollback of a transaction or savepoint. A rollback counts in changeStamp(); the
    /// recordsets that added rows in the transaction drop the rows it undid.
    void transactionEnded(bool committed);
    /// `recordset` added a row inside the open transaction: transactionEnded tells it how the
    /// transaction ends, until it calls `unwatchTransaction`.
    void watchTransaction(Recordset *recordset);
    void unwatchTransaction(Recordset *recordset);
    /// The SQLite handle, for the data layer's own classes.
    sqlite3 *handle() const { return m_db; }
    /// The connection's prepared statements, for the data layer's own classes.
    StatementCache &statements() const { return *m_statements; }

private:
    Connection(QString path, DatabaseLock lock, sqlite3 *db);
    /// The connection `open` opens, on the window's thread away from it (ShareWait): the file may
    /// lie on a share that does not answer. Throws unreachableDatabase() when the person stopped
    /// waiting for it.
    static std::shared_ptr<Connection> opened(const QString &path,
                                              std::function<std::shared_ptr<Connection>()> open);
    static std::shared_ptr<Connection> createFile(const QString &path);
    static std::shared_ptr<Connection> openFile(const QString &path, DatabaseLock lock,
                                                bool salvage = false);
    /// Throws EngineError::FileNotFound unless `path` names a file.
    static void requireFile(const QString &path);
    /// Lets go of m_lock: of a file `lost` with a share that may not answer, on a thread of its
    /// own.
    void letGoOfLock(bool lost);
    /// The table's name as stored, found without regard to letter case (empty when missing).
    QString storedTableName(const QString &name) const;

    QString m_path;
    DatabaseLock m_lock;
    sqlite3 *m_db;
    std::unique_ptr<StatementCache> m_statements;
    qint64 m_rollbacks = 0;
    std::vector<Recordset *> m_transactionWatchers;
    std::function<void()> m_writeCheck;
    std::function<void()> m_progress;
};
