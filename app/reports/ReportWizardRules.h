#pragma once

#include "app/reports/ReportDefinitions.h"

#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

// The rules of the report wizard's data page: which rows it shows for a report's filter code,
// and what the user's choices on them hand to PrintReport.

/// The rows the data page shows for a report of filter code `filters` (the table of
/// reportFilters); nothing for a code that names no kind (also Null), whose data page is
/// passed over.
std::optional<ReportDataRows> reportDataRows(const QVariant &filters);

/// The caption above a row; empty for None.
QString reportDataCaption(ReportDataList list);

/// The name by which a refusal of a typed date names the box of `list`, FirstDate ("First
/// date") or LastDate ("Last date").
QString reportDateName(ReportDataList list);

/// Whether `list` is a list of stored queries, which has a "..." button beside it that opens
/// the query writer of its kind.
bool isQueryList(ReportDataList list);

/// What the data page chose: for each row the number (item data) of the entry chosen in its
/// list, and the texts of the two date boxes.
struct ReportDataChoices
{
    std::array<std::optional<qint32>, 3> entries{};
    QString firstDate{}, lastDate{};
};

/// Turns the number of a chosen document, manual or user into its identifier.
struct RecordIdentifiers
{
    std::function<QString(qint32)> document, manual, user;
};

/// What the wizard hands to PrintReport, besides the report, the sort text and the print flag,
/// for a report of filter code `filters` from the choices of its rows; what is not chosen
/// stays empty or 0. A kind that asks for a range of dates passes the document query -1
/// (every document) when none is chosen, and its dates only when both are filled.
ReportArguments reportArguments(const QVariant &filters, const ReportDataChoices &choices,
                                const RecordIdentifiers &ids);
