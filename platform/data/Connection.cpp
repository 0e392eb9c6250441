#include "platform/data/Connection.h"

#include "platform/data/CaseFolding.h"
#include "platform/data/DataError.h"
#include "platform/data/HeldPages.h"
#include "platform/data/LockWait.h"
#include "platform/data/Recordset.h"
#include "platform/data/SharedJournal.h"
#include "platform/data/Statement.h"
#include "platform/data/StatementCache.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"
#include "platform/files/FileError.h"
#include "platform/files/ShareWait.h"
#include "platform/files/SharedAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString source = QStringLiteral("Connection");

/// The refusal of the database at `path` that this account may not read, or that lies in a
/// folder it may not enter: it names the file and the remedy.
DataError mayNotRead(const QString &path)
{
    return DataError(EngineError::PermissionDenied, source,
                     QStringLiteral("Cannot open \"%1\": you may not read this file. Ask the "
                                    "administrator to give your account read access to the file "
                                    "and its folder, then open it again.")
                         .arg(path));
}

/// Removes a journal beside the database of `connection`, which may write it, that holds no
/// change to undo: readers who may not read the journal would take it for one.
void clearLeftJournal(Connection &connection)
{
    // The engine's name of the journal: the file layer knows by it that none is there, when this
    // process holds the database alone (the folder's listing or the engine's last look).
    const QByteArray journal =
        QByteArray(sqlite3_db_filename(connection.handle(), "main")) + "-journal";
    if (HeldFiles::journalThere(journal) == false || ::access(journal.constData(), F_OK) != 0)
        return;
    // While this connection holds the write lock no other session's change is under way, and
    // the engine, taking the lock, has undone any change a journal held: a journal still there
    // holds nothing to undo (a change cut off before its journal's first sync leaves the
    // journal's header zeroed).
    try {
        Transaction transaction(connection);
        // One this account may not remove (a folder it may not write) stays as it was: such
        // an account cannot write the database either, and the next one who may removes it.
        ::unlink(journal.constData());
        transaction.commit();
    } catch (const DataError &e) {
        // Another session writing just now replaces the journal with its own, and removes it.
        if (e.number() != EngineError::Locked)
            throw;
    }
}

/// Opens the engine's handle `db` of the file at `path` with `flags`, through the shared file
/// layer, so that no journal shuts another account out. A file the path no longer leads to as
/// soon as it is open is opened again: a share that keeps what its paths led to for a moment
/// (FUSE, about a second) gives the file just put in place through another mount the number
/// of the one before, which the engine would keep for the session and take for a file replaced.
int openHandle(const QByteArray &path, int flags, sqlite3 **db)
{
    for (int attempt = 1;; ++attempt) {
        const int rc = sqlite3_open_v2(path.constData(), db, flags, SharedJournal::fileLayer());
        int moved = 0;
        if (rc != SQLITE_OK || attempt == 20 ||
            sqlite3_file_control(*db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK ||
            moved == 0)
            return rc;
        sqlite3_close_v2(*db);
        *db = nullptr;
        QThread::msleep(100);
    }
}

} // namespace

Connection::Connection(QString path, DatabaseLock lock, sqlite3 *db)
    : m_path(std::move(path)), m_lock(std::move(lock)), m_db(db),
      m_statements(std::make_unique<StatementCache>(db))
{
}

Connection::~Connection()
{
    m_statements.reset(); // finalizes the kept statements while the handle is open
    // A file whose share no longer answers closes on a thread of its own (SharedJournal), and so
    // does its lock, without the program waiting for it.
    const bool lost = SharedJournal::lostCause(m_db) != 0;
    sqlite3_close_v2(m_db);
    if (lost)
        letGoOfLock(true);
}

void Connection::letGoOfFile()
{
    letGoOfLock(SharedJournal::lostCause(m_db) != 0);
}

void Connection::letGoOfLock(bool lost)
{
    // A lock file found taken was read on a share that answers: the lock goes at once, so that
    // the database opened again right after is held anew rather than through the lost hold.
    if (lost && !m_lock.workstation().taken()) {
        ShareWait::leave(
            [lock = std::make_shared<DatabaseLock>(std::move(m_lock))]() mutable { lock.reset(); });
    } else {
        const DatabaseLock gone = std::move(m_lock); // lets go as it goes out of scope
    }
}

DatabaseLock Connection::closeKeepingLock(std::shared_ptr<Connection> connection)
{
    Q_ASSERT(connection.use_count() == 1);
    DatabaseLock lock = std::move(connection->m_lock);
    connection.reset();
    return lock;
}

std::shared_ptr<Connection> Connection::openFile(const QString &path, DatabaseLock lock,
                                                 bool salvage)
{
    sqlite3 *db = nullptr;
    // Where the marks that keep other programs off cannot be kept, or the folder takes no
    // journal, the file is only read: the session says so at once instead of failing at its
    // first save.
    const bool readOnly = lock.workstation().writeRefusal() || folderRefusesJournal(path);
    const int access = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    const int rc = openHandle(QFile::encodeName(path), access | SQLITE_OPEN_NOMUTEX, &db);
    // The handle is owned from here on, also when opening failed.
    std::shared_ptr<Connection> connection(new Connection(path, std::move(lock), db));
    if (rc != SQLITE_OK)
        Statement::fail(db, rc, source, true, path);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, LockWait::busyHandler, nullptr);
    if (const int installed = CaseFolding::install(db); installed != SQLITE_OK)
        Statement::fail(db, installed, source);
    // The engine refuses a file shorter than its header says, unless its schema is writable.
    if (salvage)
        connection->execute(QStringLiteral("PRAGMA writable_schema = ON"));
    // Reading the journal mode also proves that the file is a database.
    connection->execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
    // Recordsets look rows up by rowid in their sort order, which visits the
    // table's pages at random: a page cache that holds a large register keeps
    // those lookups in memory. It stays valid between transactions while no
    // other session writes.
    connection->execute(QStringLiteral("PRAGMA cache_size = -%1").arg(pageCacheKiB));
    if (!salvage && !connection->readOnly())
        clearLeftJournal(*connection);
    return connection;
}

bool Connection::fileExists(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return S_ISREG(status.st_mode);
    const int cause = errno;
    if (isUnreachableCause(cause))
        throw unreachableDatabase(path, cause, source);
    // A file in a folder this account may not enter is there all the same.
    return cause == EACCES;
}

void Connection::requireFile(const QString &path)
{
    if (!fileExists(path)) {
        throw DataError(EngineError::FileNotFound, source,
                        QStringLiteral("Could not find file '%1'. Check its name and folder, or "
                                       "choose it again.")
                            .arg(path));
    }
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
        throw mayNotRead(path);
}

std::shared_ptr<Connection> Connection::opened(const QString &path,
                                               std::function<std::shared_ptr<Connection>()> open)
{
    std::optional<std::shared_ptr<Connection>> connection =
        ShareWait::run<std::shared_ptr<Connection>>(path, std::move(open));
    if (!connection)
        throw unreachableDatabase(path, ECANCELED, source);
    return std::move(*connection);
}

std::shared_ptr<Connection> Connection::open(const QString &path, DatabaseLock::Mode lockMode)
{
    return opened(path, [path, lockMode] {
        requireFile(path);
        return openFile(path, DatabaseLock(path, lockMode));
    });
}

std::shared_ptr<Connection> Connection::openForSalvage(const QString &path)
{
    return opened(path, [path] {
        requireFile(path);
        return openFile(path, DatabaseLock(path, DatabaseLock::Mode::Exclusive), true);
    });
}

std::shared_ptr<Connection> Connection::create(const QString &path)
{
    return opened(path, [path] { return createFile(path); });
}

std::shared_ptr<Connection> Connection::createFile(const QString &path)
{
    // A share where a database can only be read would keep an empty file.
    if (std::optional<DataError> refusal = WorkstationLock::writeRefusal(path))
        throw *refusal;
    // O_EXCL creates the file atomically, so an existing path is never touched.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST)
        throw DataError(EngineError::DatabaseExists, source,
                        QStringLiteral("Database '%1' already exists.").arg(path));
    if (fd < 0)
        throw fileSystemError(errno, source, QStringLiteral("Cannot create"), path);
    // The users the folder is shared with may use the new database whatever the creator's
    // umask; its journals get the same access (SharedJournal).
    const int shareError = SharedAccess::shareAsFolder(fd, QFileInfo(path).absolutePath());
    ::close(fd);
    if (shareError != 0) {
        QFile::remove(path);
        throw fileSystemError(shareError, source, QStringLiteral("Cannot create"), path);
    }
    return openFile(path, DatabaseLock(path, DatabaseLock::Mode::Shared));
}

QString Connection::connectionString(const QString &path)
{
    QString value = path;
    const bool needsQuotes = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"')) ||
                             value.startsWith(QLatin1Char('\'')) || value != value.trimmed();
    if (needsQuotes)
        value = QLatin1Char('"') + value.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                QLatin1Char('"');
    return QStringLiteral("Provider=Tessivo.SQLite;Data Source=") + value;
}

QString Connection::pathFromConnectionString(const QString &text)
{
    // Pairs "key=value" separated by ';'. A value in double or single quotes may hold ';'
    // and its own quote character doubled.
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), at);
        if (eq < 0)
            break;
        const QString key = text.mid(at, eq - at).trimmed();
        qsizetype pos = eq + 1;
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
        QString value;
        if (pos < text.size() &&
            (text.at(pos) == QLatin1Char('"') || text.at(pos) == QLatin1Char('\''))) {
            const QChar quote = text.at(pos++);
            while (pos < text.size()) {
                if (text.at(pos) == quote) {
                    if (pos + 1 < text.size() && text.at(pos + 1) == quote) {
                        value += quote;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                value += text.at(pos++);
            }
            const qsizetype end = text.indexOf(QLatin1Char(';'), pos);
            at = end < 0 ? text.size() : end + 1;
        } else {
            const qsizetype end = text.indexOf(QLatin1Char(';'), pos);
            value = text.mid(pos, end < 0 ? -1 : end - pos).trimmed();
            at = end < 0 ? text.size() : end + 1;
        }
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            return value;
    }
    throw DataError(EngineError::InvalidArgument, source,
                    QStringLiteral("The connection text names no Data Source."));
}

qint64 Connection::execute(const QString &sql, const QVariantList &params)
{
    const QByteArray utf8 = sql.toUtf8();
    const qint64 before = sqlite3_total_changes64(m_db);
    bool bound = false;
    const auto run = [&](Statement &statement) {
        if (!statement.isValid())
            return;
        // A change made outside any transaction gets one of its own around the check, so
        // that what the check read still holds when the change is stored.
        std::optional<Transaction> checked;
        if (m_writeCheck && statement.changesFile()) {
            if (!inTransaction())
                checked.emplace(*this);
            m_writeCheck();
        }
        if (!params.isEmpty()) {
            if (bound) {
                throw DataError(EngineError::InvalidArgument, source,
                                QStringLiteral("Parameters can be bound to one statement only."));
            }
            statement.bind(params);
            bound = true;
        }
        while (statement.step()) {
        }
        if (checked)
            checked->commit();
    };
    const CachedStatement first(*m_statements, utf8);
    run(*first);
    // The statements that follow are prepared only once those before them
    // ran, as they may use what those made.
    for (qsizetype offset = first->nextOffset(); offset < utf8.size();) {
        Statement statement(m_db, utf8, offset);
        offset = statement.nextOffset();
        run(statement);
    }
    return sqlite3_total_changes64(m_db) - before;
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    const CachedStatement statement(*m_statements, sql.toUtf8());
    statement->bind(params);
    return statement->step() && statement->columnCount() > 0 ? statement->column(0) : QVariant();
}

bool Connection::exists(const QString &sql, const QVariantList &params)
{
    const CachedStatement statement(*m_statements, sql.toUtf8());
    statement->bind(params);
    return statement->step();
}

std::shared_ptr<Recordset> Connection::openRecordset(const QString &sql, const QVariantList &params)
{
    return Recordset::open(shared_from_this(), sql, params);
}

void Connection::setProgress(int instructions, std::function<void()> tick)
{
    m_progress = std::move(tick);
    if (!m_progress) {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        return;
    }
    sqlite3_progress_handler(
        m_db, instructions,
        [](void *connection) {
            static_cast<Connection *>(connection)->m_progress();
            return 0;
        },
        this);
}

bool Connection::readOnly() const
{
    return sqlite3_db_readonly(m_db, "main") == 1;
}

qint64 Connection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

namespace {

/// The first column of every row of `sql`.
QStringList names(sqlite3 *db, const QString &sql)
{
    Statement statement(db, sql);
    QStringList names;
    while (statement.step())
        names << statement.column(0).toString();
    return names;
}

} // namespace

QStringList Connection::tables() const
{
    return names(m_db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
}

QStringList Connection::readableTables() const
{
    // The engine lists the tables of the schema it read, which with a writable schema it keeps
    // as far as it could read it.
    return names(m_db, QStringLiteral("SELECT name FROM pragma_table_list WHERE schema = 'main' "
                                      "AND type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                                      "ESCAPE '\\'"));
}

QString Connection::storedTableName(const QString &name) const
{
    const CachedStatement statement(*m_statements,
                                    "SELECT name FROM sqlite_master WHERE type = 'table' "
                                    "AND name = ? COLLATE NOCASE");
    statement->bind({name});
    return statement->step() ? statement->column(0).toString() : QString();
}

bool Connection::hasTable(const QString &name) const
{
    return !storedTableName(name).isEmpty();
}

QList<FieldInfo> Connection::fields(const QString &table) const
{
    const QString stored = storedTableName(table);
    if (stored.isEmpty()) {
        throw DataError(
            EngineError::TableNotFound, source,
            QStringLiteral("The engine cannot find the input table or query '%1'.").arg(table));
    }
    const CachedStatement statement(*m_statements, "SELECT name, type FROM pragma_table_info(?)");
    statement->bind({stored});
    const QByteArray tableName = stored.toUtf8();
    QList<FieldInfo> result;
    while (statement->step()) {
        const QString name = statement->column(0).toString();
        int autoIncrement = 0;
        const int rc = sqlite3_table_column_metadata(m_db, "main", tableName.constData(),
                                                     name.toUtf8().constData(), nullptr, nullptr,
                                                     nullptr, nullptr, &autoIncrement);
        if (rc != SQLITE_OK)
            Statement::fail(m_db, rc, source);
        result << FieldInfo::fromDeclaredType(name, statement->column(1).toString(),
                                              autoIncrement != 0);
    }
    return result;
}

void Connection::setWriteCheck(std::function<void()> check)
{
    m_writeCheck = std::move(check);
}

void Connection::requireReachable()
{
    // A file lost with its share is not asked again.
    if (const int cause = SharedJournal::lostCause(m_db))
        throw Statement::lostFileError(m_db, m_path, cause, source, false);
    Statement::requireFileInPlace(m_db, source, false, m_path);
    // A share's caches may still answer for the file a while after its server went: opening a
    // file reaches the server. The lock file, not the database: closing a descriptor of the
    // database would drop the engine's locks on it.
    const std::optional<int> refused = ShareWait::run<int>(m_path, [path = m_path] {
        const QByteArray lockFile = QFile::encodeName(DatabaseLock::lockPath(path));
        const int lock = ::open(lockFile.constData(), O_RDONLY | O_CLOEXEC);
        if (lock < 0)
            return errno;
        ::close(lock);
        return 0;
    });
    if (!refused)
        throw unreachableDatabase(m_path, ECANCELED, source);
    if (isUnreachableCause(*refused))
        throw unreachableDatabase(m_path, *refused, source);
    // Every read checks the change counter in the file's header first.
    scalar(QStringLiteral("PRAGMA schema_version"));
}

int Connection::lostCause() const
{
    return SharedJournal::lostCause(m_db);
}

bool Connection::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

Connection::ChangeStamp Connection::changeStamp()
{
    // data_version moves only with other connections' commits, so the own changes are counted
    // apart; a rollback undoes own changes without adding to the engine's count of them.
    return {scalar(QStringLiteral("PRAGMA data_version")).toLongLong(),
            sqlite3_total_changes64(m_db) + m_rollbacks};
}

void Connection::releaseMemory()
{
    sqlite3_db_release_memory(m_db);
    // Freed pages stay with the heap unless it is told to give them back.
    malloc_trim(0);
}

void Connection::transactionEnded(bool committed)
{
    if (!committed)
        ++m_rollbacks;
    QList<QPointer<Recordset>> watchers;
    for (Recordset *recordset : m_transactionWatchers)
        watchers.append(recordset);
    if (!inTransaction())
        m_transactionWatchers.clear();
    for (const QPointer<Recordset> &recordset : watchers) {
        if (recordset) // an observer of an earlier one may have released it
            recordset->transactionEnded(committed);
    }
}

void Connection::watchTransaction(Recordset *recordset)
{
    if (std::find(m_transactionWatchers.begin(), m_transactionWatchers.end(), recordset) ==
        m_transactionWatchers.end())
        m_transactionWatchers.push_back(recordset);
}

void Connection::unwatchTransaction(Recordset *recordset)
{
    std::erase(m_transactionWatchers, recordset);
}
