#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

/// Literals for SQL that has to be handed on as text instead of being run with bound values
/// (the WHERE clauses that stored queries make for their callers' statements).
///
/// Every value placed into such a text goes through quote(): the result is always one
/// complete literal, so nothing a user typed can become SQL syntax. The literals fit the
/// database's layout: text columns compare without regard to case, dates are stored as the
/// text "YYYY-MM-DD HH:MM:SS".
namespace SqlLiteral {

enum class Kind {
    /// 'text': the value's text between apostrophes, every apostrophe doubled.
    Text,
    /// '%text%' ESCAPE '\' for use after Like: matches any text that contains the value's
    /// text. '\', '%' and '_' in the text are escaped, so they match only themselves, and
    /// apostrophes are doubled.
    Contains,
    /// 'YYYY-MM-DD HH:MM:SS': the stored form of the date the value stands for (dateValue()).
    Date,
    /// The number the value stands for, in SQL's own notation (7, -2.5, 1e+20). A text
    /// counts when it is a decimal number, blanks around it aside.
    Number,
};

/// The literal of `value` as `kind`.
/// Throws DataError 94 (invalid use of Null) for a Null date or number, and 13 (type
/// mismatch) for any other value that is not a date (Date) or not a number (Number).
QString quote(const QVariant &value, Kind kind);

/// The date and time that `value` stands for: a date or date-time value as it is (a date at
/// midnight), a text as rt::parseDateText reads it ("3/15/2024", "3/15/24 2:30 PM", the
/// stored form). Nothing for any other value (Null and Empty too); the data layer reads the
/// values given for date fields the same way.
std::optional<QDateTime> asDate(const QVariant &value);

/// asDate() for a value that must be a date: throws DataError 94 for Null and 13 for anything
/// else that is not one.
QDateTime dateValue(const QVariant &value);

} // namespace SqlLiteral
