/*
 * Shared stored-query behaviour: each subclass builds clsQueryTerms from m_criteria through
 * terms(), and JetSQL and CrystalSQL render those terms in their own syntax, the Jet form led by
 * the clause prefix. Criteria are set and read by field name, and saveColumns copies them into a
 * recordset row.
 */
#include "dataserver/CriteriaQuery.h"

#include "dataserver/Module1.h"
#include "platform/data/Recordset.h"

CriteriaQuery::CriteriaQuery(QString clausePrefix) : m_clausePrefix(std::move(clausePrefix)) {}

QString CriteriaQuery::JetSQL() const
{
    return terms(clsQueryTerms::Syntax::Jet).clause(m_clausePrefix);
}

QString CriteriaQuery::CrystalSQL() const
{
    return terms(clsQueryTerms::Syntax::Crystal).text();
}

void CriteriaQuery::SetQueryValue(const QString &FieldName, const QVariant &Value)
{
    m_criteria.set(FieldName, Value);
}

QVariant CriteriaQuery::GetQueryValue(const QString &FieldName) const
{
    return m_criteria.value(FieldName);
}

void CriteriaQuery::addNumberedFields(clsQueryTerms &terms, const QString &table,
                                      const QStringList &columns) const
{
    // Numbering starts at 1, so column n-1 pairs with Field<n>; three columns give Field1 to
    // Field3, each compared by Field1Key to Field3Key.
    for (int n = 1; n <= columns.size(); ++n)
        terms.addTextCriterion(m_criteria, QStringLiteral("Field%1").arg(n),
                               QStringLiteral("Field%1Key").arg(n), {table, columns.at(n - 1)});
}

void CriteriaQuery::saveColumns(
    Recordset &rs,
    const std::function<std::optional<QVariant>(const QVariant &, const QVariant &)> &stored) const
{
    try {
        for (int i = 0; i < rs.FieldCount(); ++i) {
            auto field = rs.Fields(i);
            if (field.Name() == QLatin1String("QueryID"))
                continue;
            if (const auto value = stored(m_criteria.entry(field.Name()), field.Value()))
                field.setValue(*value);
        }
    } catch (...) {
        // A failure from stored or setValue lands here; the edit is cancelled only when one is
        // open.
        if (rs.isEditing())
            rs.CancelUpdate();
        throw;
    }
    // Reached only when every column passed, so the row is stored in one call.
    UpdateRow(rs);
}
