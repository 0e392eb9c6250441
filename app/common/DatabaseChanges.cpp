/*
 * Answers whether a window's tool changes the database by looking the window's name up in one
 * fixed table, then the tool's name in that window's set. Matching is exact and case-sensitive: a
 * trailing space, as in "Add to Personal ", is part of the name.
 */
#include "app/common/DatabaseChanges.h"

#include <QHash>
#include <QSet>

namespace {

using Tools = QSet<QString>;

/// The tools that change the database, by the window that shows them.
const QHash<QString, Tools> &changingTools()
{
    // Built once, on the first call; a function-local static is initialized thread-safely in
    // C++11.
    static const QHash<QString, Tools> table = {
        {"frmPersonal",
         {"User Options", "Change My Password", "DocList", "ManList", "Remove from Personal List"}},
        {"frmNotification", {"Acknowledge"}},
        {"frmMasterList", {"New", "Delete", "Add to Personal "}},
        {"frmManualList", {"Add", "Delete", "Add to"}},
        {"frmUserList", {"AddUser", "DeleteUser", "Add To"}},
        {"frmDocument",
         {"Add to Manuals", "Release to Users", "Add to Users", "Add Owners", "Add Approvers",
          "Add Revision", "Delete Revision", "Remove From User", "Delete From User",
          "Remove From Manual", "Remove Owner", "Remove Approver", "Move Approver Up",
          "Move Approver Down", "SetRevTo", "Make Controlled", "Make Uncontrolled", "Make Secured",
          "Make Unsecured"}},
        {"frmRevision",
         {"Approve", "Reject", "Route Revision for Approval", "Set as Current Revision"}},
        {"frmManual",
         {"Release to Users", "Add to Users", "Add Documents", "Remove Document", "Remove User",
          "Edit Copy Number"}},
        {"frmUserMaintenance",
         {"Add Document", "Add Manual", "Remove Document", "Remove Manual", "SetRevTo"}},
    };
    return table;
}

} // namespace

bool ChangesDatabase(const QString &window, const QString &tool)
{
    // An unknown window gives an empty set through value(), so any tool of it counts as not
    // changing the database.
    return changingTools().value(window).contains(tool);
}
