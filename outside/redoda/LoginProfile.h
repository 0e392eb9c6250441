#pragma once

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

/// Who is logged in, and that user's settings and rights.
///
/// A profile belongs to the database it was opened on (its home): the user and action data
/// set whose `Users` the login was checked against. The user's settings row (`ZADProfiles`)
/// and workgroup rights (`ZADGroups`) live in the database of the data server that names
/// those tables; that server attaches them to the profile. Before that, and while nobody is
/// logged in, the profile grants no right and holds no setting.
///
/// A profile keeps no password: the components that act for a user act for the profile.
class LoginProfile
{
public:
    /// A profile of `database` with nobody logged in.
    explicit LoginProfile(std::shared_ptr<Connection> database);

    /// The logged-in user's `UserID`; "" while nobody is logged in.
    QString UserID() const { return m_userId; }
    QString UserName() const { return m_userName; }

    /// The column `name` of the user's settings row: Empty while nobody is logged in, when
    /// the user has no row, or when no such setting exists.
    QVariant Setting(const QString &name) const;

    /// Stores `value` in the column `name` of the user's settings row at once, adding the row
    /// when the user has none. Throws DataError when nobody is logged in or there is no such
    /// setting. The user's identity and workgroup (`UserID`, `UserName`, `GroupID`) are no
    /// settings: they change only through the members that check the rights to change them,
    /// and writing them here is refused with AccessDenied.
    void setSetting(const QString &name, const QVariant &value);

    /// Ends the login: the profile then belongs to nobody.
    void Logout();

    /// True when the database of the user's settings (the session's database) was opened for
    /// reading only: this account may not write its file.
    bool ReadOnly() const;

    /// True for a member of the built-in workgroup -1, which holds every right.
    bool SuperUser() const;

    /// True for the database's administrators. They are its super users: no other role gives
    /// the right to change the database's settings.
    bool Administrator() const;

    /// True when the database is the demonstration database ("Tessivo Demo.tdb").
    bool DemoDatabase() const;

    /// True when the user's workgroup grants user right n: character n of the workgroup's
    /// `Access` string is "1". Workgroup -1 holds every right; workgroup 0, a workgroup
    /// without a row, and a user without a settings row hold none.
    ///
    /// The workgroup and its rights are those stored in the file now, so that a right taken
    /// away in another session holds at once; they are read again only when the file has
    /// changed since they were last read (Connection::changeStamp).
    bool HasAccess(int right) const;

    /// Which read of the file's rights SuperUser and HasAccess answered from last: a number
    /// that moves each time they read the rights again, never the same for two reads in the
    /// process (0 before the first). What is read from the file beside the rights, to hold at
    /// once as they do, is read again when it moves.
    quint64 rightsRead() const { return m_rights ? m_rights->number : 0; }

    /// Throws the refusal AccessDenied from `source` unless `profile` (may be null) is that of
    /// a logged-in super user or administrator. `description` says what was refused; by
    /// default a change of the database's settings or workgroups. See refusal.
    static void requireAdministrator(const LoginProfile *profile, const QString &source,
                                     const QString &description = {});

    /// True when the logged-in user no longer exists: another session deleted the user from
    /// the home database's `Users`. False while nobody is logged in.
    bool isDeleted() const;

    /// The error that refuses `source` to `profile` (may be null) for want of a right:
    /// `number` with `description`, or, when the profile's user was deleted, UserDeleted
    /// saying so, since no right is left to such a user and no change is stored for one.
    static DataError refusal(const LoginProfile *profile, const QString &source,
                             const QString &description, qint32 number = AccessDenied);

    /// From now on every change made through the profile's databases (its home and the
    /// database of its settings, by whichever component shares their connections) first
    /// checks, in the transaction of the change, that the profile's user still exists, and is
    /// refused with UserDeleted when another session deleted the user
    /// (Connection::setWriteCheck). The session calls it for the profile of each login.
    static void guardWrites(const std::shared_ptr<LoginProfile> &profile);

    /// The error number of a refused operation: the system's own error 2533.
    static const qint32 AccessDenied;
    /// The error number of a change refused because the logged-in user was deleted (in
    /// another session): the system's own error 2534.
    static const qint32 UserDeleted;

    // For the outside components.

    /// The home database, the user and action data set.
    const std::shared_ptr<Connection> &database() const { return m_home; }

    /// A new profile of the same databases for the user `userId` ("" for nobody).
    std::shared_ptr<LoginProfile> forUser(const QString &userId, const QString &userName) const;

    /// Reads the user's settings from `profilesTable` and rights from `groupsTable` of
    /// `database`.
    void attachSettings(std::shared_ptr<Connection> database, const QString &profilesTable,
                        const QString &groupsTable);

private:
    /// The user's workgroup and its `Access` string as read at `stamp`.
    struct RightsRead
    {
        Connection::ChangeStamp stamp;
        quint64 number = 0;
        int group = 0;
        QString access;
    };

    QVariant profileValue(const QString &column) const;
    /// The refusal UserDeleted from `source`, naming the user.
    DataError deletion(const QString &source) const;
    bool attachedAndLoggedIn() const;
    /// The user's rights as the file holds them now: read again when it changed since the
    /// last read. Only for a logged-in user of an attached profile.
    const RightsRead &rights() const;

    std::shared_ptr<Connection> m_home;
    std::shared_ptr<Connection> m_settings;
    QString m_profilesTable;
    QString m_groupsTable;
    QString m_userId;
    QString m_userName;
    mutable std::optional<RightsRead> m_rights;
};
