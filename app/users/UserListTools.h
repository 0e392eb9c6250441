#pragma once

#include "dataserver/Rights.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class Recordset;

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

/// The question asked before the user `UserName` is deleted: "Are you sure you want to delete ",
/// the name and "?", followed, when the user holds hard copies (`hardCopies`, the rows of
/// vuvIvuUser::HardCopies), by those copies, whose records go with the user: a manual's copy
/// once, by the manual's name and its copy number, a document's copy by the document's number
/// and title. A long list names its first copies and counts the others.
QString deleteUserQuestion(const QString &UserName, Recordset &hardCopies);
