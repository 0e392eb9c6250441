/*
 * Keeps prepared statements of one connection for reuse, keyed by their full SQL text. take()
 * lends a kept statement out or prepares a new one, and giveBack() resets it and stores it at the
 * newest end. CachedStatement pairs the two calls through scope. forgetIfSchemaChanged() clears
 * everything when the schema version read from the engine differs from the last one seen.
 */
#include "platform/data/StatementCache.h"

#include "platform/data/Statement.h"

#include <algorithm>
#include <sqlite3.h>

StatementCache::StatementCache(sqlite3 *db) : m_db(db) {}

StatementCache::~StatementCache() = default;

std::unique_ptr<Statement> StatementCache::take(const QByteArray &sql)
{
    // The search runs from the newest end, so if the same text was given back twice, the most
    // recent copy is lent.
    const auto it = std::find_if(m_kept.rbegin(), m_kept.rend(),
                                 [&sql](const auto &kept) { return kept->text() == sql; });
    if (it == m_kept.rend())
        return std::make_unique<Statement>(m_db, sql);
    std::unique_ptr<Statement> statement = std::move(*it);
    // std::next(it).base() is the forward iterator to the same element the reverse iterator points
    // at.
    m_kept.erase(std::next(it).base());
    return statement;
}

void StatementCache::giveBack(std::unique_ptr<Statement> statement)
{
    // A statement that is empty, or has further statements after it, is not kept; destroying it
    // here finalizes it.
    if (!statement->isValid() || !statement->isWholeText())
        return;
    statement->reset();
    sqlite3_clear_bindings(statement->handle());
    // The oldest, at the front, is finalized to make room.
    if (m_kept.size() >= capacity)
        m_kept.erase(m_kept.begin());
    m_kept.push_back(std::move(statement));
}

void StatementCache::forgetIfSchemaChanged()
{
    int version = 0;
    {
        // The braces give this statement back before the clear below, so it is dropped too when
        // the schema changed.
        const CachedStatement read(*this, "PRAGMA schema_version");
        read->step();
        version = sqlite3_column_int(read->handle(), 0);
    }
    if (version != m_schemaVersion) {
        m_kept.clear();
        // Statements are prepared on the schema the connection last loaded;
        // running one that reads it loads the schema again.
        Statement(m_db, QByteArrayLiteral("SELECT 1 FROM sqlite_master LIMIT 1")).step();
        m_schemaVersion = version;
    }
}

CachedStatement::CachedStatement(StatementCache &cache, const QByteArray &sql)
    : m_cache(cache), m_statement(cache.take(sql))
{
}

CachedStatement::~CachedStatement()
{
    m_cache.giveBack(std::move(m_statement));
}
