#pragma once

#include "dataserver/Rights.h"
#include "platform/ui/MessageService.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class vuvIvuUser;

/// What the user list's tool states depend on.
struct UserListState
{
    /// The list shows users.
    bool records = false;
    /// The list was opened to pick users for a caller.
    bool picking = false;
    /// The logged-in user is a super user or an administrator.
    bool administrator = false;
};

/// The enabled state of each user list tool that follows the list and the user's rights, by
/// tool name (every band holding the tool shows it): the tools that act on the shown users
/// need users, creating, viewing and deleting also their rights, picking a caller; the query
/// writer and the other lists need their rights, the administrative tools a super user or
/// administrator. `hasRight` answers for the logged-in user.
QHash<QString, bool> userToolStates(const UserListState &state,
                                    const std::function<bool(eUserRight)> &hasRight);

/// The columns the user list shows of a users recordset whose fields are `fields`, each with
/// its caption, in order: `UserName`, `Alias`, `Title` and `Email` (captioned with their label,
/// or their name when it has none), then every user-defined field (`User00` to `User11`,
/// `UserNotes`) whose label is not empty. Identifiers, passwords and the table's other columns
/// are never shown. `label` gives a field's label in the user data set.
QList<std::pair<QString, QString>>
userListColumns(const QStringList &fields, const std::function<QString(const QString &)> &label);

/// The question asked before the user `UserID`, called `UserName`, is deleted: "Are you sure
/// you want to delete ", the name and "?", followed by everything that goes with the user, as
/// `users` lists it, one paragraph for each kind that the user has: the documents left without
/// an owner, the documents whose other owners stay, the approval lists the user leaves, the
/// user's personal list and hard copies; and then the revisions whose approval lists keep the
/// user's decisions under the user's name. A document is named by its number and title, a
/// manual once by its name (a hard copy with its copy number), a revision by its document, the
/// word `revision` and its level. Each paragraph counts its entries and names the first few;
/// the message's details name every entry of a paragraph that names only some. The answer
/// offered first is No.
Message deleteUserQuestion(vuvIvuUser &users, const QString &UserID, const QString &UserName,
                           const QString &revision);
