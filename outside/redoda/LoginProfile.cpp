/*
 * Keeps the user logged in to a home database and answers that user's settings and rights from a
 * settings database that attachSettings sets later, with its profiles and groups tables. Until
 * both a settings connection and a user id exist, Setting answers Empty, setSetting throws and no
 * right is granted. SuperUser and HasAccess go through rights(), which caches the workgroup and
 * its Access string in m_rights, tagged with the connection's change stamp, so they read the file
 * again only after it changed. Logout, forUser and attachSettings drop that cache, and guardWrites
 * puts a deleted-user check on both connections.
 */
#include "outside/redoda/LoginProfile.h"

#include "outside/redoda/SqlName.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"

#include <QFileInfo>
#include <atomic>

namespace {

// The workgroup that holds every right: rights() reads no Access string for it and HasAccess
// returns true at once.
constexpr int SuperUserGroup = -1;
const QString DemoFileName = QStringLiteral("Tessivo Demo.tdb");

} // namespace

const qint32 LoginProfile::AccessDenied = DataError::appError(2533);
const qint32 LoginProfile::UserDeleted = DataError::appError(2534);

LoginProfile::LoginProfile(std::shared_ptr<Connection> database) : m_home(std::move(database)) {}

bool LoginProfile::attachedAndLoggedIn() const
{
    return m_settings && !m_userId.isEmpty();
}

QVariant LoginProfile::profileValue(const QString &column) const
{
    // Table and column names are quoted into the statement text; the user id is bound as a
    // parameter.
    return m_settings->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE UserID = ?")
                                  .arg(SqlName::quoted(column), SqlName::quoted(m_profilesTable)),
                              {m_userId});
}

QVariant LoginProfile::Setting(const QString &name) const
{
    if (!attachedAndLoggedIn())
        return {};
    // An empty result means no such column, and Setting then answers Empty instead of throwing as
    // setSetting does.
    const QString column = SqlName::find(*m_settings, m_profilesTable, name);
    if (column.isEmpty())
        return {};
    return profileValue(column);
}

void LoginProfile::setSetting(const QString &name, const QVariant &value)
{
    const QString source = QStringLiteral("LoginProfile.Setting");
    if (!attachedAndLoggedIn())
        throw DataError(EngineError::InvalidArgument, source, "Nobody is logged in.");
    const QString found = SqlName::column(*m_settings, m_profilesTable, name, source);
    // The resolved column name is tested case-insensitively, so "userid" or "GROUPID" is refused
    // too; GroupID is among them because it decides the user's rights.
    for (const char *identity : {"UserID", "UserName", "GroupID"}) {
        if (found.compare(QLatin1String(identity), Qt::CaseInsensitive) == 0)
            throw DataError(AccessDenied, source,
                            QStringLiteral("'%1' is not a setting of the user and cannot be "
                                           "changed here.")
                                .arg(found));
    }
    const QString column = SqlName::quoted(found);
    const QString table = SqlName::quoted(m_profilesTable);
    // The update and a possible insert run in one transaction, so the row is either changed or
    // added as a whole.
    Transaction transaction(*m_settings);
    const auto stored = m_settings->execute(
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE UserID = ?").arg(table, column),
        {value, m_userId});
    // Zero rows updated means the user has no settings row yet; the insert creates it, with
    // UserName stored as Null when empty.
    if (stored == 0) {
        m_settings->execute(
            QStringLiteral("INSERT INTO %1 (UserID, UserName, %2) VALUES (?, ?, ?)")
                .arg(table, column),
            {m_userId, m_userName.isEmpty() ? nullValue() : QVariant(m_userName), value});
    }
    transaction.commit();
}

void LoginProfile::Logout()
{
    // With the user id cleared, attachedAndLoggedIn is false, so every right and setting check
    // fails; the cache is dropped so a later login reads rights afresh.
    m_userId.clear();
    m_userName.clear();
    m_rights.reset();
}

const LoginProfile::RightsRead &LoginProfile::rights() const
{
    // The stamp is taken before the reads: a change committed between them makes the next
    // check read again rather than keep what was read.
    const Connection::ChangeStamp stamp = m_settings->changeStamp();
    if (m_rights && m_rights->stamp == stamp)
        return *m_rights;
    // One counter for all profiles in the process, so no two reads share a number; rightsRead
    // reports it.
    static std::atomic<quint64> reads = 0;
    // Starts as workgroup 0 with an empty Access string, which holds no right.
    RightsRead read{stamp, ++reads, 0, {}};
    const QVariant group = profileValue(QStringLiteral("GroupID"));
    // A Null or Empty GroupID leaves workgroup 0.
    if (!isNull(group) && !isEmpty(group))
        read.group = group.toInt();
    // Access is read only for ordinary workgroups: -1 needs none and 0 holds none.
    if (read.group != 0 && read.group != SuperUserGroup)
        read.access = m_settings
                          ->scalar(QStringLiteral("SELECT Access FROM %1 WHERE GroupID = ?")
                                       .arg(SqlName::quoted(m_groupsTable)),
                                   {read.group})
                          .toString();
    // m_rights is mutable, so this const method can replace the cache.
    m_rights = std::move(read);
    return *m_rights;
}

bool LoginProfile::SuperUser() const
{
    return attachedAndLoggedIn() && rights().group == SuperUserGroup;
}

bool LoginProfile::Administrator() const
{
    return SuperUser();
}

bool LoginProfile::DemoDatabase() const
{
    // Prefers the settings database once attached, otherwise the home one; false when there is
    // neither.
    const std::shared_ptr<Connection> &database = m_settings ? m_settings : m_home;
    return database &&
           QFileInfo(database->path()).fileName().compare(DemoFileName, Qt::CaseInsensitive) == 0;
}

bool LoginProfile::ReadOnly() const
{
    return (m_settings ? m_settings : m_home)->readOnly();
}

bool LoginProfile::HasAccess(int right) const
{
    if (!attachedAndLoggedIn() || right < 1)
        return false;
    const RightsRead &held = rights();
    if (held.group == SuperUserGroup)
        return true;
    // Rights are 1-based positions: right 3 with Access "0110" reads index 2, '1', so true; right
    // 5 exceeds length 4 and is false.
    return right <= held.access.size() && held.access.at(right - 1) == QLatin1Char('1');
}

void LoginProfile::requireAdministrator(const LoginProfile *profile, const QString &source,
                                        const QString &description)
{
    // A null profile is refused as well.
    if (!profile || (!profile->SuperUser() && !profile->Administrator()))
        throw refusal(profile, source,
                      description.isEmpty()
                          ? QStringLiteral("Only a super user or an administrator may change "
                                           "the database's settings or workgroups.")
                          : description);
}

bool LoginProfile::isDeleted() const
{
    // Asks the home database's Users table anew on each call; a profile with nobody logged in is
    // never deleted.
    return !m_userId.isEmpty() &&
           !m_home->exists(QStringLiteral("SELECT 1 FROM Users WHERE UserID = ?"), {m_userId});
}

DataError LoginProfile::deletion(const QString &source) const
{
    return DataError(UserDeleted, source,
                     QStringLiteral("The user %1 was deleted: nothing can be stored for this "
                                    "user any more.")
                         .arg(m_userName.isEmpty() ? m_userId : m_userName));
}

DataError LoginProfile::refusal(const LoginProfile *profile, const QString &source,
                                const QString &description, qint32 number)
{
    // For a deleted user the deletion error replaces the refusal, whatever number was asked for.
    if (profile && profile->isDeleted())
        return profile->deletion(source);
    return DataError(number, source, description);
}

void LoginProfile::guardWrites(const std::shared_ptr<LoginProfile> &profile)
{
    // The profile holds its connections, so their check holds the profile weakly.
    const std::weak_ptr<LoginProfile> guarded = profile;
    const auto check = [guarded] {
        // Once the profile is destroyed, lock gives null and the write goes ahead unchecked.
        const std::shared_ptr<LoginProfile> user = guarded.lock();
        if (user && user->isDeleted())
            throw user->deletion(QStringLiteral("LoginProfile"));
    };
    profile->m_home->setWriteCheck(check);
    // The settings connection gets its own check only when it is a different connection from home.
    if (profile->m_settings && profile->m_settings != profile->m_home)
        profile->m_settings->setWriteCheck(check);
}

std::shared_ptr<LoginProfile> LoginProfile::forUser(const QString &userId,
                                                    const QString &userName) const
{
    // Copies the connections and table names; the cached rights are cleared so the new user's
    // rights are read afresh.
    auto profile = std::make_shared<LoginProfile>(*this);
    profile->m_userId = userId;
    profile->m_userName = userName;
    profile->m_rights.reset();
    return profile;
}

void LoginProfile::attachSettings(std::shared_ptr<Connection> database,
                                  const QString &profilesTable, const QString &groupsTable)
{
    m_settings = std::move(database);
    m_profilesTable = profilesTable;
    m_groupsTable = groupsTable;
    // Cached rights came from the previous settings source and no longer apply.
    m_rights.reset();
}
