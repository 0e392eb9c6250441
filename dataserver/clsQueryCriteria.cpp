/*
 * Keeps criteria in a hash under case-folded names and reads them as the runtime's collection
 * would: a missing name raises DataError 5 and a duplicate 457. Numeric reads go through the
 * runtime's own conversions, so texts, Booleans and Empty become the numbers a runtime comparison
 * would use.
 */
#include "dataserver/clsQueryCriteria.h"

#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Errors of the collection are the runtime's, raised inside this library.
const QString source = QStringLiteral("Lumbra");

QString key(const QString &name)
{
    // Every insert and lookup goes through this, so "QueryID" and "queryid" are one entry.
    return name.toCaseFolded();
}

[[noreturn]] void typeMismatch(const QString &name, const QVariant &value)
{
    throw DataError(
        EngineError::TypeMismatch, source,
        QStringLiteral("Type mismatch: \"%1\" of %2 is not a number").arg(fieldText(value), name));
}

// The number a value stands for, as a numeric comparison of the runtime reads it.
double numberOf(const QString &name, const QVariant &value)
{
    // The check comes first so that text that is no number raises 13 before any conversion.
    if (!rt::IsNumeric(value))
        typeMismatch(name, value);
    // True counts as -1, like the runtime's True; false as 0.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? -1 : 0;
    if (value.typeId() == QMetaType::QString) {
        try {
            // An overflow while reading the text is reported as a type mismatch, not as an
            // overflow.
            return rt::Val(value.toString());
        } catch (const std::overflow_error &) {
            typeMismatch(name, value);
        }
    }
    return value.toDouble(); // Empty reads as 0
}

} // namespace

void clsQueryCriteria::set(const QString &name, const QVariant &value)
{
    m_values.insert(key(name), value);
}

void clsQueryCriteria::add(const QString &name, const QVariant &value)
{
    if (m_values.contains(key(name)))
        throw DataError(EngineError::KeyAlreadyInCollection, source,
                        QStringLiteral("This key is already associated with an element of this "
                                       "collection: %1")
                            .arg(name));
    m_values.insert(key(name), value);
}

QVariant clsQueryCriteria::value(const QString &name) const
{
    return m_values.value(key(name));
}

QVariant clsQueryCriteria::entry(const QString &name) const
{
    const auto it = m_values.constFind(key(name));
    if (it == m_values.cend())
        throw DataError(
            EngineError::InvalidArgument, source,
            QStringLiteral("Invalid procedure call or argument: there is no entry %1").arg(name));
    return *it;
}

bool clsQueryCriteria::isSet(const QString &name) const
{
    return !fieldText(entry(name)).isEmpty();
}

std::optional<int> clsQueryCriteria::code(const QString &name) const
{
    const QVariant v = entry(name);
    if (isNull(v) || isEmpty(v))
        return std::nullopt;
    const double number = numberOf(name, v);
    // Fractions and magnitudes over a billion are no codes and give nullopt instead of being
    // truncated: 2.5 or 3e9 give nullopt, 2.0 gives 2.
    if (number != std::trunc(number) || std::abs(number) > 1e9)
        return std::nullopt;
    return int(number);
}

qint32 clsQueryCriteria::toLong(const QString &name) const
{
    const QVariant v = entry(name);
    if (isNull(v))
        throw DataError(EngineError::InvalidUseOfNull, source,
                        QStringLiteral("Invalid use of Null: %1 has no value").arg(name));
    try {
        // CLng does the rounding and the range check; its overflow, for example on 3e9, becomes
        // DataError 6.
        return rt::CLng(numberOf(name, v));
    } catch (const std::overflow_error &) {
        throw DataError(6, source, QStringLiteral("Overflow: %1 is out of range").arg(name));
    }
}

void clsQueryCriteria::clear()
{
    m_values.clear();
}

void clsQueryCriteria::addColumns(Recordset &rs, Values values)
{
    for (int i = 0; i < rs.FieldCount(); ++i) {
        auto field = rs.Fields(i);
        // With Values::Null only the column names come from rs; the row's values are not read.
        add(field.Name(), values == Values::FromRow ? field.Value() : nullValue());
    }
}

bool clsQueryCriteria::isBlank(const QVariant &value)
{
    const QString text = fieldText(value);
    // An empty text also counts, since all_of is true over no characters.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == QLatin1Char(' '); });
}
