#include "outside/redoda/QueryStore.h"

#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/SqlName.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"

QueryStore::QueryStore(std::shared_ptr<Connection> database, QString table,
                       std::function<std::shared_ptr<LoginProfile>()> profile)
    : m_database(std::move(database)), m_table(std::move(table)), m_profile(std::move(profile))
{
}

QString QueryStore::table() const
{
    return SqlName::quoted(m_table);
}

std::shared_ptr<Recordset> QueryStore::Queries()
{
    const std::shared_ptr<LoginProfile> profile = m_profile();
    const QString select = QStringLiteral("SELECT QueryID, QueryName FROM %1").arg(table());
    const QString order = QStringLiteral(" ORDER BY QueryName, QueryID");
    if (profile && profile->SuperUser())
        return m_database->openRecordset(select + order);
    const QString userId = profile ? profile->UserID() : QString();
    const QVariant group = profile ? profile->Setting(QStringLiteral("GroupID")) : QVariant();
    return m_database->openRecordset(
        select +
            QStringLiteral(" WHERE OwnerID = ? OR AvailableTo = 1 OR (AvailableTo = 2 AND "
                           "GroupID = ?)") +
            order,
        {userId, group});
}

std::shared_ptr<Recordset> QueryStore::GetQuery(qint32 queryId)
{
    return m_database->openRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE QueryID = ?").arg(table()), {queryId});
}

qint32 QueryStore::NewQuery(const QString &name)
{
    m_database->execute(QStringLiteral("INSERT INTO %1 (QueryName) VALUES (?)").arg(table()),
                        {name});
    return qint32(m_database->lastInsertId());
}

void QueryStore::RenameQuery(qint32 queryId, const QString &name)
{
    m_database->execute(
        QStringLiteral("UPDATE %1 SET QueryName = ? WHERE QueryID = ?").arg(table()),
        {name, queryId});
}

void QueryStore::DeleteQuery(qint32 queryId)
{
    m_database->execute(QStringLiteral("DELETE FROM %1 WHERE QueryID = ?").arg(table()), {queryId});
}
