/*
 * Serves a workgroups table through SQL in which the table name is quoted once, in the
 * constructor, and every value is bound as a parameter. The two built-in workgroups, -1 and 0,
 * have no row: Items, Access and GroupName answer for them from the constants here, and
 * requireChangeable refuses to change them. Changes fetch the logged-in profile through the stored
 * callback at each call and check it first. AddGroup and DeleteGroup each run in one Transaction,
 * so a name check and its insert, or the moving of members and the delete, happen together.
 */
#include "outside/redoda/WorkgroupList.h"

#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/NameRefusal.h"
#include "outside/redoda/SqlName.h"
#include "platform/data/CaseFolding.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"
#include "platform/runtime/GeneralOrder.h"

namespace {

// requireChangeable treats every identifier at or below ViewOnlyUsers as built-in, not only these
// two.
constexpr qint32 SuperUsers = -1;
constexpr qint32 ViewOnlyUsers = 0;

const QString SuperUsersName = QStringLiteral("SuperUser (All permissions)");
const QString ViewOnlyUsersName = QStringLiteral("View Only (No permissions)");

} // namespace

WorkgroupList::WorkgroupList(std::shared_ptr<Connection> database, QString table,
                             QString profilesTable,
                             std::function<std::shared_ptr<LoginProfile>()> profile)
    : m_database(std::move(database)), m_table(SqlName::quoted(table)),
      m_profilesTable(profilesTable.isEmpty() ? QString() : SqlName::quoted(profilesTable)),
      m_profile(std::move(profile))
{
}

void WorkgroupList::requireChangeable(qint32 groupId, const QString &source) const
{
    LoginProfile::requireAdministrator(m_profile().get(), source);
    if (groupId <= ViewOnlyUsers)
        throw DataError(EngineError::InvalidArgument, source,
                        "The built-in workgroups cannot be changed.");
}

QList<KeyValueItem> WorkgroupList::Items()
{
    QList<KeyValueItem> items{{QString::number(SuperUsers), SuperUsersName},
                              {QString::number(ViewOnlyUsers), ViewOnlyUsersName}};
    const auto rs = m_database->openRecordset(
        QStringLiteral("SELECT GroupID, GroupName FROM %1 ORDER BY %2, GroupID")
            .arg(m_table, GeneralOrder::ordered("GroupName")));
    for (; !rs->Eof(); rs->MoveNext()) {
        const QVariant name = rs->value("GroupName");
        items.append({rs->value("GroupID").toString(), isNull(name) ? QString() : name});
    }
    rs->Close();
    return items;
}

QString WorkgroupList::Access(qint32 groupId)
{
    if (groupId == SuperUsers)
        return QString(AccessLength, QLatin1Char('1'));
    if (groupId == ViewOnlyUsers)
        return QString(AccessLength, QLatin1Char('0'));
    const auto rs = m_database->openRecordset(
        QStringLiteral("SELECT Access FROM %1 WHERE GroupID = ?").arg(m_table), {groupId});
    QString access;
    if (!rs->Eof()) {
        const QVariant stored = rs->value("Access");
        // A shorter stored string is padded on the right with '0': stored "101" becomes 101
        // followed by 252 zeros, and a null Access gives 255 zeros. A longer one is not cut.
        access = (isNull(stored) ? QString() : stored.toString())
                     .leftJustified(AccessLength, QLatin1Char('0'));
    }
    rs->Close();
    return access;
}

void WorkgroupList::SetAccess(qint32 groupId, const QString &access)
{
    const QString source = QStringLiteral("WorkgroupList.SetAccess");
    requireChangeable(groupId, source);
    // Zero rows changed means no row has this GroupID, which is reported as the record being gone.
    if (m_database->execute(
            QStringLiteral("UPDATE %1 SET Access = ? WHERE GroupID = ?").arg(m_table),
            {access.isEmpty() ? nullValue() : QVariant(access), groupId}) == 0)
        throw recordGone(QStringLiteral("workgroup"), source);
}

qint32 WorkgroupList::AddGroup(const QString &name, const QString &access)
{
    const QString source = QStringLiteral("WorkgroupList.AddGroup");
    LoginProfile::requireAdministrator(m_profile().get(), source);
    const QString stored = name.trimmed();
    // The transaction starts before the name check, so the check and the insert see the same rows.
    Transaction transaction(m_database);
    if (const QString refusal = groupNameRefusal(stored); !refusal.isEmpty())
        throw DataError(EngineError::DuplicateKey, source, refusal);
    m_database->execute(
        QStringLiteral("INSERT INTO %1 (GroupName, Access) VALUES (?, ?)").arg(m_table),
        {stored.isEmpty() ? nullValue() : QVariant(stored),
         access.isEmpty() ? nullValue() : QVariant(access)});
    const auto group = qint32(m_database->lastInsertId());
    transaction.commit();
    return group;
}

QString WorkgroupList::groupNameRefusal(const QString &name)
{
    const QString wanted = name.trimmed();
    // An empty or blank name is never refused here.
    if (wanted.isEmpty())
        return {};
    // Qt's case folding is the collation's.
    for (const QString &builtIn : {SuperUsersName, ViewOnlyUsersName}) {
        if (builtIn.compare(wanted, Qt::CaseInsensitive) == 0)
            return nameTakenText(QStringLiteral("workgroup"), wanted, builtIn);
    }
    // Names stored with blanks at their ends before names were stored without them.
    const QVariant holder = m_database->scalar(
        QStringLiteral("SELECT GroupName FROM %1 WHERE %2 = ? ORDER BY GroupID LIMIT 1")
            .arg(m_table, CaseFolding::collated("trim(GroupName)")),
        {wanted});
    return isEmpty(holder) ? QString()
                           : nameTakenText(QStringLiteral("workgroup"), wanted, fieldText(holder));
}

void WorkgroupList::DeleteGroup(qint32 groupId)
{
    requireChangeable(groupId, QStringLiteral("WorkgroupList.DeleteGroup"));
    Transaction transaction(m_database);
    // Members are moved to workgroup 0 before the row goes; without a profiles table only the row
    // is deleted.
    if (!m_profilesTable.isEmpty())
        m_database->execute(
            QStringLiteral("UPDATE %1 SET GroupID = 0 WHERE GroupID = ?").arg(m_profilesTable),
            {groupId});
    m_database->execute(QStringLiteral("DELETE FROM %1 WHERE GroupID = ?").arg(m_table), {groupId});
    transaction.commit();
}

QString WorkgroupList::GroupName(qint32 groupId)
{
    if (groupId == SuperUsers)
        return SuperUsersName;
    if (groupId == ViewOnlyUsers)
        return ViewOnlyUsersName;
    const QVariant name = m_database->scalar(
        QStringLiteral("SELECT GroupName FROM %1 WHERE GroupID = ?").arg(m_table), {groupId});
    return fieldText(name);
}
