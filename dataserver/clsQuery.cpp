#include "dataserver/clsQuery.h"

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
