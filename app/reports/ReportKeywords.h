#pragma once

#include <QString>

/// What the keywords of a report file's summary say: the report's filter code, then "|" and
/// up to eight window flags ("3|01000000").
struct ReportKeywords
{
    /// The number at the start of the text before the first "|" (the whole keywords when they
    /// hold no "|"), rounded to a whole number, halves to the even one; 0 when there is none.
    qint32 filterCode = 0;
    /// The text after the first "|"; empty without one.
    QString flags;

    /// Throws DataError 6 (overflow) when the filter code does not fit in 32 bits.
    static ReportKeywords parse(const QString &keywords);

    /// True when flag `position` (1 to 8) is "1"; a missing flag is not on.
    bool flagOn(int position) const;
};
