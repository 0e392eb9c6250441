#include "dataserver/IncrementString.h"

#include "platform/runtime/Runtime.h"

#include <QLocale>

namespace {

/// The count of last characters of `s` that form a numeric tail: every suffix up to that
/// length is a number, the next one is not.
qsizetype numericTailLength(const QString &s)
{
    qsizetype k = 0;
    while (k < s.size() && rt::IsNumeric(s.right(k + 1)))
        ++k;
    return k;
}

bool isPlainDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

/// A string of decimal digits plus one, leading zeros kept ("0099" → "0100", "99" → "100").
QString incrementDigits(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    return u'1' + digits;
}

/// The numeric tail plus one, written as a plain number at least as wide as the tail.
QString incrementTail(const QString &tail)
{
    if (isPlainDigits(tail) && !tail.isEmpty())
        return incrementDigits(tail);
    // Blanks, a sign, a decimal point or an exponent: count up the value it reads as.
    const QString number =
        QLocale::c().toString(rt::Val(tail) + 1, 'f', QLocale::FloatingPointShortest);
    return number.rightJustified(tail.size(), u'0');
}

/// Counts up the rightmost ASCII letter of `s`, z and Z carrying to the left. False when no
/// letter could count up; every z and Z of `s` is then a or A.
bool incrementLetters(QString &s)
{
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const char16_t c = s[i].unicode();
        if ((c >= u'a' && c <= u'y') || (c >= u'A' && c <= u'Y')) {
            s[i] = QChar(c + 1);
            return true;
        }
        if (c == u'z')
            s[i] = u'a';
        else if (c == u'Z')
            s[i] = u'A';
    }
    return false;
}

} // namespace

QString IncrementString(const QString &s)
{
    const qsizetype k = numericTailLength(s);
    if (k != 0 || rt::IsNumeric(s))
        return s.left(s.size() - k) + incrementTail(s.right(k));

    QString text = s;
    if (incrementLetters(text))
        return text;
    return IncrementString(text + u'1');
}
