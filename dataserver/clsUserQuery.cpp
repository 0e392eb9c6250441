/*
 * Turns a user query's criteria into terms field by field, using the configuration held in
 * m_labels to decide whether a field compares as text, number or date. LoadUserConfig must run
 * before a clause is built for a set field that reaches the type lookup, or code() raises
 * DataError 5. SaveQuery writes only columns whose criterion differs from the stored value, as
 * judged by differs.
 */
#include "dataserver/clsUserQuery.h"

#include "dataserver/Enumerations.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"

namespace {

using Column = clsQueryTerms::Column;
using Comparison = clsQueryTerms::Comparison;

// The text fields that every user has; they take no type from the configuration.
const QStringList textFields = {QStringLiteral("UserName"), QStringLiteral("Alias"),
                                QStringLiteral("Title"), QStringLiteral("Email")};

// Type codes of the configurable fields.
enum FieldType { ValidatedText = 2, Number = 3, Date = 4 };

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

double numberOf(const QVariant &v)
{
    // Booleans count as -1 and 0, so a stored True equals a criterion of -1.
    return v.typeId() == QMetaType::Bool ? (v.toBool() ? -1 : 0) : v.toDouble();
}

// Whether a criterion differs from the stored value: exactly one of them Null, or both
// values and unequal, where values of different kinds (a text and a number) always differ.
bool differs(const QVariant &criterion, const QVariant &stored)
{
    if (isNull(criterion) || isNull(stored))
        return isNull(criterion) != isNull(stored);
    // Numbers of different types compare by value: int 3 against double 3.0 is unchanged.
    if (isNumber(criterion) && isNumber(stored))
        return numberOf(criterion) != numberOf(stored);
    // Otherwise different kinds differ: text "3" against number 3 is written.
    if (criterion.typeId() != stored.typeId())
        return true;
    return criterion != stored;
}

} // namespace

void clsUserQuery::LoadQuery(Recordset &rs)
{
    m_criteria.addColumns(rs);
}

void clsUserQuery::SaveQuery(Recordset &rs)
{
    saveColumns(rs, [](const QVariant &value, const QVariant &storedValue) {
        // nullopt leaves the column as stored; a changed blank text is written as Null.
        return differs(value, storedValue)
                   ? std::optional(clsQueryCriteria::isBlank(value) ? nullValue() : value)
                   : std::nullopt;
    });
}

qint32 clsUserQuery::id() const
{
    return m_criteria.toLong(QStringLiteral("QueryID"));
}

void clsUserQuery::LoadUserConfig(Recordset &rs)
{
    m_labels.addColumns(rs);
    // The four fixed text fields get type 0, so their type lookup finds an entry that is neither
    // Number nor Date.
    for (const QString &field : textFields)
        m_labels.add(QStringLiteral("Type") + field, 0);
}

clsQueryTerms clsUserQuery::terms(clsQueryTerms::Syntax syntax) const
{
    clsQueryTerms t(syntax);
    for (const QString &field : textFields)
        addField(t, field);
    for (int n = 0; n < 12; ++n)
        addField(t, QStringLiteral("User%1").arg(n, 2, 10, QLatin1Char('0')));
    return t;
}

void clsUserQuery::addField(clsQueryTerms &t, const QString &name) const
{
    if (!m_criteria.isSet(name))
        return;
    const QVariant value = m_criteria.entry(name);
    const Column column{QStringLiteral("Users"), name, false, true};

    const QString operatorName = name + QLatin1String("Operator");
    const QVariant operatorValue = m_criteria.value(operatorName);
    // value() gives Empty for a missing operator entry, so a missing operator is treated like Null
    // instead of raising DataError 5.
    const bool implied = isNull(operatorValue) || isEmpty(operatorValue);
    const std::optional<int> code = implied ? std::nullopt : m_criteria.code(operatorName);
    // Not-equal is handled before the type lookup, so it needs no configuration and always
    // compares as text.
    if (code == qoNotEqual) {
        t.addText(column, Comparison::NotEqual, fieldText(value));
        return;
    }
    // Any other explicit code outside doOn .. doBetween, or one that is no whole number, adds no
    // term.
    if (!implied && (!code || *code < doOn || *code > doBetween))
        return;

    const std::optional<int> type = m_labels.code(QStringLiteral("Type") + name);
    if (type != Number && type != Date) {
        const auto comparison =
            implied ? (type == ValidatedText ? Comparison::Equal : Comparison::Contains)
                    : *clsQueryTerms::textComparison(code);
        t.addText(column, comparison, fieldText(value));
        return;
    }

    // A member pointer chooses number or date handling once, so the range logic below serves both.
    const auto compare = type == Number ? &clsQueryTerms::addNumber : &clsQueryTerms::addDate;
    const QString upperName = name + QLatin1String("Upper");
    if (implied) {
        // A set upper bound implies a range with both ends included: 5 with Upper 10 gives >= 5
        // and <= 10.
        if (fieldText(m_criteria.value(upperName)).isEmpty()) {
            (t.*compare)(column, Comparison::Equal, value);
        } else {
            (t.*compare)(column, Comparison::AtLeast, value);
            (t.*compare)(column, Comparison::AtMost, m_criteria.value(upperName));
        }
        return;
    }
    // Numbers compare as dates do.
    switch (*code) {
    case doOn:
        (t.*compare)(column, Comparison::Equal, value);
        break;
    case doAfter:
        (t.*compare)(column, Comparison::Greater, value);
        break;
    case doBefore:
        (t.*compare)(column, Comparison::Less, value);
        break;
    case doBetween:
        (t.*compare)(column, Comparison::Greater, value);
        (t.*compare)(column, Comparison::Less, m_criteria.entry(upperName));
        break;
    }
}
