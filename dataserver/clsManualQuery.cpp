#include "dataserver/clsManualQuery.h"

#include "platform/data/Recordset.h"
#include "platform/data/Value.h"

#include <array>

namespace {

// The manual column that each of Field1 .. Field5 compares.
const std::array<QString, 5> fieldColumns = {
    QStringLiteral("ManualName"), QStringLiteral("ManUser1"), QStringLiteral("ManUser2"),
    QStringLiteral("ManUser3"),   QStringLiteral("ManUser4"),
};

} // namespace

void clsManualQuery::LoadQuery(Recordset &rs)
{
    m_criteria.clear();
    m_criteria.addColumns(rs);
}

void clsManualQuery::SaveQuery(Recordset &rs)
{
    for (int i = 0; i < rs.FieldCount(); ++i) {
        auto field = rs.Fields(i);
        if (field.Name() == QLatin1String("QueryID"))
            continue;
        const QVariant value = m_criteria.entry(field.Name());
        field.setValue(clsQueryCriteria::isBlank(value) ? nullValue() : value);
    }
    rs.Update();
}

QString clsManualQuery::JetSQL() const
{
    return terms(clsQueryTerms::Syntax::Jet).clause(QStringLiteral("Where "));
}

QString clsManualQuery::CrystalSQL() const
{
    return terms(clsQueryTerms::Syntax::Crystal).text();
}

void clsManualQuery::SetQueryValue(const QString &FieldName, const QVariant &Value)
{
    m_criteria.set(FieldName, Value);
}

QVariant clsManualQuery::GetQueryValue(const QString &FieldName) const
{
    return m_criteria.value(FieldName);
}

qint32 clsManualQuery::id() const
{
    return m_criteria.toLong(QStringLiteral("QueryID"));
}

clsQueryTerms clsManualQuery::terms(clsQueryTerms::Syntax syntax) const
{
    clsQueryTerms t(syntax);
    for (int n = 1; n <= int(fieldColumns.size()); ++n)
        t.addTextCriterion(m_criteria, QStringLiteral("Field%1").arg(n),
                           QStringLiteral("Field%1Key").arg(n),
                           {QStringLiteral("Manuals"), fieldColumns[n - 1]});
    return t;
}
