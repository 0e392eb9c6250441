#include "app/reports/ReportDefinitions.h"

#include "platform/files/FileOps.h"
#include "platform/files/PathParts.h"

#include <QFileInfo>
#include <algorithm>

namespace {

enum Box { Personal = 1, DocumentList, Document, ManualList, Manual, UserList, User, Revision };

} // namespace

const QList<ReportWindowFlag> &reportWindowFlags()
{
    static const QList<ReportWindowFlag> flags = {
        {Personal, "AutoPersonal", "Personal Window"},
        {DocumentList, "AutoDocumentList", "Document List"},
        {Document, "AutoDocument", "Document Detail"},
        {ManualList, "AutoManualList", "Manual List"},
        {Manual, "AutoManual", "Manual Detail"},
        {UserList, "AutoUserList", "User List"},
        {User, "AutoUser", "User Detail"},
        {Revision, "AutoRevision", "Revision Detail"},
    };
    return flags;
}

const QList<ReportFilter> &reportFilters()
{
    static const QList<ReportFilter> filters = {
        {1, "A Group of Documents", {DocumentList}},
        {21, "A Group of Documents and their Revisions", {DocumentList}},
        {0, "A Document and its Revisions", {Document}},
        {11, "A Document and its Released Copies", {Document}},
        {12, "A Document and its Users", {Document}},
        {13, "A Document and its Owners", {Document}},
        {14, "A Document and its Approvers", {Document}},
        {15, "A Document and the manuals it is in", {Document}},
        {3, "A Group of Manuals", {ManualList}},
        {2, "A Manual and its contents", {Manual}},
        {16, "A Manual and its Released Copies", {Manual}},
        {17, "A Manual and its Users", {Manual}},
        {5, "A Group of Users", {UserList}},
        {4, "A User and their released Copies", {User, Personal}},
        {18, "A User and the Manuals and Documents they use", {User, Personal}},
        {19, "A User and the documents they own", {User, Personal}},
        {20, "A User and the documents they approve", {User, Personal}},
        {6, "A Revision", {Revision}},
        {10, "Released Copies", {DocumentList, ManualList, User, Document}},
    };
    return filters;
}

const ReportFilter *reportFilter(int code)
{
    const QList<ReportFilter> &filters = reportFilters();
    const auto found = std::find_if(filters.cbegin(), filters.cend(),
                                    [code](const ReportFilter &f) { return f.code == code; });
    return found == filters.cend() ? nullptr : &*found;
}

bool isReportFileName(const QString &location)
{
    if (location.isEmpty())
        return true;
    return !location.contains(QLatin1Char('/')) && !location.contains(QLatin1Char('\\')) &&
           location != QLatin1String(".") && location != QLatin1String("..");
}

ReportFilePlace placeOfReportFile(const QString &source, const QString &folder)
{
    const QString target = folder + GetFileNamePart(source);
    if (!QFileInfo::exists(target))
        return ReportFilePlace::NameFree;
    return files::isSameFile(source, target) ? ReportFilePlace::InFolder
                                             : ReportFilePlace::NameTaken;
}

void copyReportFile(const QString &source, const QString &folder)
{
    files::copyFile(source, folder + GetFileNamePart(source), false);
}
