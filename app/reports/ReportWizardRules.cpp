/*
 * Derives the report wizard's data page from a report's filter code: the rows it shows, their
 * captions and date names, and which rows get a query-writer button. reportArguments reads the
 * same rows through reportDataRows and maps each row's chosen entry onto the argument of its kind,
 * so a code without a filter gives empty arguments.
 */
#include "app/reports/ReportWizardRules.h"

#include <algorithm>

std::optional<ReportDataRows> reportDataRows(const QVariant &filters)
{
    const ReportFilter *filter = reportFilter(filters);
    // reportFilter gives null for a code that names no kind; otherwise the filter's wizard rows
    // are copied into the result.
    return filter ? std::optional(filter->wizardRows) : std::nullopt;
}

QString reportDataCaption(ReportDataList list)
{
    switch (list) {
    case ReportDataList::None:
        return {};
    case ReportDataList::Documents:
        return QStringLiteral("Select a document");
    case ReportDataList::DocumentQueries:
        return QStringLiteral("Select a document query");
    case ReportDataList::Manuals:
        return QStringLiteral("Select a manual");
    case ReportDataList::ManualQueries:
        return QStringLiteral("Select a manual query");
    case ReportDataList::Users:
        return QStringLiteral("Select a user");
    case ReportDataList::UserQueries:
        return QStringLiteral("Select a user query");
    case ReportDataList::Revisions:
        return QStringLiteral("Select a revision");
    case ReportDataList::FirstDate:
        return QStringLiteral("Select a date range for Revisions");
    case ReportDataList::LastDate:
        return QStringLiteral("to");
    }
    return {};
}

QString reportDateName(ReportDataList list)
{
    // Any list other than FirstDate, even one that is not a date row, is named "Last date".
    return list == ReportDataList::FirstDate ? QStringLiteral("First date")
                                             : QStringLiteral("Last date");
}

bool isQueryList(ReportDataList list)
{
    return list == ReportDataList::DocumentQueries || list == ReportDataList::ManualQueries ||
           list == ReportDataList::UserQueries;
}

ReportArguments reportArguments(const QVariant &filters, const ReportDataChoices &choices,
                                const RecordIdentifiers &ids)
{
    ReportArguments a;
    const std::optional<ReportDataRows> rows = reportDataRows(filters);
    if (!rows)
        return a;
    // A range of dates is asked for when any row is FirstDate. DocQueryID then starts at -1 and
    // stays there unless a document-query row has a chosen entry.
    const bool byDate =
        std::find(rows->cbegin(), rows->cend(), ReportDataList::FirstDate) != rows->cend();
    if (byDate)
        a.DocQueryID = -1;
    for (size_t i = 0; i < rows->size(); ++i) {
        // Row i takes its choice from the slot of the same index; a row with nothing chosen leaves
        // its argument at the default.
        const std::optional<qint32> entry = choices.entries[i];
        if (!entry)
            continue;
        // Documents, manuals and users go through `ids` to become identifiers, while query and
        // revision numbers are passed as chosen. The date rows are handled after the loop.
        switch ((*rows)[i]) {
        case ReportDataList::Documents:
            a.DocumentID = ids.document(*entry);
            break;
        case ReportDataList::DocumentQueries:
            a.DocQueryID = *entry;
            break;
        case ReportDataList::Manuals:
            a.ManualID = ids.manual(*entry);
            break;
        case ReportDataList::ManualQueries:
            a.ManQueryID = *entry;
            break;
        case ReportDataList::Users:
            a.UserID = ids.user(*entry);
            break;
        case ReportDataList::UserQueries:
            a.UserQueryID = *entry;
            break;
        case ReportDataList::Revisions:
            a.RevisionID = *entry;
            break;
        default:
            break;
        }
    }
    // Dates go only as a pair: if either box is empty, neither is set, and DocQueryID keeps its
    // -1.
    if (byDate && !choices.firstDate.isEmpty() && !choices.lastDate.isEmpty()) {
        a.FirstDate = choices.firstDate;
        a.LastDate = choices.lastDate;
    }
    return a;
}
