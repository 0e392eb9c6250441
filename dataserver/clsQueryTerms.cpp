/*
 * Builds one term per comparison in the chosen syntax and keeps the terms as strings until text or
 * clause joins them. Each public add method chooses a left side (a column reference, case-folded
 * or read out of text when needed) and a right-side literal, and add joins them around the
 * operator's symbol. In the database syntax literals come from SqlLiteral::quote; in the formula
 * syntax columns are written {Table.Column} and values placed inline. Text columns holding numbers
 * or dates are wrapped in CASE expressions that give Null for text that does not fit, so such rows
 * match no comparison.
 */
#include "dataserver/clsQueryTerms.h"

#include "dataserver/Enumerations.h"
#include "dataserver/clsQueryCriteria.h"
#include "platform/data/CaseFolding.h"
#include "platform/data/SqlLiteral.h"
#include "platform/data/Value.h"

namespace {

QString symbol(clsQueryTerms::Comparison comparison)
{
    using C = clsQueryTerms::Comparison;
    switch (comparison) {
    case C::Equal:
        return QStringLiteral("=");
    case C::Contains:
        // The wildcards of Contains come from the right-hand value, not from the symbol.
        return QStringLiteral("Like");
    case C::Greater:
        return QStringLiteral(">");
    case C::Less:
        return QStringLiteral("<");
    case C::NotEqual:
        return QStringLiteral("<>");
    case C::AtLeast:
        return QStringLiteral(">=");
    case C::AtMost:
        return QStringLiteral("<=");
    }
    Q_UNREACHABLE();
}

// The number held in a text column, or Null when the text is no plain number (so that no
// comparison selects it).
QString numberInText(const QString &column)
{
    const QString s = QStringLiteral("trim(%1)").arg(column);
    // The first GLOB demands a digit, the second rejects any character but digits, point, e, E,
    // plus and minus: " 12.5 " becomes 12.5, "12a" Null.
    return QStringLiteral("CASE WHEN %1 GLOB '*[0-9]*' AND %1 NOT GLOB '*[^0-9.eE+-]*' "
                          "THEN CAST(%1 AS REAL) END")
        .arg(s);
}

// The date held in a text column as the stored form at midnight, or Null when the text is
// no date. A text column holds dates as the short date text "M/D/YYYY" (a time may follow)
// or in the stored form.
QString dateInText(const QString &column)
{
    // Built by concatenation: the printf format's "%02d" must not meet QString::arg.
    const QString s = QLatin1String("trim(") + column + QLatin1Char(')');
    // rest is the text after the first slash. For "3/14/2024" rest is "14/2024": casting rest
    // gives the day 14, what follows rest's slash the year 2024 and casting the whole text the
    // month 3, giving "2024-03-14 00:00:00".
    const QString rest =
        QLatin1String("substr(") + s + QLatin1String(", instr(") + s + QLatin1String(", '/') + 1)");
    return QLatin1String("CASE WHEN ") + s +
           QLatin1String(" GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' THEN substr(") + s +
           QLatin1String(", 1, 10) || ' 00:00:00' WHEN ") + s +
           QLatin1String(" GLOB '[0-9]*/[0-9]*/[0-9][0-9][0-9][0-9]*' THEN "
                         "printf('%04d-%02d-%02d 00:00:00', CAST(substr(") +
           rest + QLatin1String(", instr(") + rest +
           QLatin1String(", '/') + 1) AS INTEGER), CAST(") + s +
           QLatin1String(" AS INTEGER), CAST(") + rest + QLatin1String(" AS INTEGER)) END");
}

QString crystalDate(const QVariant &value)
{
    if (isNull(value))
        return QStringLiteral("Date(,,)");
    const QDate date = SqlLiteral::dateValue(value).date();
    return QStringLiteral("Date(%1,%2,%3)").arg(date.year()).arg(date.month()).arg(date.day());
}

QString fixQuotes(QString text)
{
    // Doubling apostrophes keeps a value's apostrophe from ending the formula's string: O'Neil
    // becomes O''Neil.
    return text.replace(QLatin1Char('\''), QLatin1String("''"));
}

} // namespace

clsQueryTerms::clsQueryTerms(Syntax syntax) : m_syntax(syntax) {}

std::optional<clsQueryTerms::Comparison> clsQueryTerms::textComparison(std::optional<int> code)
{
    switch (code.value_or(-1)) {
    case qoEqual:
        return Comparison::Equal;
    case qoContains:
        return Comparison::Contains;
    case qoGreater:
        return Comparison::Greater;
    case qoLess:
        return Comparison::Less;
    case qoNotEqual:
        return Comparison::NotEqual;
    default:
        return std::nullopt;
    }
}

void clsQueryTerms::addTextCriterion(const clsQueryCriteria &criteria, const QString &name,
                                     const QString &operatorName, const Column &column)
{
    // Checking the criterion first means the operator is read, and can throw, only for a criterion
    // that is used.
    if (!criteria.isSet(name))
        return;
    if (const auto comparison = textComparison(criteria.code(operatorName)))
        addText(column, *comparison, fieldText(criteria.entry(name)));
}

void clsQueryTerms::addFixed(const QString &jetTerm, const QString &crystalTerm)
{
    m_terms.append(m_syntax == Syntax::Jet ? jetTerm : crystalTerm);
}

void clsQueryTerms::addText(const Column &column, Comparison comparison, const QString &value)
{
    const bool contains = comparison == Comparison::Contains;
    if (m_syntax == Syntax::Crystal) {
        // In the formula Contains puts the text between * wildcards: abc gives {Table.Col} Like
        // '*abc*'.
        add(reference(column), comparison,
            QLatin1String(contains ? "'*%1*'" : "'%1'").arg(fixQuotes(value)));
        return;
    }
    // Like ignores the case of every letter on the data layer's connections; the other
    // comparisons are told to by the collation.
    add(contains ? reference(column) : CaseFolding::collated(reference(column)), comparison,
        SqlLiteral::quote(value, contains ? SqlLiteral::Kind::Contains : SqlLiteral::Kind::Text));
}

void clsQueryTerms::addNumber(const Column &column, Comparison comparison, const QVariant &value)
{
    if (m_syntax == Syntax::Crystal) {
        // The criterion's text goes in unquoted, as it stands.
        add(reference(column), comparison, fieldText(value));
        return;
    }
    // With text storage the column's number is read from its text, so "007" compares as 7.
    const QString left = column.textStorage ? numberInText(reference(column)) : reference(column);
    add(left, comparison, SqlLiteral::quote(value, SqlLiteral::Kind::Number));
}

void clsQueryTerms::addDate(const Column &column, Comparison comparison, const QVariant &value)
{
    if (m_syntax == Syntax::Crystal) {
        add(reference(column), comparison, crystalDate(value));
        return;
    }
    // With text storage dateInText turns either stored text form into the date form before the
    // comparison.
    const QString left = column.textStorage ? dateInText(reference(column)) : reference(column);
    add(left, comparison, SqlLiteral::quote(value, SqlLiteral::Kind::Date));
}

QString clsQueryTerms::text() const
{
    return m_terms.join(QLatin1String(" and "));
}

QString clsQueryTerms::clause(const QString &prefix) const
{
    // No terms gives an empty result rather than a bare prefix such as "Where ".
    return m_terms.isEmpty() ? QString() : prefix + text();
}

QString clsQueryTerms::reference(const Column &column) const
{
    if (m_syntax == Syntax::Crystal)
        return QStringLiteral("{%1.%2}").arg(column.table, column.name);
    // In the database syntax the table is written only when qualified is set: Users.Email or just
    // Email.
    return column.qualified ? column.table + QLatin1Char('.') + column.name : column.name;
}

void clsQueryTerms::add(const QString &left, Comparison comparison, const QString &right)
{
    m_terms.append(left + QLatin1Char(' ') + symbol(comparison) + QLatin1Char(' ') + right);
}
