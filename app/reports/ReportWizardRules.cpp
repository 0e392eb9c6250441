#include "app/reports/ReportWizardRules.h"

#include "platform/data/Value.h"

namespace {

/// The filter code that asks for a document query and a range of effective dates.
constexpr int revisionsByDateCode = 21;

} // namespace

std::optional<ReportDataRows> reportDataRows(const QVariant &filters)
{
    using enum ReportDataList;
    if (isNull(filters))
        return std::nullopt;
    switch (filters.toInt()) {
    case 0:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return ReportDataRows{None, Documents, None};
    case 1:
        return ReportDataRows{None, DocumentQueries, None};
    case revisionsByDateCode:
        return ReportDataRows{DocumentQueries, FirstDate, LastDate};
    case 2:
    case 16:
    case 17:
        return ReportDataRows{None, Manuals, None};
    case 3:
        return ReportDataRows{None, ManualQueries, None};
    case 4:
    case 18:
    case 19:
    case 20:
        return ReportDataRows{None, Users, None};
    case 5:
        return ReportDataRows{None, UserQueries, None};
    case 6:
        return ReportDataRows{None, Revisions, None};
    case 10:
        return ReportDataRows{ManualQueries, DocumentQueries, Users};
    default:
        return std::nullopt;
    }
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
    const bool byDate = filters.toInt() == revisionsByDateCode;
    if (byDate)
        a.DocQueryID = -1;
    for (size_t i = 0; i < rows->size(); ++i) {
        const std::optional<qint32> entry = choices.entries[i];
        if (!entry)
            continue;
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
    if (byDate && !choices.firstDate.isEmpty() && !choices.lastDate.isEmpty()) {
        a.FirstDate = choices.firstDate;
        a.LastDate = choices.lastDate;
    }
    return a;
}
