#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class Connection;
class LoginProfile;
class Recordset;

/// The stored queries of one queries table (`DocumentQuerys`, `ManualQuerys`, `UserQueries`).
///
/// Creating, renaming and deleting a query need the user right to create queries of the
/// table's kind (4 documents, 13 manuals, 23 users; a super user holds every right); renaming
/// and deleting also need the query to be the logged-in user's own (`OwnerID`), unless the
/// user is a super user. Saving a query needs the same ownership, and sharing it the right to
/// assign queries of the kind (5 documents, 14 manuals, 24 users). A refusal is
/// LoginProfile::AccessDenied and changes nothing.
class QueryStore
{
public:
    /// `profile` gives the logged-in user at each call.
    QueryStore(std::shared_ptr<Connection> database, QString table,
               std::function<std::shared_ptr<LoginProfile>()> profile);

    /// `QueryID` and `QueryName` of the queries the logged-in user may use, by name: a super
    /// user's all of them; anyone else's own (`OwnerID`), those for everyone (`AvailableTo`
    /// 1) and those for the user's workgroup (`AvailableTo` 2 with the user's `GroupID`).
    std::shared_ptr<Recordset> Queries();

    /// The query's row, open for update; no row for an unknown identifier.
    std::shared_ptr<Recordset> GetQuery(qint32 queryId);
    /// The row of the query whose records a list or a report is about to read: recordGone
    /// (3167) from `source` when there is no such query, as when it was deleted while a list
    /// offered it, so that its criteria are never read as none.
    std::shared_ptr<Recordset> requireQuery(qint32 queryId, const QString &source);

    /// Adds an empty stored query called `name` that belongs to the logged-in user (its
    /// `OwnerID`); returns its `QueryID`.
    qint32 NewQuery(const QString &name);

    void RenameQuery(qint32 queryId, const QString &name);
    void DeleteQuery(qint32 queryId);

    /// Refuses `source`, a save of the query `queryId` that leaves its `AvailableTo` and
    /// `GroupID` at `availableTo` and `groupId`, unless the query is the logged-in user's own
    /// or the user is a super user, and, when the save shares the query (`AvailableTo` 1 or 2)
    /// otherwise than it is shared now, the user holds the right to assign queries of the
    /// kind. A query that keeps its sharing needs no such right. Callers check before they
    /// write the row.
    void requireSave(qint32 queryId, const QVariant &availableTo, const QVariant &groupId,
                     const QString &source) const;

private:
    QString table() const;
    /// The logged-in user's profile, refusing `source` unless it grants the table's right to
    /// create queries.
    std::shared_ptr<LoginProfile> requireCreateRight(const QString &source) const;
    /// As requireCreateRight, and the query `queryId` must be the user's own unless the user
    /// is a super user.
    void requireOwnQuery(qint32 queryId, const QString &source) const;
    /// Refuses `source` unless `profile` is a super user's or the stored query `owner` (Empty
    /// for a query that does not exist) is the profile's user.
    static void requireOwner(const LoginProfile &profile, const QVariant &owner,
                             const QString &description, const QString &source);

    std::shared_ptr<Connection> m_database;
    QString m_table;
    std::function<std::shared_ptr<LoginProfile>()> m_profile;
};
