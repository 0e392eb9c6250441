/*
 * Lists, creates, renames and deletes the stored queries of one queries table, and checks a save
 * before the caller writes the row. Each call asks m_profile for the current profile, so a logout
 * or new login applies at once. rightsOf maps the table name to its create and assign right
 * numbers. requireCreateRight guards creation, requireOwnQuery adds the OwnerID test, and
 * requireSave tests ownership and asks for the assign right only when the sharing changes. Every
 * refusal goes through LoginProfile::refusal, so a deleted user gets UserDeleted instead.
 */
#include "outside/redoda/QueryStore.h"

#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/SqlName.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/runtime/GeneralOrder.h"

namespace {

/// The user rights over the queries of a table: to create them and to share them (assign them
/// to everyone or a workgroup); 0 where no right does, so that only a super user may.
struct QueryRights
{
    int create = 0;
    int assign = 0;
};

QueryRights rightsOf(const QString &table)
{
    struct TableRights
    {
        const char *table;
        QueryRights rights;
    };
    // Table names compare case-insensitively; an unknown table gets {0, 0}, which holds() grants
    // only to a super user.
    static const TableRights rights[] = {
        {"DocumentQuerys", {4, 5}},
        {"ManualQuerys", {13, 14}},
        {"UserQueries", {23, 24}},
    };
    for (const TableRights &entry : rights) {
        if (table.compare(QLatin1String(entry.table), Qt::CaseInsensitive) == 0)
            return entry.rights;
    }
    return {};
}

/// True when `profile` holds `right` (0 is no right: only a super user passes).
bool holds(const LoginProfile &profile, int right)
{
    // The super user test comes first, so right 0 still passes for a super user and fails for
    // everyone else.
    return profile.SuperUser() || (right > 0 && profile.HasAccess(right));
}

/// `AvailableTo` as a number: 0 (the owner only) for Null and Empty.
int availability(const QVariant &availableTo)
{
    // Null and Empty count as 0, the owner only; any other value is taken as its integer.
    return isNull(availableTo) || isEmpty(availableTo) ? 0 : availableTo.toInt();
}

/// The workgroup a query is shared with, Null and Empty alike.
QVariant workgroup(const QVariant &groupId)
{
    // Gives both sides of requireSave's comparison one form: Null and Empty become an invalid
    // QVariant, anything else its integer, so a stored "7" and a passed 7 compare equal.
    return isNull(groupId) || isEmpty(groupId) ? QVariant() : QVariant(groupId.toInt());
}

} // namespace

QueryStore::QueryStore(std::shared_ptr<Connection> database, QString table,
                       std::function<std::shared_ptr<LoginProfile>()> profile)
    : m_database(std::move(database)), m_table(std::move(table)), m_profile(std::move(profile))
{
}

QString QueryStore::table() const
{
    return SqlName::quoted(m_table);
}

std::shared_ptr<Recordset> QueryStore::Queries()
{
    const std::shared_ptr<LoginProfile> profile = m_profile();
    const QString select = QStringLiteral("SELECT QueryID, QueryName FROM %1").arg(table());
    // QueryID breaks ties between queries whose names sort equal, so the order does not vary
    // between calls.
    const QString order =
        QStringLiteral(" ORDER BY %1, QueryID").arg(GeneralOrder::ordered("QueryName"));
    // A super user's list has no filter at all.
    if (profile && profile->SuperUser())
        return m_database->openRecordset(select + order);
    // Without a profile the statement still runs, with an empty user id and an empty group value.
    const QString userId = profile ? profile->UserID() : QString();
    // The workgroup comes from the settings row read on this call, not from the cached rights.
    const QVariant group = profile ? profile->Setting(QStringLiteral("GroupID")) : QVariant();
    return m_database->openRecordset(
        select +
            QStringLiteral(" WHERE OwnerID = ? OR AvailableTo = 1 OR (AvailableTo = 2 AND "
                           "GroupID = ?)") +
            order,
        {userId, group});
}

std::shared_ptr<Recordset> QueryStore::GetQuery(qint32 queryId)
{
    return m_database->openRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE QueryID = ?").arg(table()), {queryId});
}

std::shared_ptr<Recordset> QueryStore::requireQuery(qint32 queryId, const QString &source)
{
    auto row = GetQuery(queryId);
    // Eof straight after opening means no row: the id is unknown or the query was deleted.
    if (row->Eof())
        throw recordGone(QStringLiteral("query"), source);
    return row;
}

std::shared_ptr<LoginProfile> QueryStore::requireCreateRight(const QString &source) const
{
    std::shared_ptr<LoginProfile> profile = m_profile();
    // A missing profile and a missing right get the same refusal text; refusal turns it into
    // UserDeleted for a deleted user.
    if (!profile || !holds(*profile, rightsOf(m_table).create))
        throw LoginProfile::refusal(profile.get(), source,
                                    QStringLiteral("You do not have the right to create, rename "
                                                   "or delete stored queries."));
    return profile;
}

void QueryStore::requireOwner(const LoginProfile &profile, const QVariant &owner,
                              const QString &description, const QString &source)
{
    // OwnerID is compared with UserID case-insensitively; a Null OwnerID is refused for all but
    // super users.
    if (profile.SuperUser())
        return;
    // A query that does not exist is nobody's: there is nothing to change either way.
    if (!isEmpty(owner) &&
        (isNull(owner) || owner.toString().compare(profile.UserID(), Qt::CaseInsensitive) != 0))
        throw LoginProfile::refusal(&profile, source, description);
}

void QueryStore::requireOwnQuery(qint32 queryId, const QString &source) const
{
    const std::shared_ptr<LoginProfile> profile = requireCreateRight(source);
    // For an unknown id the owner is Empty, so the check passes and the rename or delete that
    // follows changes no row.
    const QVariant owner = m_database->scalar(
        QStringLiteral("SELECT OwnerID FROM %1 WHERE QueryID = ?").arg(table()), {queryId});
    requireOwner(*profile, owner,
                 QStringLiteral("Only the author of a stored query may rename or delete it."),
                 source);
}

void QueryStore::requireSave(qint32 queryId, const QVariant &availableTo, const QVariant &groupId,
                             const QString &source) const
{
    const std::shared_ptr<LoginProfile> profile = m_profile();
    const auto stored =
        m_database->openRecordset(QStringLiteral("SELECT OwnerID, AvailableTo, GroupID FROM %1 "
                                                 "WHERE QueryID = ?")
                                      .arg(table()),
                                  {queryId});
    if (stored->RecordCount() == 0)
        return; // nothing is stored into a query that does not exist
    // Tested only after the existence check, so saving an unknown query with nobody logged in is
    // no error.
    if (!profile)
        throw DataError(LoginProfile::AccessDenied, source, QStringLiteral("Nobody is logged in."));
    requireOwner(*profile, stored->value(QStringLiteral("OwnerID")),
                 QStringLiteral("Only the author of a stored query may change it."), source);
    const int shared = availability(availableTo);
    // A save that keeps the query private needs ownership only.
    if (shared != 1 && shared != 2)
        return;
    // Saving AvailableTo 2 with GroupID 7 onto a row stored as 2 and 7 keeps the sharing and needs
    // no assign right; group 8, or a move from 0 to 1, needs it. For AvailableTo 1 the group is
    // ignored.
    const bool keptAsItIs =
        shared == availability(stored->value(QStringLiteral("AvailableTo"))) &&
        (shared == 1 || workgroup(groupId) == workgroup(stored->value(QStringLiteral("GroupID"))));
    if (!keptAsItIs && !holds(*profile, rightsOf(m_table).assign))
        throw LoginProfile::refusal(profile.get(), source,
                                    QStringLiteral("You do not have the right to make a stored "
                                                   "query available to others."));
}

qint32 QueryStore::NewQuery(const QString &name)
{
    const std::shared_ptr<LoginProfile> profile = requireCreateRight(QStringLiteral("NewQuery"));
    // The owner is always the logged-in user, never a caller's value.
    m_database->execute(
        QStringLiteral("INSERT INTO %1 (QueryName, OwnerID) VALUES (?, ?)").arg(table()),
        {name, profile->UserID()});
    // Returns the identifier the insert just generated, narrowed to 32 bits.
    return qint32(m_database->lastInsertId());
}

void QueryStore::RenameQuery(qint32 queryId, const QString &name)
{
    // The check throws before the update, so a refusal leaves the row unchanged.
    requireOwnQuery(queryId, QStringLiteral("RenameQuery"));
    m_database->execute(
        QStringLiteral("UPDATE %1 SET QueryName = ? WHERE QueryID = ?").arg(table()),
        {name, queryId});
}

void QueryStore::DeleteQuery(qint32 queryId)
{
    // The check throws before the delete, so a refusal removes nothing.
    requireOwnQuery(queryId, QStringLiteral("DeleteQuery"));
    m_database->execute(QStringLiteral("DELETE FROM %1 WHERE QueryID = ?").arg(table()), {queryId});
}
