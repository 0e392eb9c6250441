#pragma once

#include <QByteArray>
#include <memory>
#include <vector>

struct sqlite3;
class Statement;

/// The prepared statements of one connection kept for reuse, keyed by their
/// text (used inside the data layer only). The program runs the same few
/// statements over and over with other values bound; preparing one costs
/// more than running it on a short list, so each text is prepared once.
///
/// A statement is taken out while it is used and given back afterwards,
/// reset and without bindings, so a kept statement holds no lock. Texts of
/// more than one statement are not kept. When full, the statement given back
/// longest ago is finalized. The cache must be destroyed before its database
/// handle is closed.
class StatementCache
{
public:
    static constexpr size_t capacity = 64;

    explicit StatementCache(sqlite3 *db);
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    /// The first statement of `sql`: a kept one when there is one, else newly
    /// prepared (throws DataError when the engine refuses the text).
    std::unique_ptr<Statement> take(const QByteArray &sql);
    /// Keeps a statement taken with take() for the next use of its text.
    void giveBack(std::unique_ptr<Statement> statement);
    /// Drops the kept statements when the schema changed since the last call
    /// (also by another session). A kept statement prepares itself again when
    /// it runs, but until then its columns describe the schema it was
    /// prepared on: call this before reading the columns of one not yet run,
    /// inside the read transaction that then uses it.
    void forgetIfSchemaChanged();

private:
    sqlite3 *m_db;
    int m_schemaVersion = -1;
    std::vector<std::unique_ptr<Statement>> m_kept; // the most recently given back last
};

/// A statement taken from a cache for one use and given back when it goes
/// out of scope.
class CachedStatement
{
public:
    CachedStatement(StatementCache &cache, const QByteArray &sql);
    ~CachedStatement();
    CachedStatement(const CachedStatement &) = delete;
    CachedStatement &operator=(const CachedStatement &) = delete;

    Statement &operator*() const { return *m_statement; }
    Statement *operator->() const { return m_statement.get(); }

private:
    StatementCache &m_cache;
    std::unique_ptr<Statement> m_statement;
};
