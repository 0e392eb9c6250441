#pragma once

#include "outside/redoda/riRozaVaroze.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

class Connection;
class LoginProfile;
class Recordset;

/// The users of a user and action data set, and the login.
///
/// Passwords are stored only as salted hashes. No member hands out a stored password: the
/// rows it returns leave the `Password` column out, and reading that column is refused.
class UserServer
{
public:
    UserServer();

    /// The data server of the user and action data set: its `Config` is the `UserConfig` row,
    /// its `Query` the stored user queries, its `Keyword` the users' keyword lists, its
    /// `Profile` the logged-in user's after `Login`.
    riRozaVaroze *DataServer() { return &m_dataServer; }

    /// Names the application that uses the users. There is one application, so the code
    /// selects nothing.
    void SetApplication(const QString &code);

    /// Opens the data set: the external database named by `connectionString` (no profile), or,
    /// with an empty string, the database of `profile`. Throws DataError when the database
    /// cannot be opened or holds no user tables.
    void OpenConnection(const QString &connectionString,
                        const std::shared_ptr<LoginProfile> &profile = nullptr);

    /// Checks `userName` (letter case and blanks at its ends aside) and `password` in `Users`.
    /// A user without a stored password logs in with the empty password only. On success the
    /// data server's profile is a new profile of the same databases, logged in as that user;
    /// on failure it is one with nobody logged in, whose `UserID` is "".
    void Login(const QString &userName, const QString &password);

    /// The column `column` of the user's `Users` row as text; empty when there is no such
    /// user or the column is Null.
    QString UserField(const QString &userId, const QString &column);

    /// The column `column` of the row whose counter `ID` is `id`; Empty when there is none.
    QVariant UserFieldByID(qint32 id, const QString &column);

    /// The order of the rows GetUsers returns.
    enum class UsersOrder {
        /// By the users' counter `ID`, the order in which they were made.
        ById,
        /// In the order `users` names them (a user named twice at the first place), as a list
        /// whose order means something (approvers, by approval order) shows them.
        AsNamed,
        /// In the general order of their names (GeneralOrder.h), as a list of names shows them.
        ByName,
    };

    /// The `Users` rows of the users named in the `UserID` column of `users`, in `order`.
    /// `users` is read from its first row and left at its end.
    std::shared_ptr<Recordset> GetUsers(Recordset &users, UsersOrder order = UsersOrder::ById);

    /// The rows of a trusted statement of the program over the user and action tables.
    std::shared_ptr<Recordset> GetRecordset(const QString &sql, const QVariantList &params = {});

    /// Turns a stored user query (its `UserQueries` row) into the criteria of a selection
    /// of `Users` (" Where ..." or ""), given the `UserConfig` row that types the fields.
    using QueryCriteria = std::function<QString(Recordset &query, Recordset &userConfig)>;

    /// The stored-query classes that read user queries live with the data server, which hands
    /// them over here.
    void setQueryCriteria(QueryCriteria criteria) { m_queryCriteria = std::move(criteria); }

    /// The users that the stored user query `queryId` selects, sorted by `orderBy` (columns of
    /// `Users`, see SqlName::sortOrder; by `ID` when blank), with the `Users` columns in table
    /// order but `Password`. The rows can be changed and deleted. Query 0 selects no one; a
    /// query that does not exist (deleted while a list offered it) is refused with 3167
    /// (recordGone).
    std::shared_ptr<Recordset> QueryUsers(qint32 queryId, const QString &orderBy);

    /// Why `name` cannot be the name of a new user, or of the user `exceptUserId` renamed: the
    /// text naming the user who has it, compared without regard to the case of any letter (as
    /// logins compare it) or to blanks at the ends; empty when no other user has it, and for
    /// a blank name. Names stored before that differ only so stay as they are.
    QString userNameRefusal(const QString &name, const QString &exceptUserId = {});

    /// Refuses `source` with EngineError::DuplicateKey and the text of userNameRefusal() when
    /// it gives one. The callers that store a name check it in the transaction of the store.
    void requireFreeUserName(const QString &name, const QString &exceptUserId,
                             const QString &source);

    /// Adds a user row to `users` (a selection of `Users`) with the values `fields` (by column)
    /// and stores it, its `UserName` without blanks at its ends; returns its `UserID`, "User"
    /// followed by its counter `ID`. `password`,
    /// when not empty, is stored hashed. `users` is left on the new row. Needs the right to
    /// create users (LoginProfile::AccessDenied) and a `UserName` that no user has
    /// (requireFreeUserName); a refusal or failure adds nothing.
    QString NewUser(Recordset &users, const QString &password = {}, const QVariantMap &fields = {});

    /// Stores the user's new password as a hash (the empty password as none). The logged-in
    /// user needs the right to edit user passwords, or, for the own password, the right to
    /// change it. Throws DataError for a missing right, and 3167 (recordGone) for a user who
    /// does not exist (another session deleted the user).
    void SetPassword(const QString &userId, const QString &password);

private:
    ::Connection &database(const QString &source);
    QString readableColumn(const QString &column, const QString &source);
    QString publicColumns(const QString &source);
    void storePassword(const QString &userId, const QString &password, const QString &source);

    riRozaVaroze m_dataServer;
    QueryCriteria m_queryCriteria;
};
