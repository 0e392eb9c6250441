#pragma once

#include <QString>

// The rules of the revision window that need no window: who may use the tools of the revision
// road, whether a notification is asked for, and the texts of its reports.

/// What the tools of the revision road depend on. `status` is the revision's RevisionStatus
/// (an empty one counts as 0).
struct RevisionRoadState
{
    int status = 0;
    bool superUser = false;
    /// The logged-in user owns the revision's document (vuvIvuUser::UserIsOwner).
    bool owner = false;
    /// The logged-in user holds urSetCurrentRevision.
    bool setCurrentRight = false;
    /// The document has approvers.
    bool documentHasApprovers = false;
};

/// "Set as Current Revision": an entitled user (super user, the right, or an owner) for an
/// approved revision, or for any revision of a document without approvers.
bool CanSetCurrent(const RevisionRoadState &state);
/// "Route Revision for Approval": a super user or an owner, for a revision out of date (0),
/// being revised (2) or rejected (5).
bool CanRoute(const RevisionRoadState &state);

/// Whether a command of the revision road notifies through the action system: the user is
/// asked when `ask` is set (Yes notifies), otherwise `send` is the choice.
struct NotificationChoice
{
    bool ask = false;
    bool send = false;
};

/// The database options the choice depends on.
struct NotificationOptions
{
    bool sendActions = false;       // aoSendActions
    bool notifyApprovalReq = false; // aoNotifyApprovalReq
    bool userDecision = false;      // aoUserDecision
};

/// Routing: asked only with all three options on and at least one approver; otherwise sent
/// when actions are sent and approval requests notified.
NotificationChoice routeNotification(const NotificationOptions &options, bool hasApprovers);
/// Approving: asked with actions sent and the user's decision; otherwise sent.
NotificationChoice approveNotification(const NotificationOptions &options);
/// Setting the current revision: asked with actions sent and the user's decision; otherwise
/// sent exactly when actions are sent.
NotificationChoice setCurrentNotification(const NotificationOptions &options);

/// The report of a failed file step: `title`, then the labelled lines "From:", "To:",
/// "Source:", "Description :" and "Number:", each after a blank line.
QString FileErrorReport(const QString &title, const QString &from, const QString &to,
                        const QString &source, const QString &description, qint64 number);
/// The same without "From:" and "To:", for the database step.
QString DatabaseErrorReport(const QString &title, const QString &source, const QString &description,
                            qint64 number);

/// The name proposed for a revision's file: in the folder of the document's file, its name
/// without extension, "_", the revision level, "." and its extension (a file without an
/// extension gives a name ending in "."). Returns the folder and the file name.
struct ProposedFile
{
    QString folder;
    QString name;
};
ProposedFile ProposedRevisionFile(const QString &documentLocation, const QString &level);
