#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVariantList>

class DataError;
struct sqlite3;
struct sqlite3_stmt;

/// A prepared SQLite statement (used inside the data layer only).
///
/// Errors become DataError through engineError(): the engine's refusals keep
/// the engine's text, and the ones callers test get their engine numbers.
class Statement
{
public:
    /// Prepares the first statement of `sql` from byte `offset` on; nextOffset()
    /// tells where the following statement starts.
    Statement(sqlite3 *db, const QByteArray &sql, qsizetype offset = 0);
    Statement(sqlite3 *db, const QString &sql) : Statement(db, sql.toUtf8()) {}
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    /// False when the text held only white space or comments.
    bool isValid() const { return m_stmt != nullptr; }
    qsizetype nextOffset() const { return m_nextOffset; }
    /// The text the statement was prepared from (all of it, from byte 0).
    const QByteArray &text() const { return m_sql; }
    /// True when the statement is all of its text (nothing but white space follows).
    bool isWholeText() const;
    sqlite3_stmt *handle() const { return m_stmt; }
    /// True when running the statement may change the file: not for a selection, nor for the
    /// statements that begin or end a transaction or a savepoint.
    bool changesFile() const;

    /// Binds values to the parameters 1..n; the count must match.
    void bind(const QVariantList &params);
    /// Binds one value (1-based index); bool is stored as -1/0, dates in their stored form.
    void bind(int index, const QVariant &value);
    void bindInt64(int index, qint64 value);
    /// Runs one step: true while it yields a row. A statement that begins a transaction (none
    /// is open) first makes sure that the file is still in place (requireFileInPlace()), so
    /// that a session is told at its next read or write that its file was replaced, and reads
    /// and writes nothing of the file it had open.
    bool step();
    /// Makes the statement ready to run again (bindings stay); it then holds no lock.
    void reset();

    int columnCount() const;
    /// A column of the current row as the engine holds it: an integer as int
    /// (qint64 when it doesn't fit), real as double, text, blob, or Null.
    QVariant column(int index) const;

    /// Throws the DataError for a failed SQLite call. `reading` tells that the call only read
    /// the file, so that a lock it met is another session's save, not a clash of two writers,
    /// and that a file that cannot be reached lost no change. `database` names the file when
    /// the engine cannot (a file it failed to open).
    [[noreturn]] static void fail(sqlite3 *db, int rc, const QString &source, bool reading = false,
                                  const QString &database = {});

    /// The refusal of the main file of `db`, named `file`, that was lost (SharedJournal::
    /// lostCause: `cause`): remountedDatabase() where its share was mounted anew at its place
    /// since (SharedJournal::mountedAgain), unreachableDatabase() otherwise.
    static DataError lostFileError(sqlite3 *db, const QString &file, int cause,
                                   const QString &source, bool changing);

    /// Throws replacedDatabase() when the path of the main file of `db` leads to another file
    /// than the one the engine has open (remountedDatabase() where the share was mounted anew),
    /// and unreachableDatabase() when it leads nowhere (a share unmounted under it); nothing
    /// otherwise. One look-up of the path; the database
    /// file is not opened. `changing` as for fail(); `path` names the file in the error (the
    /// engine's name of it by default).
    static void requireFileInPlace(sqlite3 *db, const QString &source, bool changing = false,
                                   const QString &path = {});

private:
    /// Refuses a statement on the window's thread while it waits for a share (ShareWait::waiting)
    /// as one that meets a lock: it can run in a moment.
    static void requireNotWaiting();
    /// True when the statement, run now, only reads: a selection, or an end of a transaction
    /// that wrote nothing.
    bool onlyReads() const;

    sqlite3 *m_db;
    QByteArray m_sql;
    qsizetype m_offset;
    sqlite3_stmt *m_stmt = nullptr;
    qsizetype m_nextOffset = 0;
};
