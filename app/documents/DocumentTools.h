#pragma once

#include "app/common/ToolState.h"
#include "dataserver/Rights.h"

#include <QList>
#include <QString>
#include <functional>

/// The rights the document window's states are decided by.
struct DocumentRights
{
    /// The logged-in user owns the document, may act as its owner or is a super user.
    bool owner = false;
    /// The user is one of the document's approvers.
    bool approver = false;
    /// Whether the database's owner rights grant a right (vuvIVU::OwnerAccess).
    std::function<bool(eOwnerRight)> ownerAccess;
    /// Whether the user's workgroup grants a right (vuvIVU::UserAccess).
    std::function<bool(eUserRight)> userAccess;
    /// False in a session that may only read the database (vuvIVU::ReadOnly): owners then add
    /// and delete no revisions either.
    bool mayWrite = true;
};

/// The enabled states (each one given) of the document window's fields and tools for `rights`,
/// in the window's order: the record fields, then the tools of "bndSecured", "bndControlled",
/// "bndRev", "bndUserPopup", "bndManualPopup", "bndOwnerPopup", "bndApproverPopup" and
/// "bndVirtualPopup". An owner works by the owner rights, anyone else by the workgroup's; an
/// owner always adds, deletes and opens revisions, which others never add or delete and open
/// only with the right to view revisions or as an approver; viewing users and manuals follows
/// the workgroup's rights for everyone.
QList<ToolState> documentToolStates(const DocumentRights &rights);

/// The progress text the document window shows in its status bar while the command of `tool`
/// runs; empty for the tools that show none.
QString documentToolProgress(const QString &tool);
