/*
 * Holds a saved document query's criteria and turns them into query terms. LoadQuery fills
 * m_criteria from a recordset, and SaveQuery writes the criteria back with empty values as Null.
 * terms builds the conditions in a fixed order: document type, the six numbered text fields,
 * revision level, then effective date.
 */
#include "dataserver/clsDocumentQuery.h"

#include "dataserver/Enumerations.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"

namespace {

using Column = clsQueryTerms::Column;
using Comparison = clsQueryTerms::Comparison;

const QString documents = QStringLiteral("Documents");

// The document column that each of Field1 .. Field6 compares.
const QStringList fieldColumns = {
    QStringLiteral("DocumentTitle"), QStringLiteral("DocumentNumber"), QStringLiteral("DocUser1"),
    QStringLiteral("DocUser2"),      QStringLiteral("DocUser3"),       QStringLiteral("DocUser4"),
};

} // namespace

void clsDocumentQuery::LoadQuery(Recordset &rs)
{
    // A recordset with no rows leaves every criterion Null, so a new query starts blank.
    m_criteria.addColumns(rs, rs.RecordCount() >= 1 ? clsQueryCriteria::Values::FromRow
                                                    : clsQueryCriteria::Values::Null);
}

void clsDocumentQuery::SaveQuery(Recordset &rs)
{
    saveColumns(rs, [](const QVariant &value, const QVariant &) {
        // Both an Empty value and a zero-length string become Null. The second argument is
        // ignored, and the lambda always returns a value.
        const bool emptyText =
            isEmpty(value) || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
        return std::optional(emptyText ? nullValue() : value);
    });
}

qint32 clsDocumentQuery::id() const
{
    // A Null QueryID, as for a query never saved, reads as 0 rather than being converted.
    return isNull(m_criteria.entry(QStringLiteral("QueryID")))
               ? 0
               : m_criteria.toLong(QStringLiteral("QueryID"));
}

clsQueryTerms clsDocumentQuery::terms(clsQueryTerms::Syntax syntax) const
{
    clsQueryTerms t(syntax);

    // A missing DocType code becomes -1 and adds no condition, as does any code other than the two
    // handled.
    switch (m_criteria.code(QStringLiteral("DocType")).value_or(-1)) {
    case dtControlled:
        // Each fixed condition is given as two texts, one for each form that clsQueryTerms may
        // build.
        t.addFixed(QStringLiteral("Controlled <> 0"),
                   QStringLiteral("{Documents.Controlled} <> 0"));
        break;
    case dtUncontrolled:
        t.addFixed(QStringLiteral("Controlled = 0"),
                   QStringLiteral("{Documents.Controlled} = False"));
        break;
    default:
        break; // every document
    }

    addNumberedFields(t, documents, fieldColumns);
    t.addTextCriterion(m_criteria, QStringLiteral("Rev1"), QStringLiteral("Rev1Key"),
                       Column{documents, QStringLiteral("RevisionLevel"), true});

    const QString rev4 = QStringLiteral("Rev4");
    // The date is used only when Rev4 is set; Rev4Key then chooses the comparison, and an unknown
    // key adds nothing.
    if (m_criteria.isSet(rev4)) {
        const Column effectiveDate{documents, QStringLiteral("EffectiveDate"), true};
        const QVariant date = m_criteria.entry(rev4);
        switch (m_criteria.code(QStringLiteral("Rev4Key")).value_or(-1)) {
        case doOn:
            t.addDate(effectiveDate, Comparison::Equal, date);
            break;
        case doAfter:
            t.addDate(effectiveDate, Comparison::Greater, date);
            break;
        case doBefore:
            t.addDate(effectiveDate, Comparison::Less, date);
            break;
        // Between adds two conditions on the same column: Greater than Rev4 and Less than Rev5.
        case doBetween:
            t.addDate(effectiveDate, Comparison::Greater, date);
            t.addDate(effectiveDate, Comparison::Less, m_criteria.entry(QStringLiteral("Rev5")));
            break;
        default:
            break;
        }
    }
    return t;
}
