/*
 * Implements the BASIC-style conversions that the header declares. Val strips blanks from a text,
 * then reads it either through prefixedValue for "&H", "&O" or "&" numbers, or through
 * decimalPrefix and the C locale. Val and CLng throw the same exception, from overflow(). Date
 * texts use fixed C-locale formats, and parseDateText tries the stored form through fromStoredDate
 * before the month/day/year form. like() first turns a pattern into tokens that each match one
 * character or a run, then walks the text and the tokens together. now() and setFixedNow() share
 * one optional moment guarded by a mutex.
 */
#include "platform/runtime/Runtime.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace rt {

namespace {

// Shared by toStoredDate and fromStoredDate, so that writing and reading use the same layout.
const char *const storedFormat = "yyyy-MM-dd HH:mm:ss";

[[noreturn]] void overflow()
{
    throw std::overflow_error("Overflow");
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

/// The value of a "&H"/"&O" number whose digits start at `pos` of `s`.
double prefixedValue(const QString &s, qsizetype pos, int base)
{
    // The value is unsigned and checked after each digit, so anything over 32 bits throws before
    // the 64-bit value could wrap. Digits are looked up lower-cased, and the first one not below
    // `base` ends the number: "&O78" reads as 7.
    quint64 value = 0;
    for (; pos < s.size(); ++pos) {
        const auto digit = QStringLiteral("0123456789abcdef").indexOf(s.at(pos).toLower());
        if (digit < 0 || digit >= base)
            break;
        value = value * quint64(base) + quint64(digit);
        if (value > 0xFFFFFFFFu)
            overflow();
    }
    // The bits are reinterpreted, not range-checked: 0xFFFF gives -1 as 16 bits, 0x10000 stays
    // 65536, and 0xFFFFFFFF gives -1 as 32 bits.
    if (value <= 0xFFFFu)
        return qint16(quint16(value));
    return qint32(quint32(value));
}

/// The longest prefix of `s` that reads as a decimal number, in C-locale form.
QString decimalPrefix(const QString &s)
{
    QString number;
    qsizetype i = 0;
    if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-'))
        number += s.at(i++);
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // Only the first point counts, so "1.2.3" reads as "1.2".
        if (c == u'.' && !point)
            point = true;
        else if (!isDigit(c))
            break;
        number += c;
    }
    // A D exponent is rewritten as e for the C-locale reader. The exponent is kept only when it
    // has digits, so "5E" reads as 5 and "1D2" reads as 100.
    if (i < s.size() && QStringLiteral("eEdD").contains(s.at(i))) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < s.size() && (s.at(j) == u'+' || s.at(j) == u'-'))
            exponent += s.at(j++);
        const qsizetype firstDigit = j;
        while (j < s.size() && isDigit(s.at(j)))
            exponent += s.at(j++);
        if (j > firstDigit)
            number += exponent;
    }
    return number;
}

/// One element of a `like` pattern; each matches exactly one character except a run.
struct PatternToken
{
    enum Kind { Run, AnyChar, Digit, Set } kind;
    QString ranges; // for Set: pairs of first and last character, case-folded
    bool negated = false;

    bool matches(QChar c) const
    {
        switch (kind) {
        case AnyChar:
            return true;
        case Digit:
            return isDigit(c);
        case Set:
            break;
        case Run:
            return false;
        }
        const QChar folded = c.toCaseFolded();
        bool inSet = false;
        // Because the ends are folded, "[A-C]" matches "b". A plain character is stored as a range
        // from itself to itself.
        for (qsizetype i = 0; i + 1 < ranges.size() && !inSet; i += 2)
            inSet = folded >= ranges.at(i) && folded <= ranges.at(i + 1);
        // `negated` flips the answer: "[!a]" matches every character except a and A.
        return inSet != negated;
    }
};

/// The character list of a bracket whose content starts at `pos`; moves `pos` past the ']'.
PatternToken bracketToken(const QString &pattern, qsizetype &pos)
{
    PatternToken token{PatternToken::Set, {}, false};
    // The first ']' after the '[' closes the list, which is how "[[]" comes to hold just "[".
    const qsizetype close = pattern.indexOf(u']', pos);
    if (close < 0)
        throw std::invalid_argument("Invalid pattern string");
    QString list = pattern.mid(pos, close - pos);
    pos = close + 1;
    if (list.startsWith(u'!')) {
        token.negated = true;
        list.remove(0, 1);
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar first = list.at(i).toCaseFolded();
        // A '-' first or last in the list stands for itself.
        if (i + 2 < list.size() && list.at(i + 1) == u'-') {
            token.ranges += first;
            token.ranges += list.at(i + 2).toCaseFolded();
            i += 2;
        } else {
            token.ranges += first;
            token.ranges += first;
        }
    }
    return token;
}

QList<PatternToken> patternTokens(const QString &pattern)
{
    QList<PatternToken> tokens;
    for (qsizetype pos = 0; pos < pattern.size();) {
        const QChar c = pattern.at(pos++);
        if (c == u'*')
            tokens.append({PatternToken::Run, {}, false});
        else if (c == u'?')
            tokens.append({PatternToken::AnyChar, {}, false});
        else if (c == u'#')
            tokens.append({PatternToken::Digit, {}, false});
        else if (c == u'[' && pos < pattern.size() && pattern.at(pos) == u']')
            ++pos; // "[]" matches the empty text
        else if (c == u'[')
            tokens.append(bracketToken(pattern, pos));
        else
            tokens.append({PatternToken::Set, QString(2, c.toCaseFolded()), false});
    }
    return tokens;
}

// Guards fixedNow, which now() and setFixedNow() may touch from different threads.
std::mutex clockMutex;
std::optional<QDateTime> fixedNow;

} // namespace

double Val(const QString &text)
{
    QString s;
    // Blanks are dropped everywhere, not only at the ends: " 1 2 " reads as 12.
    for (const QChar c : text) {
        if (!isBlank(c))
            s += c;
    }
    if (s.startsWith(u'&')) {
        if (s.size() > 1 && s.at(1).toUpper() == u'H')
            return prefixedValue(s, 2, 16);
        if (s.size() > 1 && s.at(1).toUpper() == u'O')
            return prefixedValue(s, 2, 8);
        // A bare "&" is octal: "&17" is 15.
        return prefixedValue(s, 1, 8);
    }
    // An empty or sign-only prefix fails to convert and gives 0, the value of a text without a
    // number. An infinite result throws Overflow.
    const double value = QLocale::c().toDouble(decimalPrefix(s));
    if (std::isinf(value))
        overflow();
    return value;
}

qint32 CLng(double value)
{
    // The default floating-point rounding mode rounds halves to even.
    const double rounded = std::nearbyint(value);
    // The test is written as a negated range so that NaN, which fails every comparison, throws as
    // well.
    if (!(rounded >= std::numeric_limits<qint32>::min() &&
          rounded <= std::numeric_limits<qint32>::max()))
        overflow();
    return qint32(rounded);
}

bool IsNumeric(const QVariant &value)
{
    // Empty counts as numeric. Null has its own type, which falls to the default case and is not
    // numeric.
    if (!value.isValid())
        return true;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    case QMetaType::QString: {
        // Blanks may stand between the sign and the digits ("- 5" passes). At least one digit is
        // required, so "" and "." fail.
        static const QRegularExpression number(
            QStringLiteral(R"(^[ \t]*[+-]?[ \t]*(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?[ \t]*$)"));
        return number.match(value.toString()).hasMatch();
    }
    default:
        return false;
    }
}

QString formatStamp(const QDateTime &when)
{
    return QLocale::c().toString(when, QStringLiteral("MMddyyHHmmss"));
}

QString shortDateText(const QDateTime &when)
{
    const QLocale c = QLocale::c();
    QString text = c.toString(when.date(), QStringLiteral("MM/dd/yyyy"));
    const QTime t = when.time();
    // Milliseconds are not looked at: 00:00:00.500 still prints the date alone.
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0)
        text += c.toString(when.time(), QStringLiteral(" h:mm:ss AP"));
    return text;
}

std::optional<QDateTime> parseDateText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The stored form is tried before the short form.
    if (const auto stored = fromStoredDate(trimmed))
        return stored;

    static const QRegularExpression shortForm(QStringLiteral(
        R"(^(\d{1,2})/(\d{1,2})/(\d{4}|\d{2})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?$)"));
    const QRegularExpressionMatch m = shortForm.match(trimmed);
    if (!m.hasMatch())
        return std::nullopt;

    int year = m.captured(3).toInt();
    // Two-digit years pivot at 30: "29" gives 2029 and "30" gives 1930.
    if (m.capturedLength(3) == 2)
        year += year < 30 ? 2000 : 1900;
    const QDate date(year, m.captured(1).toInt(), m.captured(2).toInt());

    int hour = m.captured(4).toInt();
    const QString meridiem = m.captured(7).toUpper();
    if (!meridiem.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // 12 AM maps to hour 0, 12 PM to 12, and 1 PM to 13. Without AM/PM the hour is read as
        // 0-23, and when there is no time at all the empty captures read as 0, which is midnight.
        hour = hour % 12 + (meridiem == u"PM" ? 12 : 0);
    }
    const QTime time(hour, m.captured(5).toInt(), m.captured(6).toInt());
    // QDate and QTime refuse impossible values such as 02/30 or 24:00, and those texts give
    // nullopt.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

QString toStoredDate(const QDateTime &when)
{
    if (!when.isValid())
        throw std::invalid_argument("An invalid date has no stored form");
    return QLocale::c().toString(when, QString::fromLatin1(storedFormat));
}

std::optional<QDateTime> fromStoredDate(const QString &text)
{
    static const QRegularExpression storedForm(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$)"));
    // The pattern fixes the layout and the digit counts; fromString then refuses values such as
    // month 13.
    if (!storedForm.match(text).hasMatch())
        return std::nullopt;
    const QDateTime when = QDateTime::fromString(text, QString::fromLatin1(storedFormat));
    if (!when.isValid())
        return std::nullopt;
    return when;
}

bool like(const QString &text, const QString &pattern)
{
    const QList<PatternToken> tokens = patternTokens(pattern);
    // Greedy matching that, on a mismatch, lets the last run take one more character.
    qsizetype t = 0, p = 0;
    qsizetype runToken = -1, runText = 0;
    while (t < text.size()) {
        if (p < tokens.size() && tokens.at(p).kind == PatternToken::Run) {
            runToken = p++;
            runText = t;
        } else if (p < tokens.size() && tokens.at(p).matches(text.at(t))) {
            ++p;
            ++t;
        } else if (runToken >= 0) {
            p = runToken + 1;
            t = ++runText;
        } else {
            return false;
        }
    }
    // Trailing runs may match nothing, so "ab*" matches "ab".
    while (p < tokens.size() && tokens.at(p).kind == PatternToken::Run)
        ++p;
    return p == tokens.size();
}

QDateTime now()
{
    // The optional is copied under the lock, so a concurrent setFixedNow cannot change it halfway
    // through the read.
    std::lock_guard lock(clockMutex);
    return fixedNow ? *fixedNow : QDateTime::currentDateTime();
}

void setFixedNow(std::optional<QDateTime> moment)
{
    std::lock_guard lock(clockMutex);
    fixedNow = std::move(moment);
}

} // namespace rt
