#include "outside/redoda/QueryStore.h"

#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/SqlName.h"
#include "platform/data/CaseFolding.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"

namespace {

/// The user right that allows creating the queries of a table; 0 when no right does, so that
/// only a super user may.
int createRightOf(const QString &table)
{
    struct TableRight
    {
        const char *table;
        int right;
    };
    static const TableRight rights[] = {
        {"DocumentQuerys", 4},
        {"ManualQuerys", 13},
        {"UserQueries", 23},
    };
    for (const TableRight &entry : rights) {
        if (table.compare(QLatin1String(entry.table), Qt::CaseInsensitive) == 0)
            return entry.right;
    }
    return 0;
}

} // namespace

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
    const QString order =
        QStringLiteral(" ORDER BY %1, QueryID").arg(CaseFolding::collated("QueryName"));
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

std::shared_ptr<LoginProfile> QueryStore::requireCreateRight(const QString &source) const
{
    std::shared_ptr<LoginProfile> profile = m_profile();
    const int right = createRightOf(m_table);
    if (!profile || !(profile->SuperUser() || (right > 0 && profile->HasAccess(right))))
        throw DataError(LoginProfile::AccessDenied, source,
                        QStringLiteral("You do not have the right to create, rename or delete "
                                       "stored queries."));
    return profile;
}

void QueryStore::requireOwnQuery(qint32 queryId, const QString &source) const
{
    const std::shared_ptr<LoginProfile> profile = requireCreateRight(source);
    if (profile->SuperUser())
        return;
    const QVariant owner = m_database->scalar(
        QStringLiteral("SELECT OwnerID FROM %1 WHERE QueryID = ?").arg(table()), {queryId});
    // A query that does not exist is nobody's: there is nothing to change either way.
    if (!isEmpty(owner) &&
        (isNull(owner) || owner.toString().compare(profile->UserID(), Qt::CaseInsensitive) != 0))
        throw DataError(LoginProfile::AccessDenied, source,
                        QStringLiteral("Only the author of a stored query may rename or delete "
                                       "it."));
}

qint32 QueryStore::NewQuery(const QString &name)
{
    const std::shared_ptr<LoginProfile> profile = requireCreateRight(QStringLiteral("NewQuery"));
    m_database->execute(
        QStringLiteral("INSERT INTO %1 (QueryName, OwnerID) VALUES (?, ?)").arg(table()),
        {name, profile->UserID()});
    return qint32(m_database->lastInsertId());
}

void QueryStore::RenameQuery(qint32 queryId, const QString &name)
{
    requireOwnQuery(queryId, QStringLiteral("RenameQuery"));
    m_database->execute(
        QStringLiteral("UPDATE %1 SET QueryName = ? WHERE QueryID = ?").arg(table()),
        {name, queryId});
}

void QueryStore::DeleteQuery(qint32 queryId)
{
    requireOwnQuery(queryId, QStringLiteral("DeleteQuery"));
    m_database->execute(QStringLiteral("DELETE FROM %1 WHERE QueryID = ?").arg(table()), {queryId});
}
