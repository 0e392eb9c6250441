/*
 * Splits a report summary's keywords at the first "|" into a filter code and a flag text; parse
 * fills the struct once, and flagOn then reads single flags from it.
 */
#include "app/reports/ReportKeywords.h"

#include "platform/data/DataError.h"
#include "platform/runtime/Runtime.h"

#include <stdexcept>

ReportKeywords ReportKeywords::parse(const QString &keywords)
{
    ReportKeywords parsed;
    const qsizetype bar = keywords.indexOf(QLatin1Char('|'));
    if (bar >= 0)
        parsed.flags = keywords.mid(bar + 1);
    try {
        parsed.filterCode = rt::CLng(rt::Val(bar >= 0 ? keywords.left(bar) : keywords));
    } catch (const std::overflow_error &) {
        throw DataError(EngineError::Overflow, QStringLiteral("ReadReportInfo"),
                        QStringLiteral("Overflow: the report's filter code '%1' is out of range.")
                            .arg(keywords));
    }
    return parsed;
}

bool ReportKeywords::flagOn(int position) const
{
    // Flags beyond the end of the text are off: for "3|01", flag 2 is on and flags 3 to 8 are off.
    return position >= 1 && position <= 8 && position <= flags.size() &&
           flags.at(position - 1) == QLatin1Char('1');
}
