/*
 * Holds the table that gives each report definition's `Filters` code its meaning (the editor's
 * caption, the wizard's three data rows, what PrintReport requires with its message, and the
 * window boxes to enable), and answers questions against it. reportFilter() finds a kind by code,
 * and missingReportData() checks a ReportArguments against that kind's requirement through
 * hasRequiredData(). The remaining functions check a location's form and place a chosen report
 * file in the database's folder. Both tables are built once, on first call, and live until the
 * program ends, so pointers into them stay valid.
 */
#include "app/reports/ReportDefinitions.h"

#include "platform/data/Value.h"
#include "platform/files/FileOps.h"
#include "platform/files/PathParts.h"

#include <QFileInfo>
#include <algorithm>

namespace {
namespace box {

/// The editor's window boxes.
enum { Personal = 1, DocumentList, Document, ManualList, Manual, UserList, User, Revision };

} // namespace box

/// Whether `a` holds what `required` asks for.
bool hasRequiredData(ReportRequirement required, const ReportArguments &a)
{
    // Each requirement is met by a non-empty text or a non-zero number in the matching argument.
    switch (required) {
    case ReportRequirement::Nothing:
        return true;
    case ReportRequirement::Document:
        return !a.DocumentID.isEmpty();
    case ReportRequirement::DocumentQuery:
        return a.DocQueryID != 0;
    case ReportRequirement::Manual:
        return !a.ManualID.isEmpty();
    case ReportRequirement::ManualQuery:
        return a.ManQueryID != 0;
    case ReportRequirement::User:
        return !a.UserID.isEmpty();
    case ReportRequirement::UserQuery:
        return a.UserQueryID != 0;
    case ReportRequirement::Revision:
        return a.RevisionID != 0;
    case ReportRequirement::AnyRecord:
        // RevisionID is not among these, so a revision alone does not satisfy code 10.
        return !a.UserID.isEmpty() || !a.ManualID.isEmpty() || !a.DocumentID.isEmpty() ||
               a.UserQueryID != 0 || a.DocQueryID != 0 || a.ManQueryID != 0;
    }
    // Reached only for a value outside the enumerators, which then counts as met.
    return true;
}

} // namespace

const QList<ReportWindowFlag> &reportWindowFlags()
{
    // The box numbers come from box, which starts at Personal = 1, so the entries run 1 to 8 in
    // the editor's order.
    static const QList<ReportWindowFlag> flags = {
        {box::Personal, "AutoPersonal", "Personal Window"},
        {box::DocumentList, "AutoDocumentList", "Document List"},
        {box::Document, "AutoDocument", "Document Detail"},
        {box::ManualList, "AutoManualList", "Manual List"},
        {box::Manual, "AutoManual", "Manual Detail"},
        {box::UserList, "AutoUserList", "User List"},
        {box::User, "AutoUser", "User Detail"},
        {box::Revision, "AutoRevision", "Revision Detail"},
    };
    return flags;
}

const QList<ReportFilter> &reportFilters()
{
    using enum ReportDataList;
    using enum ReportRequirement;
    // The kinds of one record: the wizard asks for the record, PrintReport requires it.
    const auto document = [](int code, const char *caption) {
        return ReportFilter{
            code,           caption, {None, Documents, None}, Document, "No Document Specified",
            {box::Document}};
    };
    // Takes the message as an argument because code 2 says "No Manual Specified" while 16 and 17
    // say "No Manuals Specified".
    const auto manual = [](int code, const char *caption, const char *missing) {
        return ReportFilter{code, caption, {None, Manuals, None}, Manual, missing, {box::Manual}};
    };
    // User kinds are enabled both in the user detail box and in the personal window.
    const auto user = [](int code, const char *caption) {
        return ReportFilter{code,
                            caption,
                            {None, Users, None},
                            User,
                            "No User Specified",
                            {box::User, box::Personal}};
    };
    // Listed in the editor's order, not by code. Code 21 requires Nothing with an empty message,
    // so missingReportData() always returns empty for it.
    static const QList<ReportFilter> filters = {
        {1,
         "A Group of Documents",
         {None, DocumentQueries, None},
         DocumentQuery,
         "No Documents Specified",
         {box::DocumentList}},
        // Without a query every document; without a date the widest range.
        {21,
         "A Group of Documents and their Revisions",
         {DocumentQueries, FirstDate, LastDate},
         Nothing,
         {},
         {box::DocumentList}},
        document(0, "A Document and its Revisions"),
        document(11, "A Document and its Released Copies"),
        document(12, "A Document and its Users"),
        document(13, "A Document and its Owners"),
        document(14, "A Document and its Approvers"),
        document(15, "A Document and the manuals it is in"),
        {3,
         "A Group of Manuals",
         {None, ManualQueries, None},
         ManualQuery,
         "No Manuals Specified",
         {box::ManualList}},
        manual(2, "A Manual and its contents", "No Manual Specified"),
        manual(16, "A Manual and its Released Copies", "No Manuals Specified"),
        manual(17, "A Manual and its Users", "No Manuals Specified"),
        {5,
         "A Group of Users",
         {None, UserQueries, None},
         UserQuery,
         "No Users Specified",
         {box::UserList}},
        user(4, "A User and their released Copies"),
        user(18, "A User and the Manuals and Documents they use"),
        user(19, "A User and the documents they own"),
        user(20, "A User and the documents they approve"),
        {6,
         "A Revision",
         {None, Revisions, None},
         Revision,
         "No Revisions Specified",
         {box::Revision}},
        {10,
         "Released Copies",
         {ManualQueries, DocumentQueries, Users},
         AnyRecord,
         "No records specified",
         {box::DocumentList, box::ManualList, box::User, box::Document}},
    };
    return filters;
}

const ReportFilter *reportFilter(int code)
{
    const QList<ReportFilter> &filters = reportFilters();
    // A linear search over the nineteen entries, whose codes are all distinct, so the first match
    // is the only one.
    const auto found = std::find_if(filters.cbegin(), filters.cend(),
                                    [code](const ReportFilter &f) { return f.code == code; });
    return found == filters.cend() ? nullptr : &*found;
}

const ReportFilter *reportFilter(const QVariant &filters)
{
    // A non-numeric value such as "abc" gives 0 from toInt() and so names code 0, the document
    // kind.
    return isNull(filters) ? nullptr : reportFilter(filters.toInt());
}

QString missingReportData(const ReportFilter &filter, const ReportArguments &a)
{
    return hasRequiredData(filter.required, a) ? QString() : filter.missingMessage;
}

bool isReportFileName(const QString &location)
{
    // Empty means no file has been chosen yet.
    if (location.isEmpty())
        return true;
    // For example, "a.rpt" passes, while "Sub/a.rpt", "C:\\a.rpt" and ".." are refused; a name
    // such as "..a.rpt" still passes.
    return !location.contains(QLatin1Char('/')) && !location.contains(QLatin1Char('\\')) &&
           location != QLatin1String(".") && location != QLatin1String("..");
}

ReportFilePlace placeOfReportFile(const QString &source, const QString &folder)
{
    // Plain concatenation, so `folder` must end with its separator: "/db/" with "/home/x/a.rpt"
    // gives "/db/a.rpt".
    const QString target = folder + GetFileNamePart(source);
    if (!QFileInfo::exists(target))
        return ReportFilePlace::NameFree;
    // The same file reached through another path counts as InFolder, not as a taken name.
    return files::isSameFile(source, target) ? ReportFilePlace::InFolder
                                             : ReportFilePlace::NameTaken;
}

void copyReportFile(const QString &source, const QString &database)
{
    // The target is the database's folder plus the source's own name, and `false` keeps an
    // existing file from being overwritten.
    files::copyFile(source, GetPathPart(database) + GetFileNamePart(source), false, database);
}
