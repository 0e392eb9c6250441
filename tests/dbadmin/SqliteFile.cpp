/*
 * Gives tests their own SQLite connection and helpers that damage database files on disk. Every
 * query goes through rows, which prepares, binds, steps and finalizes one statement and returns
 * each value as text; exec and value are thin wrappers on it. The damaging helpers first read the
 * page size and page numbers through a connection in an inner scope. They close it before writing
 * raw bytes with QFile, so no SQLite handle is open during the write. Failures surface as
 * std::runtime_error carrying SQLite's message.
 */
#include "SqliteFile.h"

#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// Reads the last error of db, so it must run before any other call on db replaces that message.
[[noreturn]] void fail(sqlite3 *db, const QString &what)
{
    throw std::runtime_error((what + ": " + QString::fromUtf8(sqlite3_errmsg(db))).toStdString());
}

void bindAll(sqlite3 *db, sqlite3_stmt *st, const QVariantList &params)
{
    // List index i binds to placeholder i + 1, because SQLite numbers parameters from 1. Text uses
    // SQLITE_TRANSIENT so SQLite copies it: the toUtf8 buffer is a temporary that dies at the end
    // of the call.
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        int rc = SQLITE_OK;
        if (v.isNull() || !v.isValid())
            rc = sqlite3_bind_null(st, i + 1);
        else if (v.typeId() == QMetaType::Bool)
            rc = sqlite3_bind_int(st, i + 1, v.toBool() ? -1 : 0);
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            rc = sqlite3_bind_double(st, i + 1, v.toDouble());
        else
            rc = sqlite3_bind_text(st, i + 1, v.toString().toUtf8().constData(), -1,
                                   SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            fail(db, "bind");
    }
}

} // namespace

SqliteFile::SqliteFile(const QString &path)
{
    // A failed open can still leave a handle, so its message is read before closing it. The
    // constructor then throws, and the destructor never runs.
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        throw std::runtime_error(("open " + path + ": " + message).toStdString());
    }
    // Waits up to 5000 ms on a locked file instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 5000);
}

SqliteFile::~SqliteFile()
{
    sqlite3_close(m_db);
}

void SqliteFile::exec(const QString &sql, const QVariantList &params)
{
    rows(sql, params);
}

QList<QStringList> SqliteFile::rows(const QString &sql, const QVariantList &params)
{
    sqlite3_stmt *st = nullptr;
    // Only the first statement in sql is prepared; any text after it is ignored.
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        fail(m_db, sql);
    QList<QStringList> result;
    try {
        bindAll(m_db, st, params);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // NULL becomes "<null>" to keep it apart from text. Other values use SQLite's text
                // conversion, so integer 5 gives "5".
                row << (sqlite3_column_type(st, c) == SQLITE_NULL
                            ? QStringLiteral("<null>")
                            : QString::fromUtf8(
                                  reinterpret_cast<const char *>(sqlite3_column_text(st, c))));
            }
            result << row;
        }
        if (rc != SQLITE_DONE)
            fail(m_db, sql);
    } catch (...) {
        sqlite3_finalize(st);
        throw;
    }
    sqlite3_finalize(st);
    return result;
}

QString SqliteFile::value(const QString &sql, const QVariantList &params)
{
    const QList<QStringList> r = rows(sql, params);
    return r.isEmpty() ? QStringLiteral("<none>") : r.first().value(0);
}

QStringList SqliteFile::dump()
{
    QStringList lines;
    const QList<QStringList> tables =
        rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
             "AND name <> 'MaintenanceNotes' ORDER BY name");
    for (const QStringList &t : tables) {
        // Quotes the name as an identifier with inner quotes doubled, so a"b becomes "a""b".
        const QString quoted = '"' + QString(t[0]).replace('"', "\"\"") + '"';
        for (const QStringList &row : rows("SELECT * FROM " + quoted + " ORDER BY rowid"))
            lines << t[0] + ": " + row.join(" | ");
    }
    return lines;
}

QString integrityOf(const QString &path)
{
    // Checked first because the constructor opens with SQLITE_OPEN_CREATE and would create an
    // empty file.
    if (!QFile::exists(path))
        return QStringLiteral("missing");
    try {
        SqliteFile file(path);
        // Keeps only the first line of the check's output; a failed open returns its message
        // instead.
        return file.rows("PRAGMA integrity_check").value(0).value(0);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

int damageMiddlePage(const QString &path, const QString &table)
{
    qint64 pageSize = 0;
    QStringList page;
    {
        SqliteFile file(path);
        pageSize = file.value("PRAGMA page_size").toLongLong();
        const QList<QStringList> leaves =
            file.rows("SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = 'leaf' "
                      "ORDER BY pageno",
                      {table});
        if (leaves.size() < 3)
            throw std::runtime_error("the table is too small to damage one page in its middle");
        // With 5 leaf pages this picks index 2, the third, so pages remain on both sides.
        page = leaves.at(leaves.size() / 2);
    }
    QFile f(path);
    // Pages count from 1, so page n starts at (n - 1) * pageSize; page 3 of 4096-byte pages starts
    // at byte 8192.
    if (!f.open(QIODevice::ReadWrite) || !f.seek((page[0].toLongLong() - 1) * pageSize) ||
        f.write(QByteArray(pageSize, char(0xff))) != pageSize)
        throw std::runtime_error("cannot write the damaged page");
    return page[1].toInt();
}

int overwriteTablePages(const QString &path, const QString &table)
{
    qint64 pageSize = 0;
    QList<QStringList> pages;
    {
        SqliteFile file(path);
        pageSize = file.value("PRAGMA page_size").toLongLong();
        pages = file.rows("SELECT pageno FROM dbstat WHERE name = ? ORDER BY pageno", {table});
    }
    QFile f(path);
    if (pages.isEmpty() || !f.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot find or open the pages of the table");
    for (const QStringList &page : pages) {
        if (!f.seek((page[0].toLongLong() - 1) * pageSize) ||
            f.write(QByteArray(pageSize, char(0xff))) != pageSize)
            throw std::runtime_error("cannot overwrite a page of the table");
    }
    return int(pages.size());
}

void cutBeforeTable(const QString &path, const QString &table)
{
    qint64 end = 0;
    {
        SqliteFile file(path);
        end =
            (file.value("SELECT rootpage FROM sqlite_master WHERE name = ?", {table}).toLongLong() -
             1) *
            file.value("PRAGMA page_size").toLongLong();
    }
    if (end <= 0 || !QFile::resize(path, end))
        throw std::runtime_error("cannot cut the file before the table");
}

void copyTakenMidSave(const QString &path, const QString &copy)
{
    SqliteFile file(path);
    file.exec("INSERT INTO Personals (UserID, DocumentID, ManualID, HardCopy) "
              "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20000) "
              "SELECT 'U' || x, 'D' || x, 'M' || (x * 7919 % 20011), 0 FROM n");
    // A small page cache writes the change into the file long before its commit.
    file.exec("PRAGMA cache_size = 8");
    file.exec("BEGIN");
    file.exec("UPDATE Personals SET ManualID = ManualID || 'a' WHERE ReleaseID % 2 = 0");
    // Old copies are removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(copy + "-journal");
    QFile::remove(copy);
    // The journal copied here holds only what the first UPDATE saved.
    if (!QFile::copy(path + "-journal", copy + "-journal"))
        throw std::runtime_error("the change wrote no journal to copy");
    // This second UPDATE writes more pages to the file after the journal copy, so the later file
    // copy includes changes that journal cannot undo.
    file.exec("UPDATE Personals SET ManualID = 'b' || ManualID WHERE ReleaseID % 2 = 1");
    if (!QFile::copy(path, copy))
        throw std::runtime_error("cannot copy the database");
    // Rolling back restores the original file from its live journal.
    file.exec("ROLLBACK");
}
