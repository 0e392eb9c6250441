#pragma once

#include "dataserver/Rights.h"

#include <QHash>
#include <QString>
#include <functional>

/// What the document list's tool states depend on.
struct DocumentListState
{
    /// The list shows documents.
    bool records = false;
    /// A query has given the list a recordset, with rows or without.
    bool hasRecordset = false;
    /// The list was opened to pick documents for a caller.
    bool picking = false;
    /// The logged-in user is a super user or an administrator.
    bool administrator = false;
};

/// The enabled state of each document list tool that follows the list and the user's rights,
/// by tool name (every band holding the tool shows it): the tools that act on the shown
/// documents need documents, viewing and deleting also their rights, picking a caller; "New"
/// needs its right and a recordset to add to; the query writer, the other lists and the
/// administrative tools need their rights. `hasRight` answers for the logged-in user.
QHash<QString, bool> documentToolStates(const DocumentListState &state,
                                        const std::function<bool(eUserRight)> &hasRight);
