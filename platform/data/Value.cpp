/*
 * Turns a field value into display text; Null and Empty give empty text.
 */
#include "platform/data/Value.h"

#include "platform/runtime/Runtime.h"

QString fieldText(const QVariant &value)
{
    if (isNull(value) || isEmpty(value))
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime:
        return rt::shortDateText(value.toDateTime());
    case QMetaType::QDate:
        // A date is widened to midnight so it shares the date-time formatting.
        return rt::shortDateText(value.toDate().startOfDay());
    default:
        return value.toString();
    }
}
