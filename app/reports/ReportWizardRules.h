#pragma once

#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

// The rules of the report wizard's data page: which rows it shows for a report's filter code,
// and what the user's choices on them hand to PrintReport.

/// What one row of the data page offers.
enum class ReportDataList {
    None,
    Documents,
    DocumentQueries,
    Manuals,
    ManualQueries,
    Users,
    UserQueries,
    Revisions,
    /// The first date of a range of effective dates.
    FirstDate,
    /// The last date of the range.
    LastDate,
};

/// The three rows of the data page, from the top.
using ReportDataRows = std::array<ReportDataList, 3>;

/// The rows the data page shows for a report of filter code `filters`; nothing for a code
/// that asks for no data (also Null), whose data page is passed over.
std::optional<ReportDataRows> reportDataRows(const QVariant &filters);

/// The caption above a row; empty for None.
QString reportDataCaption(ReportDataList list);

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

/// What the wizard hands to PrintReport besides the report, the sort text and the print flag.
/// What is not chosen stays empty or 0.
struct ReportArguments
{
    QString UserID{};
    qint32 UserQueryID = 0;
    QString DocumentID{};
    qint32 DocQueryID = 0;
    QString ManualID{};
    qint32 ManQueryID = 0;
    qint32 RevisionID = 0;
    QString FirstDate{}, LastDate{};

    bool operator==(const ReportArguments &) const = default;
};

/// The arguments for a report of filter code `filters` from the choices of its rows. Code 21
/// passes the document query -1 (every document) when none is chosen, and its dates only
/// when both are filled.
ReportArguments reportArguments(const QVariant &filters, const ReportDataChoices &choices,
                                const RecordIdentifiers &ids);
