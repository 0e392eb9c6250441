/*
 * Reads and writes dates in month/day/year form whatever the locale: text() writes MM/dd/yyyy in
 * the C locale, and read() accepts that form or a year-first one. The locale serves only words(),
 * which spells a date out in its long format without the weekday so users see how a typed text was
 * taken, and mayBeMisread, which flags texts that a user of a day-first locale may have meant the
 * other way round.
 */
#include "platform/runtime/DateForm.h"

#include "platform/runtime/Runtime.h"

#include <QRegularExpression>

namespace {

/// True when the locale's short dates name the day before the month ("dd.MM.yyyy").
bool writesDayFirst(const QLocale &locale)
{
    // Letters inside quoted literal text of the format are skipped.
    bool quoted = false;
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'd' || c == u'M'))
            return c == u'd';
    }
    // A format naming neither day nor month counts as month first.
    return false;
}

/// The locale's long date format without its weekday and the punctuation that parts it from
/// the date.
QString withoutWeekday(const QLocale &locale)
{
    static const QRegularExpression weekday(QStringLiteral("[\\s,]*\\bdddd\\b[\\s,]*"));
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Example: "dddd, MMMM d, yyyy" loses its leading "dddd, " whole, giving "MMMM d, yyyy".
    const QRegularExpressionMatch m = weekday.match(format);
    if (!m.hasMatch())
        return format;
    // A blank keeps apart the parts on either side of a weekday in the middle.
    const bool inside = m.capturedStart() > 0 && m.capturedEnd() < format.size();
    return format.replace(m.capturedStart(), m.capturedLength(),
                          inside ? QStringLiteral(" ") : QString());
}

} // namespace

DateForm::DateForm(const QLocale &locale)
    : m_locale(locale), m_wordsFormat(withoutWeekday(locale)), m_dayFirst(writesDayFirst(locale))
{
}

QString DateForm::form() const
{
    return QStringLiteral("month/day/year");
}

QString DateForm::example() const
{
    // December 31 is used because 31 cannot be read as a month.
    return text(QDate(rt::now().date().year(), 12, 31));
}

QString DateForm::text(QDate date) const
{
    return QLocale::c().toString(date, QStringLiteral("MM/dd/yyyy"));
}

std::optional<QDate> DateForm::read(const QString &typed) const
{
    // The year-first form is read as the month/day/year it names, time and all.
    static const QRegularExpression yearFirst(
        QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?=\s|$))"));
    QString text = typed.trimmed();
    const QRegularExpressionMatch m = yearFirst.match(text);
    if (m.hasMatch()) {
        // Year, month and day are rewritten as month/day/year, and whatever follows, such as a
        // time, is left for parseDateText.
        text.replace(0, m.capturedLength(),
                     QStringLiteral("%1/%2/%3").arg(m.captured(2), m.captured(3), m.captured(1)));
    }
    const std::optional<QDateTime> when = rt::parseDateText(text);
    if (!when)
        return std::nullopt;
    return when->date();
}

bool DateForm::mayBeMisread(const QString &typed) const
{
    static const QRegularExpression monthDay(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/)"));
    const QRegularExpressionMatch m = monthDay.match(typed.trimmed());
    // Only a day-first locale, a text opening with two numbers and slashes, and a text that reads
    // as a date at all can give a misreading.
    if (!m_dayFirst || !m.hasMatch() || !read(typed))
        return false;
    const int month = m.captured(1).toInt();
    const int day = m.captured(2).toInt();
    // Example: "3/4/..." reads as month 3, day 4, but may be meant as day 3 of month 4; "3/3/..."
    // and "3/13/..." have no other reading.
    return day <= 12 && day != month;
}

QString DateForm::words(QDate date) const
{
    return m_locale.toString(date, m_wordsFormat);
}

QString DateForm::reading(const QString &typed) const
{
    // An empty entry shows the expected form as a hint.
    if (typed.trimmed().isEmpty())
        return form();
    if (const std::optional<QDate> date = read(typed))
        return words(*date);
    return QStringLiteral("type %1").arg(form());
}

QString DateForm::refusal(const QString &field, const QString &typed) const
{
    const QString rule = QStringLiteral("\"%1\" is not a date.  Please type it as %2, such as %3.")
                             .arg(typed.trimmed(), form(), example());
    return field.isEmpty() ? rule : field + QStringLiteral(": ") + rule;
}
