#include "platform/data/Statement.h"

#include "platform/data/DataError.h"
#include "platform/data/SharedJournal.h"
#include "platform/data/Value.h"
#include "platform/data/WorkstationLock.h"
#include "platform/files/FileError.h"
#include "platform/files/ShareWait.h"
#include "platform/runtime/Runtime.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString source = QStringLiteral("Engine");

/// The field named by a constraint "<Field>_nonempty" / "<Field>_length".
QString constraintField(const QString &message, const QString &suffix)
{
    const QRegularExpression re(QStringLiteral(R"(([A-Za-z0-9_]+)%1\b)").arg(suffix));
    const auto m = re.match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}
/// A full disk, a missing permission or a read-only file system.
bool isFileSystemCause(int osError)
{
    return osError == ENOSPC || osError == EDQUOT || osError == EACCES || osError == EPERM ||
           osError == EROFS;
}

/// Why the operating system refused the file the engine failed on (an errno value). A file it
/// could not open or create is told by the engine's last attempt, which is often a retry to
/// read a file that is not there: a folder that cannot be written then says why.
int systemCause(sqlite3 *db, int rc, const QString &text)
{
    const int reported = sqlite3_system_errno(db);
    if ((rc & 0xff) != SQLITE_CANTOPEN || (reported != ENOENT && reported != 0))
        return reported;
    static const QLatin1String named("unable to open database: ");
    const QString file = text.startsWith(named)
                             ? text.mid(named.size())
                             : QString::fromUtf8(sqlite3_db_filename(db, "main"));
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    return ::access(folder.constData(), W_OK) == 0 ? reported : errno;
}

/// Empties the engine's cache of `db` after a change that failed with `rc`, once it was undone.
void forgetPagesAfterFailedWrite(sqlite3 *db, int rc)
{
    // A share may take writes without waiting for its server (sshfs does), and tell only at the
    // sync that the server refused them: the journal the engine undoes its change from then
    // holds less than it wrote, and the pages it changed stay in its cache as if saved. Read
    // from the file again, they are what the file holds.
    if ((rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_IOERR)
        sqlite3_db_release_memory(db);
}

} // namespace

void Statement::fail(sqlite3 *db, int rc, const QString &where, bool reading,
                     const QString &database)
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    const int extended = sqlite3_extended_errcode(db);
    const QString src = where.isEmpty() ? source : where;
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: {
        // A read waits only while another session writes its changes into the file, and so
        // does a write that waited its time: the other session's save is what holds it up.
        const QString engineName = QString::fromUtf8(sqlite3_db_filename(db, "main"));
        const QString file = QDir::toNativeSeparators(engineName.isEmpty() ? database : engineName);
        throw DataError(
            EngineError::Locked, src,
            QStringLiteral("Couldn't %1 the database \"%2\": another user is saving "
                           "changes to it just now. Try again in a moment.")
                .arg(reading ? QStringLiteral("read") : QStringLiteral("update"), file));
    }
    case SQLITE_CONSTRAINT:
        switch (extended) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_ROWID:
            throw DataError(
                EngineError::DuplicateKey, src,
                QStringLiteral("The changes were not made because they would create "
                               "duplicate values in a unique index or primary key (%1).")
                    .arg(text));
        case SQLITE_CONSTRAINT_NOTNULL:
            throw DataError(EngineError::NullInRequiredField, src,
                            QStringLiteral("The field '%1' cannot contain a Null value.")
                                .arg(text.section(QLatin1Char(':'), 1).trimmed()));
        case SQLITE_CONSTRAINT_CHECK:
            if (const QString f = constraintField(text, QStringLiteral("_nonempty")); !f.isEmpty())
                throw DataError(
                    EngineError::ZeroLengthText, src,
                    QStringLiteral("Field '%1' cannot be a zero-length string.").arg(f));
            if (const QString f = constraintField(text, QStringLiteral("_length")); !f.isEmpty())
                throw DataError(
                    EngineError::FieldTooSmall, src,
                    QStringLiteral("The text for the field '%1' is longer than it holds.").arg(f));
            break;
        }
        break;
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_PERM: {
        // A file the operating system refused: the cause decides the number, and the error
        // names the database it happened to.
        const QString engineName = QString::fromUtf8(sqlite3_db_filename(db, "main"));
        const QString file = engineName.isEmpty() ? database : engineName;
        // A lock file found gone or another's refused the change, whatever the engine says.
        WorkstationLock::requireOwnMark(sqlite3_db_filename(db, "main"), file, src, !reading);
        // A file lost with its share is told so at once: nothing more is asked of the share,
        // which may not answer.
        if (const int lost = SharedJournal::lostCause(db))
            throw lostFileError(db, file, lost, src, !reading);
        // Whatever the engine met reading or locking a file found put back, that is the cause.
        if (SharedJournal::filePutBack(db))
            requireFileInPlace(db, src, !reading);
        // An interrupted change must be undone before anyone reads the file, and only an
        // account that may write it can undo it.
        if (extended == SQLITE_READONLY_ROLLBACK)
            throw SharedJournal::undoWaitsForWriter(file, src);
        // The engine opens a file that this account may not write for reading only, and
        // refuses every change to it.
        if ((rc & 0xff) == SQLITE_READONLY && sqlite3_db_readonly(db, "main") == 1) {
            if (::access(QFile::encodeName(file).constData(), W_OK) != 0 && errno == EROFS)
                throw fileSystemError(EROFS, src, QStringLiteral("Cannot write"), file);
            throw readOnlyDatabase(file, src);
        }
        if (std::optional<DataError> blocked = SharedJournal::blockedByJournal(file, src))
            throw *blocked;
        // A write for want of room says how much was free and how much it needed.
        if ((rc & 0xff) == SQLITE_FULL)
            if (const std::optional<Room> room = SharedJournal::takeRoomShort(file))
                throw roomShortError(file, *room, src);
        const int cause = (rc & 0xff) == SQLITE_FULL ? ENOSPC : systemCause(db, rc, text);
        if (isFileSystemCause(cause)) {
            throw fileSystemError(cause, src,
                                  (rc & 0xff) == SQLITE_CANTOPEN ? QStringLiteral("Cannot open")
                                                                 : QStringLiteral("Cannot write"),
                                  file, text);
        }
        // Any other input or output the engine could not do (its "disk I/O error" and "unable
        // to open database file"), and a file whose name no longer leads to it (which the engine
        // reports as read-only), is a share that dropped or a file moved away.
        if (extended == SQLITE_READONLY_DBMOVED)
            requireFileInPlace(db, src, !reading);
        if (extended == SQLITE_READONLY_DBMOVED || (rc & 0xff) == SQLITE_IOERR ||
            (rc & 0xff) == SQLITE_CANTOPEN || isUnreachableCause(cause))
            throw unreachableDatabase(file, extended == SQLITE_READONLY_DBMOVED ? 0 : cause, src,
                                      !reading);
        break;
    }
    case SQLITE_CORRUPT: {
        // The engine reports a read of the file that failed with an input/output error as a
        // damaged file, and keeps the cause only with the file: a share that dropped gives it
        // as often as a failing disk.
        int cause = 0;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &cause) == SQLITE_OK &&
            isUnreachableCause(cause))
            throw unreachableDatabase(QString::fromUtf8(sqlite3_db_filename(db, "main")), cause,
                                      src, !reading);
        if (std::optional<DataError> stale = WorkstationLock::shownStale(
                QString::fromUtf8(sqlite3_db_filename(db, "main")), text))
            throw DataError(stale->number(), src, stale->description());
        throw DataError(EngineError::Damaged, src,
                        QStringLiteral("The database \"%1\" is damaged or cut short (%2). It was "
                                       "left unchanged. To save what can still be read, close the "
                                       "database and choose File > Database Maintenance > Repair "
                                       "Database.")
                            .arg(QString::fromUtf8(sqlite3_db_filename(db, "main")), text));
    }
    case SQLITE_NOTADB:
        throw DataError(EngineError::EngineFailure, src,
                        QStringLiteral("Cannot read \"%1\": the file is not a database.")
                            .arg(QString::fromUtf8(sqlite3_db_filename(db, "main"))));
    case SQLITE_ERROR:
        if (text.startsWith(QLatin1String("no such table"))) {
            throw DataError(EngineError::TableNotFound, src,
                            QStringLiteral("The engine cannot find the input table or query "
                                           "'%1'.")
                                .arg(text.section(QLatin1Char(':'), 1).trimmed()));
        }
        break;
    }
    throw DataError(EngineError::EngineFailure, src, text);
}

Statement::Statement(sqlite3 *db, const QByteArray &sql, qsizetype offset)
    : m_db(db), m_sql(sql), m_offset(offset)
{
    requireNotWaiting();
    const char *start = sql.constData() + offset;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, start, int(sql.size() - offset), &m_stmt, &tail);
    if (rc != SQLITE_OK)
        fail(db, rc, {}, true); // preparing reads the schema, and changes nothing
    m_nextOffset = tail ? tail - sql.constData() : sql.size();
}

bool Statement::isWholeText() const
{
    return m_offset == 0 && QByteArrayView(m_sql).sliced(m_nextOffset).trimmed().isEmpty();
}

bool Statement::changesFile() const
{
    if (sqlite3_stmt_readonly(m_stmt) != 0)
        return false;
    // The engine counts BEGIN IMMEDIATE and BEGIN EXCLUSIVE as writes: they take the write
    // lock, yet change nothing.
    const QByteArray text = QByteArray(sqlite3_sql(m_stmt)).trimmed();
    return qstrnicmp(text.constData(), "BEGIN", 5) != 0;
}

bool Statement::onlyReads() const
{
    // Inside a transaction that holds the write lock, a lock met is one of the write.
    return sqlite3_stmt_readonly(m_stmt) != 0 &&
           sqlite3_txn_state(m_db, nullptr) != SQLITE_TXN_WRITE;
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bind(const QVariantList &params)
{
    const int count = sqlite3_bind_parameter_count(m_stmt);
    if (count != params.size()) {
        throw DataError(EngineError::InvalidArgument, source,
                        QStringLiteral("The statement takes %1 parameters but %2 were given.")
                            .arg(count)
                            .arg(params.size()));
    }
    for (int i = 0; i < count; ++i)
        bind(i + 1, params.at(i));
}

void Statement::bindInt64(int index, qint64 value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case QMetaType::Bool:
        rc = sqlite3_bind_int64(m_stmt, index, value.toBool() ? -1 : 0);
        break;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw DataError(EngineError::Overflow, source, QStringLiteral("Overflow"));
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case QMetaType::QString: {
        const QString text = value.toString();
        rc = sqlite3_bind_text16(m_stmt, index, text.utf16(), int(text.size() * sizeof(QChar)),
                                 SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()),
                               SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime date =
            value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        if (!date.isValid()) {
            throw DataError(EngineError::TypeMismatch, source,
                            QStringLiteral("Type mismatch: an invalid date cannot be stored."));
        }
        const QByteArray text = rt::toStoredDate(date).toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        throw DataError(EngineError::TypeMismatch, source,
                        QStringLiteral("Type mismatch: a value of type %1 cannot be stored.")
                            .arg(QString::fromLatin1(value.typeName())));
    }
    if (rc != SQLITE_OK)
        fail(m_db, rc, {});
}

void Statement::requireNotWaiting()
{
    // The engine is in the middle of a statement on this thread while it waits for a share: a
    // statement run inside it (by a timer, say) would break that one.
    if (ShareWait::waiting())
        throw DataError(EngineError::Locked, source,
                        QStringLiteral("Tessivo is still waiting for the share that holds the "
                                       "database to answer. Try again once it has."));
}

DataError Statement::lostFileError(sqlite3 *db, const QString &file, int cause,
                                   const QString &source, bool changing)
{
    if (SharedJournal::mountedAgain(db))
        return remountedDatabase(file, source, changing);
    return unreachableDatabase(file, cause, source, changing);
}

void Statement::requireFileInPlace(sqlite3 *db, const QString &source, bool changing,
                                   const QString &path)
{
    // The engine compares the file its descriptor holds with what the path leads to now. A share
    // that keeps what its paths led to for a moment (FUSE keeps them about a second) may show a
    // file just replaced through another mount under its old number: a path still found moved
    // after that time has moved.
    const auto fileName = [&] {
        return path.isEmpty() ? QString::fromUtf8(sqlite3_db_filename(db, "main")) : path;
    };
    if (SharedJournal::filePutBack(db))
        throw replacedDatabase(fileName(), source, changing);
    WorkstationLock::requireOwnMark(sqlite3_db_filename(db, "main"), fileName(), source, changing);
    const auto moved = [db] {
        int found = 0;
        return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &found) == SQLITE_OK &&
               found != 0;
    };
    if (!moved())
        return;
    for (int look = 0; look < 15; ++look) {
        QThread::msleep(100);
        if (!moved())
            return;
    }
    const QString file = fileName();
    // A path that leads nowhere is what the text says already: the file moved or deleted.
    const std::optional<int> found = ShareWait::run<int>(file, [file] {
        struct stat status = {};
        return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? 0 : errno;
    });
    if (!found)
        throw unreachableDatabase(file, ECANCELED, source, changing);
    if (*found != 0)
        throw unreachableDatabase(file, *found == ENOENT ? 0 : *found, source, changing);
    // The path leads to a file on another mount than the one the file was opened through.
    if (SharedJournal::mountedAgain(db))
        throw remountedDatabase(file, source, changing);
    throw replacedDatabase(file, source, changing);
}

bool Statement::step()
{
    if (!m_stmt)
        return false;
    requireNotWaiting();
    if (sqlite3_get_autocommit(m_db) != 0 && sqlite3_stmt_busy(m_stmt) == 0)
        requireFileInPlace(m_db, source, sqlite3_stmt_readonly(m_stmt) == 0);
    // Asked before the step: a commit that fails has rolled its change back after it.
    const bool reading = onlyReads();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt); // leaves no lock behind; the error stays readable
    if (!reading && sqlite3_get_autocommit(m_db) != 0)
        forgetPagesAfterFailedWrite(m_db, rc);
    fail(m_db, rc, {}, reading);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QVariant Statement::column(int index) const
{
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(m_stmt, index);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return int(v);
        return v;
    }
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, index);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index)),
                                 sqlite3_column_bytes(m_stmt, index));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, index)),
                          sqlite3_column_bytes(m_stmt, index));
    default:
        return nullValue();
    }
}
