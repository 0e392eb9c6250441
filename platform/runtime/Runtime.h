#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

/// Conversions and comparisons with the semantics of the classic BASIC runtime that the
/// business rules were written against: number parsing, rounding, date texts, pattern
/// matching, and the clock that stamps identifiers.
///
/// Values follow the data layer's convention: Empty is an invalid QVariant(), Null is
/// QVariant::fromValue(nullptr).
namespace rt {

/// The number at the start of `text`. Blanks, tabs and line feeds are ignored wherever they
/// are; reading stops at the first character that cannot belong to a number. Accepts a sign,
/// a decimal point (always '.'), an exponent with E or D, and the prefixes "&H" (hexadecimal)
/// and "&O" or "&" (octal). A prefixed value that fits in 16 bits is read as a signed 16-bit
/// number ("&HFFFF" is -1), otherwise as a signed 32-bit one. "" and texts without a number
/// give 0. Throws std::overflow_error ("Overflow") when the number is out of range.
double Val(const QString &text);

/// `value` rounded to a whole number, halves to the even neighbour (2.5 → 2, 3.5 → 4).
/// Throws std::overflow_error ("Overflow") when the result does not fit in 32 bits or
/// `value` is not a number. Callers that report runtime error numbers use 6 for it.
qint32 CLng(double value);

/// True when `value` can be read as a number: Empty, Booleans and numbers are; Null, dates
/// and other types are not. A text is when, blanks around it aside, it is a signed decimal
/// number with optional decimal point and exponent (E or D). An empty text is not.
bool IsNumeric(const QVariant &value);

/// `when` as "MMDDYYhhmmss": month, day, two-digit year, hour 00-23, minutes, seconds.
QString formatStamp(const QDateTime &when);

/// The short date text "MM/dd/yyyy", followed by " h:mm:ss AM" or " h:mm:ss PM" only when the
/// time (to the second) is not midnight. Every date the program shows, in its windows, lists
/// and reports, takes this one form.
QString shortDateText(const QDateTime &when);

/// Reads a date typed or shown to the user: "M/d/yyyy" or "M/d/yy" (years 00-29 are
/// 2000-2029, 30-99 are 1930-1999), optionally followed by a time "h:mm[:ss]" with or without
/// AM/PM; or the stored form. Blanks around the text are ignored. nullopt when the text is not
/// a valid date.
std::optional<QDateTime> parseDateText(const QString &text);

/// `when` in the stored form "YYYY-MM-DD HH:MM:SS" (text order is time order).
/// Throws std::invalid_argument for an invalid date.
QString toStoredDate(const QDateTime &when);

/// The date of a text in the stored form; nullopt when the text is not exactly that form or
/// not a valid date.
std::optional<QDateTime> fromStoredDate(const QString &text);

/// Pattern matching without regard to case: '*' any run of characters, '?' one character,
/// '#' one digit, "[a-z]" one character of a list or range, "[!a-z]" one character not in it.
/// "[[]", "[*]" and so on match the bracketed character itself; "[]" matches nothing.
/// Throws std::invalid_argument ("Invalid pattern string") for an unclosed '['.
bool like(const QString &text, const QString &pattern);

/// The present local date and time, or the fixed moment set by setFixedNow(). Every
/// identifier and time stamp the system makes reads this clock.
QDateTime now();

/// Fixes the moment now() returns (for tests); nullopt goes back to the system clock.
void setFixedNow(std::optional<QDateTime> moment);

} // namespace rt
