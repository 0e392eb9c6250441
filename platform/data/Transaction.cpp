/*
 * Scopes SQL transactions on a Connection. Transaction opens with BEGIN, or with a savepoint when
 * the connection is already inside a transaction, and rolls back in its destructor unless commit()
 * ran first. ReadTransaction begins only when no transaction is open and ends with ROLLBACK.
 */
#include "platform/data/Transaction.h"

#include "platform/data/Connection.h"

#include <QDebug>

namespace {
const QString savepoint = QStringLiteral("tessivo_transaction");
} // namespace

Transaction::Transaction(Connection &connection, Start start)
    : m_connection(connection), m_nested(connection.inTransaction())
{
    if (m_nested)
        m_connection.execute(QStringLiteral("SAVEPOINT ") + savepoint);
    else
        m_connection.execute(start == Start::Immediate ? QStringLiteral("BEGIN IMMEDIATE")
                                                       : QStringLiteral("BEGIN"));
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        if (m_nested) {
            // ROLLBACK TO undoes the savepoint's changes but leaves it open, so RELEASE must
            // follow to remove it.
            m_connection.execute(QStringLiteral("ROLLBACK TO ") + savepoint);
            m_connection.execute(QStringLiteral("RELEASE ") + savepoint);
        } else if (m_connection.inTransaction()) { // the engine may have rolled back already
            m_connection.execute(QStringLiteral("ROLLBACK"));
        }
    } catch (const std::exception &e) {
        qWarning() << "Transaction: rollback failed:" << e.what();
    }
    // A separate try lets the recordsets hear of the rollback even when it failed; nothing may
    // escape the destructor.
    try {
        m_connection.transactionEnded(false);
    } catch (const std::exception &e) {
        qWarning() << "Transaction: the recordsets could not drop the rows rolled back:"
                   << e.what();
    }
}

void Transaction::commit()
{
    m_connection.execute(m_nested ? QStringLiteral("RELEASE ") + savepoint
                                  : QStringLiteral("COMMIT"));
    // Cleared only after the statement succeeds, so a failed COMMIT leaves the destructor to roll
    // back.
    m_open = false;
    // A released savepoint stays inside the outer transaction, so only the outermost commit
    // reports an end.
    if (!m_nested)
        m_connection.transactionEnded(true);
}

ReadTransaction::ReadTransaction(Connection &connection)
    : m_connection(connection), m_own(!connection.inTransaction())
{
    if (m_own)
        m_connection.execute(QStringLiteral("BEGIN"));
}

ReadTransaction::~ReadTransaction()
{
    // Skips when an outer transaction owns this scope or the transaction has already ended.
    if (!m_own || !m_connection.inTransaction())
        return;
    try {
        // Nothing was written, so ending it cannot lose anything.
        m_connection.execute(QStringLiteral("ROLLBACK"));
    } catch (const std::exception &e) {
        qWarning() << "ReadTransaction: ending the read transaction failed:" << e.what();
    }
}
