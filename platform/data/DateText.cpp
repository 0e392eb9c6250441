/*
 * Converts between QDateTime and two text forms. toStored writes the fixed form "yyyy-MM-dd
 * HH:mm:ss", and fromStored reads it back with a digit-by-digit scan. parse accepts looser text:
 * it tries the stored form first, then month/day/year with an optional time and AM/PM.
 */
#include "platform/data/DateText.h"

#include <QRegularExpression>

QString DateText::toStored(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime DateText::fromStored(const QString &text)
{
    // Hand-parsed: this runs for every date read from a recordset.
    if (text.size() != 19)
        return {};
    const QChar *c = text.constData();
    int numbers[6];
    const int starts[6] = {0, 5, 8, 11, 14, 17};
    const int lengths[6] = {4, 2, 2, 2, 2, 2};
    // Each of the six numbers is read at a fixed offset: a four-digit year at 0, then two digits
    // each at 5, 8, 11, 14 and 17. A non-digit in any of them gives an invalid result, as does a
    // number out of range such as month 13, through an invalid QDate or QTime.
    for (int i = 0; i < 6; ++i) {
        int n = 0;
        for (int k = starts[i]; k < starts[i] + lengths[i]; ++k) {
            const char16_t d = c[k].unicode();
            if (d < u'0' || d > u'9')
                return {};
            n = n * 10 + (d - u'0');
        }
        numbers[i] = n;
    }
    return QDateTime(QDate(numbers[0], numbers[1], numbers[2]),
                     QTime(numbers[3], numbers[4], numbers[5]));
}

std::optional<QDateTime> DateText::parse(const QString &text)
{
    const QString t = text.trimmed();
    if (const QDateTime stored = fromStored(t); stored.isValid())
        return stored;
    static const QRegularExpression shortDate(QStringLiteral(
        R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?$)"));
    const auto m = shortDate.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    // With no time part the time captures are empty and toInt gives 0, so "3/4/2024" means
    // midnight.
    int hour = m.captured(4).toInt();
    const QString half = m.captured(7).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12, 3 PM becomes 15; hours outside 1 to 12 were refused
        // above when a suffix is present.
        hour = hour % 12 + (half == QLatin1String("PM") ? 12 : 0);
    }
    const QTime time(hour, m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}
