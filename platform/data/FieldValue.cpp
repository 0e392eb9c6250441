/*
 * Converts values in both directions by field type. read turns an engine RawValue into the
 * QVariant callers see, trusting the stored kind where it fits the field type and otherwise
 * keeping the raw integer, real or text. convert turns a caller's value into what a read of that
 * field would return, and throws DataError with TypeMismatch or Overflow. The helpers toNumber,
 * toWhole, toDate and toText share that error path through mismatch.
 */
#include "platform/data/FieldValue.h"

#include "platform/data/DataError.h"
#include "platform/data/SqlLiteral.h"
#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace {
const QString source = QStringLiteral("Field");

// Values that fit an int come back as int; larger ones such as 3000000000 stay qint64.
QVariant whole(qint64 n)
{
    if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
        return int(n);
    return n;
}

double number(const RawValue &raw)
{
    return raw.kind == RawValue::Integer ? double(raw.integer) : raw.real;
}

QString text(const RawValue &raw)
{
    return QString::fromUtf8(raw.data, raw.size);
}

/// A stored date ("YYYY-MM-DD HH:MM:SS") as a local date and time, or an invalid
/// one. Making a local QDateTime costs microseconds (the C library reads the
/// zone file each time unless TZ is set), and stored dates repeat a lot, so
/// recent conversions are kept.
QDateTime storedDate(const RawValue &raw)
{
    // The cache is per thread, so it needs no locking. When it reaches 16384 entries it is emptied
    // whole rather than trimmed. Only valid dates are kept.
    constexpr qsizetype kept = 16384;
    thread_local QHash<QByteArray, QDateTime> recent;
    // The lookup key wraps the raw bytes without copying; the stored key at the insert is a deep
    // copy, since the raw buffer does not outlive the call.
    const QByteArray key = QByteArray::fromRawData(raw.data, raw.size);
    if (const auto it = recent.constFind(key); it != recent.cend())
        return it.value();
    QDateTime date = QDateTime::fromString(text(raw), Qt::ISODate);
    if (date.isValid()) {
        if (recent.size() >= kept)
            recent.clear();
        recent.insert(QByteArray(raw.data, raw.size), date);
    }
    return date;
}

[[noreturn]] void mismatch(const QVariant &value, const FieldInfo &field)
{
    throw DataError(EngineError::TypeMismatch, source,
                    QStringLiteral("Type mismatch: '%1' cannot be stored in the field '%2'.")
                        .arg(value.toString(), field.name));
}

/// A number from a number, a Boolean (-1/0) or a text that reads as a number.
double toNumber(const QVariant &value, const FieldInfo &field)
{
    // A Bool true counts as -1, as the engine stores it. Text must read wholly as a number once
    // trimmed, so "12abc" is a mismatch. Dates and byte arrays are always refused.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? -1 : 0;
    case QMetaType::QString: {
        bool ok = false;
        const double n = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            mismatch(value, field);
        return n;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
        mismatch(value, field);
    default: {
        bool ok = false;
        const double n = value.toDouble(&ok);
        if (!ok)
            mismatch(value, field);
        return n;
    }
    }
}

/// A whole number of the field's range; halves round to even, as the engine does.
int toWhole(const QVariant &value, const FieldInfo &field, int low, int high)
{
    // std::nearbyint in the default rounding mode gives 2.5 → 2 and 3.5 → 4. The negated range
    // test also refuses NaN, since every comparison with NaN is false. For an Integer field,
    // 32767.6 rounds to 32768 and throws Overflow.
    const double n = std::nearbyint(toNumber(value, field));
    if (!(n >= low && n <= high)) {
        throw DataError(EngineError::Overflow, source,
                        QStringLiteral("Overflow: %1 does not fit in the field '%2'.")
                            .arg(value.toString(), field.name));
    }
    return int(n);
}

QDateTime toDate(const QVariant &value, const FieldInfo &field)
{
    if (const auto date = SqlLiteral::asDate(value))
        return *date;
    mismatch(value, field);
}

QString toText(const QVariant &value, const FieldInfo &field)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        // Bools become the words "True" and "False", which the Boolean case of convert reads back
        // case-insensitively.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return rt::shortDateText(toDate(value, field));
    case QMetaType::QByteArray:
        mismatch(value, field);
    default:
        if (!value.canConvert<QString>())
            mismatch(value, field);
        return value.toString();
    }
}
} // namespace

QVariant FieldValue::read(const RawValue &raw, int type)
{
    // Null and Blob values come back the same way for every field type; the switch only chooses
    // among number, date and text forms.
    if (raw.kind == RawValue::Null)
        return nullValue();
    if (raw.kind == RawValue::Blob)
        return QByteArray(raw.data, raw.size);
    const bool isNumber = raw.kind == RawValue::Integer || raw.kind == RawValue::Real;
    switch (type) {
    case FieldType::Boolean:
        if (isNumber)
            return number(raw) != 0;
        break;
    case FieldType::Integer:
    case FieldType::Long:
        // Only a stored integer is taken as a whole number here. A real stored in an Integer or
        // Long field falls through and comes back as a double.
        if (raw.kind == RawValue::Integer)
            return whole(raw.integer);
        break;
    case FieldType::Single:
        if (isNumber)
            return float(number(raw));
        break;
    case FieldType::Double:
        if (isNumber)
            return number(raw);
        break;
    case FieldType::DateTime:
        // A text that does not parse as a date falls through and comes back as plain text rather
        // than an invalid date.
        if (raw.kind == RawValue::Text) {
            if (QDateTime date = storedDate(raw); date.isValid())
                return date;
        }
        break;
    case FieldType::LongBinary:
        return QByteArray(raw.data, raw.size);
    }
    // Text, Memo, computed columns, and values that don't fit their declared type.
    switch (raw.kind) {
    case RawValue::Integer:
        return whole(raw.integer);
    case RawValue::Real:
        return raw.real;
    default:
        return text(raw);
    }
}

QVariant FieldValue::convert(const QVariant &value, const FieldInfo &field)
{
    if (isEmpty(value) || isNull(value))
        return nullValue();
    switch (field.type) {
    case FieldType::Boolean:
        // Text "True" or "False" in any case is taken as is. Other text must read as a number,
        // where any non-zero value is true, so "yes" is a mismatch.
        if (value.typeId() == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                return true;
            if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return false;
        }
        return toNumber(value, field) != 0;
    case FieldType::Integer:
        return toWhole(value, field, std::numeric_limits<qint16>::min(),
                       std::numeric_limits<qint16>::max());
    case FieldType::Long:
        return toWhole(value, field, std::numeric_limits<qint32>::min(),
                       std::numeric_limits<qint32>::max());
    case FieldType::Single: {
        const double n = toNumber(value, field);
        // Only a finite number beyond the float range, such as 1e39, is an overflow. Infinities
        // and NaN pass through to the float conversion.
        if (std::isfinite(n) && std::abs(n) > std::numeric_limits<float>::max()) {
            throw DataError(EngineError::Overflow, source,
                            QStringLiteral("Overflow: %1 does not fit in the field '%2'.")
                                .arg(value.toString(), field.name));
        }
        return float(n);
    }
    case FieldType::Double:
        return toNumber(value, field);
    case FieldType::DateTime:
        return toDate(value, field);
    case FieldType::Text:
    case FieldType::Memo:
        return toText(value, field);
    case FieldType::LongBinary:
        // A LongBinary field takes only a byte array; text or numbers are refused, not encoded.
        if (value.typeId() != QMetaType::QByteArray)
            mismatch(value, field);
        return value;
    // Variant and other unknown type codes store the caller's value unchanged.
    default:
        return value;
    }
}
