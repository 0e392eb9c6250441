#pragma once

#include "app/common/ToolState.h"
#include "dataserver/Rights.h"

#include <QList>
#include <functional>

/// The enabled states (each one given) of the user window's fields and tools, in the window's
/// order: the record's fields (objectNames; "UserFields" stands for every user field), then
/// the tools of "mnuView", "bndCopies", "bndVirtual", "bndOwns" and "bndApproves".
/// `userAccess` tells whether the logged-in user's workgroup grants a right (vuvIVU::UserAccess).
///
/// Acting on the copies and the personal list of another user takes the rights for others'
/// copies (releasing, collecting, adding to and removing from others' personal lists, changing
/// the revision of others' copies); on the logged-in user's own (`ownUser`) it takes the
/// rights for one's own personal list and copies. The data server checks the same rights
/// again.
QList<ToolState> userWindowToolStates(bool ownUser,
                                      const std::function<bool(eUserRight)> &userAccess);
