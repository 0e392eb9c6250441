#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class Recordset;
class vuvIVU;

// What the new-user wizard does with the data server. A copy is named by the key of its item
// in the wizard's lists: "M" followed by a `ManualID`, or "D" followed by a `DocumentID`.

/// Everything the new-user wizard gathered.
struct NewUserEntries
{
    QString UserName;
    QString Alias;
    QString Email;
    /// The plain password ("" for none); the data server stores only its hash.
    QString Password;
    QString Title;
    /// The workgroup chosen; none leaves the user in no workgroup, with no rights.
    std::optional<qint32> workgroup;
    /// The copies to release to the user, and those to put on the user's personal list.
    QStringList hardCopies;
    QStringList electronicCopies;
};

/// Creates the user of `entries` in `users` (a selection of `Users`), with its profile row,
/// its workgroup and its copies, all in one transaction: a refusal or failure at any step is
/// thrown and leaves nothing of the user. Returns the new `UserID`. Each step needs the
/// logged-in user's rights: creating users; changing workgroups (and a super user for the
/// super users' workgroup); releasing each copy.
QString CreateUser(vuvIVU &session, Recordset &users, const NewUserEntries &entries);

/// What a template user brings to a new user.
struct TemplateUser
{
    /// The template's workgroup; none when it has no profile row or the row names none.
    std::optional<qint32> workgroup;
    QString Title;
    /// The keys of the template's hard copies and of its personal list.
    QStringList hardCopies;
    QStringList electronicCopies;
};

/// The template user whose `UserName` is `name` (the whole name, without regard to letter
/// case; no character of it is a wildcard), searched in `users` from its first row; none when
/// no user has that name. `users` holds at least `UserID`, `UserName` and `Title`.
std::optional<TemplateUser> ReadTemplateUser(vuvIVU &session, Recordset &users,
                                             const QString &name);
