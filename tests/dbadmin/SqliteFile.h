#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "tests/support/QtPrinters.h"

struct sqlite3;

/// A plain SQLite handle for tests: builds fixture files in any layout and reads files back
/// without going through the code under test, so that checks do not share its faults.
class SqliteFile
{
public:
    /// Opens (creating when missing) the file at `path`; throws std::runtime_error on failure.
    explicit SqliteFile(const QString &path);
    ~SqliteFile();
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    /// Runs one statement with bound values (QString, int, double, bool as -1/0, Null).
    void exec(const QString &sql, const QVariantList &params = {});
    /// Every row of a query, each value as text ("<null>" for Null).
    QList<QStringList> rows(const QString &sql, const QVariantList &params = {});
    /// The first value of the first row as text, or "<none>" when there is no row.
    QString value(const QString &sql, const QVariantList &params = {});

    /// Every row of every table (sqlite_ tables and the notes that maintenance keeps in the
    /// file left out), ordered by rowid, one line per row.
    QStringList dump();

private:
    sqlite3 *m_db = nullptr;
};

/// Damages the file: overwrites the middle data page of `table` with bytes that are no page.
/// Returns how many rows that page held, which can no longer be read.
int damageMiddlePage(const QString &path, const QString &table);

/// Damages the file: overwrites every page of `table` itself (not of its indexes) with bytes
/// that are no page, as a disk that lost them would. Returns how many pages were overwritten.
int overwriteTablePages(const QString &path, const QString &table);

/// Cuts the file short just before the first page of `table`, as a copy broken off would be:
/// that table and every page after it are lost.
void cutBeforeTable(const QString &path, const QString &table);

/// The result of `PRAGMA integrity_check` on the file ("ok" when sound), or the open error.
QString integrityOf(const QString &path);

/// Copies the database at `path` of the current layout to `copy` as a folder copied while a
/// session saved in it is: the journal of a large change (`copy`-journal) part way through it,
/// the file later, with pages the change wrote after that. The change is then undone in `path`,
/// which stays sound; the copy's journal undoes only a part of it.
void copyTakenMidSave(const QString &path, const QString &copy);
