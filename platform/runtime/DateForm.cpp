#include "platform/runtime/DateForm.h"

#include "platform/runtime/Runtime.h"

#include <QRegularExpression>

namespace {

QChar separatorOf(const QLocale &locale)
{
    bool quoted = false;
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && !c.isLetter() && !c.isSpace())
            return c;
    }
    return u'/';
}

/// The locale's long date format without its weekday and the punctuation that parts it from
/// the date.
QString withoutWeekday(const QLocale &locale)
{
    static const QRegularExpression weekday(QStringLiteral("[\\s,]*\\bdddd\\b[\\s,]*"));
    QString format = locale.dateFormat(QLocale::LongFormat);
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
    : m_locale(locale), m_separator(separatorOf(locale)), m_wordsFormat(withoutWeekday(locale))
{
}

QString DateForm::form() const
{
    return QStringLiteral("month%1day%1year").arg(m_separator);
}

QString DateForm::example() const
{
    return text(QDate(rt::now().date().year(), 12, 31));
}

QString DateForm::text(QDate date) const
{
    return QLocale::c().toString(date, QStringLiteral("MM/dd/yyyy")).replace(u'/', m_separator);
}

std::optional<QDate> DateForm::read(const QString &typed) const
{
    std::optional<QDateTime> when = rt::parseDateText(typed);
    if (!when && m_separator != u'/') {
        // The locale's separator stands for "/" in the date before a time, and only in a date
        // that has no "/": one text never mixes the two.
        QString text = typed.trimmed();
        static const QRegularExpression blank(QStringLiteral("\\s"));
        const qsizetype blankAt = text.indexOf(blank);
        const qsizetype end = blankAt < 0 ? text.size() : blankAt;
        if (!text.left(end).contains(u'/')) {
            for (qsizetype i = 0; i < end; ++i) {
                if (text.at(i) == m_separator)
                    text[i] = u'/';
            }
            when = rt::parseDateText(text);
        }
    }
    if (!when)
        return std::nullopt;
    return when->date();
}

QString DateForm::words(QDate date) const
{
    return m_locale.toString(date, m_wordsFormat);
}

QString DateForm::reading(const QString &typed) const
{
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
