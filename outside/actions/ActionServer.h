#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class Connection;
class LoginProfile;
class Recordset;

/// The action system: tasks (actions) assigned to users, kept in the `Actions` table of the
/// user and action data set. It acts for a logged-in profile; it never needs a password.
class ActionServer
{
public:
    /// Reaches the action tables: those of the database named by `connectionString`, or,
    /// with an empty string, those of the profile's user and action data set. Throws DataError
    /// when the database cannot be opened or holds no action tables.
    void OpenConnection(const QString &connectionString,
                        const std::shared_ptr<LoginProfile> &profile);

    /// The later calls act for the user logged in to `profile`. Throws DataError when nobody
    /// is logged in to it.
    void Login(const std::shared_ptr<LoginProfile> &profile);

    /// Stores the current row of `actions` as a new action of the data set, under an
    /// `ActionNumber` of its own (one more than the highest so far).
    void SendActions(Recordset &actions);

    /// Stores the current row of `actions` once for each row of `users`, addressed to that
    /// user (`AssigneeID` from its `UserID`, `Assignee` from its `UserName`), all in one
    /// transaction: every user gets the action, or nobody does.
    void SendActions(Recordset &actions, Recordset &users);

    /// Marks the action `actionNumber` completed and closed now. Only the action's assignee,
    /// or a super user, may do so. Throws DataError 3021 when there is no such action.
    void CompleteAction(qint32 actionNumber);

    /// The rows of a trusted statement of the program over the action tables.
    std::shared_ptr<Recordset> GetRecordset(const QString &sql, const QVariantList &params = {});

private:
    ::Connection &database(const QString &source) const;
    const LoginProfile &user(const QString &source) const;
    /// The INSERT statement of an action row; the first value is the `ActionNumber`.
    const QString &insertStatement(::Connection &db);
    /// One more than the highest `ActionNumber`; call inside the transaction of the insert.
    /// Throws DataError when nobody is logged in.
    qint32 nextActionNumber(::Connection &db) const;
    void insertAction(::Connection &db, Recordset &actions, qint32 number);

    std::shared_ptr<::Connection> m_database;
    std::shared_ptr<LoginProfile> m_profile;
    QString m_insertStatement;
    QStringList m_insertColumns;
};
