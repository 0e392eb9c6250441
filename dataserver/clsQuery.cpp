/*
 * Gives the query interface do-nothing defaults: loads and saves ignore the row, both texts are
 * empty, values are Empty and the id is 0. requireQuerySave passes the query's id and sharing
 * criteria to the store's check.
 */
#include "dataserver/clsQuery.h"

#include "outside/redoda/QueryStore.h"

clsQuery::~clsQuery() = default;

void clsQuery::LoadQuery(Recordset &) {}

void clsQuery::SaveQuery(Recordset &) {}

QString clsQuery::JetSQL() const
{
    return QString();
}

QString clsQuery::CrystalSQL() const
{
    return QString();
}

void clsQuery::SetQueryValue(const QString &, const QVariant &) {}

QVariant clsQuery::GetQueryValue(const QString &) const
{
    return QVariant();
}

qint32 clsQuery::id() const
{
    return 0;
}

void requireQuerySave(const QueryStore &store, const clsQuery &query, const QString &source)
{
    store.requireSave(query.id(), query.GetQueryValue(QStringLiteral("AvailableTo")),
                      query.GetQueryValue(QStringLiteral("GroupID")), source);
}
