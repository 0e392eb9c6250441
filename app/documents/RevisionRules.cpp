/*
 * Pure functions of the revision window's rules: who may use the revision road, whether a command
 * notifies (asked or chosen from the database options), the text of error reports, and the name
 * proposed for a revision's file. They keep no state; they share only the CRLF constant and the
 * entry() helper.
 */
#include "app/documents/RevisionRules.h"

#include "dataserver/Enumerations.h"
#include "platform/files/PathParts.h"

namespace {

const QString crlf = QStringLiteral("\r\n");

/// One labelled line of a report, after a blank line; labels are 13 characters wide.
QString entry(const char *label, const QString &value)
{
    // The two CRLFs leave a blank line before each label, so a report reads: title, blank line,
    // label line, blank line, and so on.
    return crlf + crlf + QLatin1String(label) + value;
}

} // namespace

bool CanSetCurrent(const RevisionRoadState &state)
{
    const bool entitled = state.superUser || state.setCurrentRight || state.owner;
    // An owner of a document with approvers gets true only at rsApproved; without approvers, any
    // status is allowed.
    return entitled && (!state.documentHasApprovers || state.status == rsApproved);
}

bool CanRoute(const RevisionRoadState &state)
{
    const bool statusAllows =
        state.status == rsOutOfDate || state.status == rsBeingRevised || state.status == rsRejected;
    return statusAllows && (state.superUser || state.owner);
}

NotificationChoice routeNotification(const NotificationOptions &options, bool hasApprovers)
{
    if (!options.sendActions || !options.notifyApprovalReq)
        return {};
    // With the user's decision on but no approvers, this gives {false, false}: the user is not
    // asked and nothing is sent.
    if (options.userDecision)
        return {hasApprovers, false};
    return {false, true};
}

NotificationChoice approveNotification(const NotificationOptions &options)
{
    // When the user is not asked, approving always notifies.
    return {options.sendActions && options.userDecision, true};
}

NotificationChoice setCurrentNotification(const NotificationOptions &options)
{
    return {options.sendActions && options.userDecision, options.sendActions};
}

QString FileErrorReport(const QString &title, const QString &from, const QString &to,
                        const QString &source, const QString &description, qint64 number)
{
    return title + entry("From:        ", from) + entry("To:          ", to) +
           entry("Source:      ", source) + entry("Description :", description) +
           entry("Number:      ", QString::number(number));
}

QString DatabaseErrorReport(const QString &title, const QString &source, const QString &description,
                            qint64 number)
{
    return title + entry("Source:      ", source) + entry("Description :", description) +
           entry("Number:      ", QString::number(number));
}

ProposedFile ProposedRevisionFile(const QString &documentLocation, const QString &level)
{
    // For example, a document file "spec.doc" at level "B" gives the name "spec_B.doc" in that
    // file's folder.
    return {GetPathPart(documentLocation), GetFileTitle(documentLocation) + QLatin1Char('_') +
                                               level + QLatin1Char('.') +
                                               GetExtension(GetFileNamePart(documentLocation))};
}
