#include "outside/redoda/ReportList.h"

#include "outside/redoda/SqlName.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"

ReportList::ReportList(std::shared_ptr<Connection> database, QString table)
    : m_database(std::move(database)), m_table(SqlName::quoted(table))
{
}

std::shared_ptr<::Recordset> ReportList::Recordset()
{
    return m_database->openRecordset(
        QStringLiteral("SELECT * FROM %1 ORDER BY ReportID").arg(m_table));
}

std::shared_ptr<::Recordset> ReportList::Report(qint32 reportId)
{
    return m_database->openRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE ReportID = ?").arg(m_table), {reportId});
}
