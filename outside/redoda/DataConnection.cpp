/*
 * Pairs a shared database connection with the text it was opened with, and hands each statement
 * and its bound parameters unchanged to that connection.
 */
#include "outside/redoda/DataConnection.h"

#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"

DataConnection::DataConnection(std::shared_ptr<Connection> database, QString connectionString)
    : m_database(std::move(database)), m_connectionString(std::move(connectionString))
{
}

std::shared_ptr<Recordset> DataConnection::OpenRecordset(const QString &sql,
                                                         const QVariantList &params)
{
    return m_database->openRecordset(sql, params);
}

qint64 DataConnection::Execute(const QString &sql, const QVariantList &params)
{
    return m_database->execute(sql, params);
}
