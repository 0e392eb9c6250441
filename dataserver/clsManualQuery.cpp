/*
 * Ties the manual query's row to the shared criteria: LoadQuery clears and refills them, SaveQuery
 * writes them back with blank text as Null, and terms passes the five manual columns to the base
 * class's builder.
 */
#include "dataserver/clsManualQuery.h"

#include "platform/data/Recordset.h"
#include "platform/data/Value.h"

namespace {

// The manual column that each of Field1 .. Field5 compares.
const QStringList fieldColumns = {
    QStringLiteral("ManualName"), QStringLiteral("ManUser1"), QStringLiteral("ManUser2"),
    QStringLiteral("ManUser3"),   QStringLiteral("ManUser4"),
};

} // namespace

void clsManualQuery::LoadQuery(Recordset &rs)
{
    // Clearing first lets a second load replace the criteria instead of failing with DataError
    // 457.
    m_criteria.clear();
    m_criteria.addColumns(rs);
}

void clsManualQuery::SaveQuery(Recordset &rs)
{
    saveColumns(rs, [](const QVariant &value, const QVariant &) {
        // The stored value is ignored, so every column is written on each save.
        return std::optional(clsQueryCriteria::isBlank(value) ? nullValue() : value);
    });
}

qint32 clsManualQuery::id() const
{
    return m_criteria.toLong(QStringLiteral("QueryID"));
}

clsQueryTerms clsManualQuery::terms(clsQueryTerms::Syntax syntax) const
{
    clsQueryTerms t(syntax);
    addNumberedFields(t, QStringLiteral("Manuals"), fieldColumns);
    return t;
}
