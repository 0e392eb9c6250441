/*
 * Turns row values into keys for group breaks and links, and orders pairs of values. Both treat
 * any value that isNull or isEmpty reports as one kind: keyOf gives them all one shared key, and
 * compareValues puts them before every other value.
 */
#include "platform/report/ValueComparison.h"

#include "platform/data/Value.h"
#include "platform/report/ReportDefinition.h"
#include "platform/runtime/GeneralOrder.h"

#include <QDateTime>

QString keyOf(const QVariant &value, int condition)
{
    // All null or empty values share this one key, so they form a single group.
    if (isNull(value) || isEmpty(value))
        return QStringLiteral("\x01");
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDate date = value.toDateTime().date();
        switch (condition) {
        case GroupCondition::Daily:
            return date.toString(Qt::ISODate);
        case GroupCondition::Weekly: {
            int year = 0;
            // The year comes from weekNumber, not from the date, so days near a year's ends group
            // with the week they fall in.
            const int week = date.weekNumber(&year);
            return QStringLiteral("%1-W%2").arg(year).arg(week);
        }
        case GroupCondition::Monthly:
            return date.toString(QStringLiteral("yyyy-MM"));
        case GroupCondition::Quarterly:
            // Example: month 5 gives (5 + 2) / 3 = 2, so Q2; month 12 gives 14 / 3 = 4.
            return QStringLiteral("%1-Q%2").arg(date.year()).arg((date.month() + 2) / 3);
        case GroupCondition::Yearly:
            return QString::number(date.year());
        default:
            return value.toDateTime().toString(Qt::ISODate);
        }
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QString:
        return value.toString().toCaseFolded();
    default:
        return value.toString();
    }
}

int compareValues(const QVariant &a, const QVariant &b)
{
    const bool aNull = isNull(a) || isEmpty(a), bNull = isNull(b) || isEmpty(b);
    // Example: null against a value gives 0 - 1 = -1, so null sorts first; two nulls give 0.
    if (aNull || bNull)
        return int(bNull) - int(aNull);
    // When either side is text, both are compared as strings, even a number against a text.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return GeneralOrder::compare(a.toString(), b.toString());
    const QPartialOrdering order = QVariant::compare(a, b);
    // Values that cannot be ordered count as equal.
    return order == QPartialOrdering::Less ? -1 : order == QPartialOrdering::Greater ? 1 : 0;
}
