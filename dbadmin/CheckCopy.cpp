#include "dbadmin/CheckCopy.h"

#include "dbadmin/CountedReads.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Statement.h"
#include "platform/data/Transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtDebug>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString source = QStringLiteral("QuickCheck");

/// Pages copied in one step: a quarter of a megabyte, so that a stop is heard within a step even
/// over a slow share.
constexpr int pagesAStep = 64;
/// The findings of the check told, as the program lists them.
constexpr int linesTold = 20;

/// True when the failure `rc` of a copy's step is the copy's: the database itself is only read.
bool failedWritingCopy(int rc)
{
    return rc == SQLITE_CANTOPEN || rc == SQLITE_IOERR_WRITE || rc == SQLITE_IOERR_FSYNC ||
           rc == SQLITE_IOERR_TRUNCATE || rc == SQLITE_IOERR_DIR_FSYNC;
}

} // namespace

CheckCopy::CheckCopy(const QString &database, const QTemporaryDir &folder)
    : m_database(database), m_path(folder.filePath(QStringLiteral("check.tdb")))
{
    if (!folder.isValid()) {
        throw DataError(
            EngineError::PathFileAccess, source,
            QStringLiteral("Cannot check \"%1\": no folder for its copy can be made in "
                           "the temporary folder \"%2\" (%3). Set TMPDIR to a folder "
                           "your account may write, then open the database again.")
                .arg(database, QDir::toNativeSeparators(QDir::tempPath()), folder.errorString()));
    }
    if (QStorageInfo(folder.path()).bytesAvailable() < QFileInfo(database).size())
        refuseNoRoom();
    m_folderLock =
        ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderLock >= 0)
        ::flock(m_folderLock, LOCK_EX | LOCK_NB);
    // The company's data, for this account alone; the engine takes the empty file as an empty
    // database.
    const int made = ::open(QFile::encodeName(m_path).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made >= 0)
        ::close(made);
    const int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   CountedReads::fileLayer());
    auto closed = qScopeGuard([this] { sqlite3_close_v2(m_db); });
    if (rc != SQLITE_OK)
        Statement::fail(m_db, rc, source, false, m_path);
    // The copy is thrown away: nothing of it need survive a crash.
    const int settled = sqlite3_exec(m_db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF",
                                     nullptr, nullptr, nullptr);
    if (settled != SQLITE_OK)
        Statement::fail(m_db, settled, source);
    closed.dismiss();
}

CheckCopy::~CheckCopy()
{
    sqlite3_close_v2(m_db);
    if (m_folderLock >= 0)
        ::close(m_folderLock);
}

void CheckCopy::clearLeftBehind()
{
    constexpr qint64 makingTime = 60; // seconds, far beyond a folder waiting for its lock
    const QDir temporary(QDir::tempPath());
    const QString pattern =
        QString::fromLatin1(folderPattern).replace(QStringLiteral("X"), QString()) +
        QLatin1Char('*');
    for (const QFileInfo &folder :
         temporary.entryInfoList({pattern}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (folder.isSymLink() || folder.ownerId() != ::geteuid() ||
            folder.lastModified().secsTo(QDateTime::currentDateTime()) < makingTime)
            continue;
        const int lock = ::open(QFile::encodeName(folder.filePath()).constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (lock < 0)
            continue;
        // Held by the check that runs there; let go as its program ended.
        const bool gone = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        if (gone && !QDir(folder.filePath()).removeRecursively())
            qWarning().noquote() << "Cannot remove the check's copy left in" << folder.filePath();
        ::close(lock);
    }
}

void CheckCopy::refuseNoRoom() const
{
    throw DataError(EngineError::DiskFull, source,
                    QStringLiteral("Cannot check \"%1\": the temporary folder \"%2\" has no room "
                                   "for the copy of it (%3 MB) that the check reads. Make room "
                                   "there, or set TMPDIR to a folder with room, then open the "
                                   "database again.")
                        .arg(m_database, QDir::toNativeSeparators(QDir::tempPath()))
                        .arg((QFileInfo(m_database).size() + (1 << 20) - 1) >> 20));
}

std::optional<qint64> CheckCopy::take(const Progress &told)
{
    const std::shared_ptr<Connection> db = Connection::open(m_database);
    // The shared lock taken by the first read is held until the copy is whole: the engine's
    // copy would otherwise start again whenever another program saved between two steps.
    const ReadTransaction oneState(*db);
    m_pages = db->scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    sqlite3_backup *backup = sqlite3_backup_init(m_db, "main", db->handle(), "main");
    if (!backup)
        Statement::fail(m_db, sqlite3_errcode(m_db), source);
    int rc = SQLITE_OK;
    bool stopped = false;
    while (rc == SQLITE_OK && !stopped) {
        rc = sqlite3_backup_step(backup, pagesAStep);
        stopped =
            !told(sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup), m_pages);
    }
    sqlite3_backup_finish(backup);
    if (stopped)
        return std::nullopt;
    if ((rc & 0xff) == SQLITE_FULL)
        refuseNoRoom();
    if (failedWritingCopy(rc))
        Statement::fail(m_db, rc, source);
    if (rc != SQLITE_DONE)
        Statement::fail(db->handle(), rc, source, true);
    // The check reads every page from the copy's file, so that each tells its progress.
    sqlite3_db_release_memory(m_db);
    return m_pages;
}

std::optional<QStringList> CheckCopy::check(const Progress &told)
{
    qint64 read = 0;
    bool stopped = false;
    CountedReads::watch(m_db, [&] {
        if (!stopped && !told(++read, m_pages)) {
            stopped = true;
            sqlite3_interrupt(m_db);
        }
    });
    const auto unwatched = qScopeGuard([this] { CountedReads::watch(m_db, {}); });
    QStringList found;
    try {
        Statement lines(m_db, QStringLiteral("PRAGMA quick_check(%1)").arg(linesTold));
        // A row may hold several findings, one a line, under a heading that names the schema.
        while (lines.step())
            found << lines.column(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    } catch (const DataError &) {
        if (stopped)
            return std::nullopt;
        throw;
    }
    if (stopped)
        return std::nullopt;
    if (found == QStringList{QStringLiteral("ok")})
        return QStringList();
    found.removeIf([](const QString &line) { return line.startsWith(QLatin1String("***")); });
    return found.mid(0, linesTold);
}
