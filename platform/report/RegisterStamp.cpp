/*
 * Gathers a run's recordsets and their distinct connections once, then answers from them: the
 * stamp of each connection, the sum of page reads, and a reset of read rows.
 */
#include "platform/report/RegisterStamp.h"

#include "platform/data/Recordset.h"
#include "platform/report/ReportLayout.h"

RegisterStamp::RegisterStamp(const ReportData &data)
{
    // Null recordsets are skipped; a connection shared by several recordsets is kept once, so
    // now() gives one stamp per connection.
    for (const std::shared_ptr<Recordset> &rows : data.tables) {
        if (!rows)
            continue;
        m_recordsets << rows;
        if (std::shared_ptr<Connection> connection = rows->connection();
            connection && !m_connections.contains(connection))
            m_connections << std::move(connection);
    }
}

QList<Connection::ChangeStamp> RegisterStamp::now() const
{
    QList<Connection::ChangeStamp> stamps;
    for (const std::shared_ptr<Connection> &connection : m_connections)
        stamps << connection->changeStamp();
    return stamps;
}

quint64 RegisterStamp::pageReads() const
{
    quint64 reads = 0;
    for (const std::shared_ptr<Recordset> &rows : m_recordsets)
        reads += rows->pageReads();
    return reads;
}

void RegisterStamp::forgetReadRows() const
{
    for (const std::shared_ptr<Recordset> &rows : m_recordsets)
        rows->forgetReadRows();
}
