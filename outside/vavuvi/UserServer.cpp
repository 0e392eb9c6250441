/*
 * Manages the Users table of a user database through a data server that it opens with fixed table
 * names. UserField, UserFieldByID, GetUsers and QueryUsers choose columns through readableColumn
 * or publicColumns, which check names against the table's real columns and keep the Password
 * column out. Writes check the logged-in profile's rights before touching rows. Passwords are
 * stored only as hashes from PasswordHash and compared through it at login, and an empty password
 * is stored as null. Login picks a user by trimmed, case-folded name and password and swaps the
 * server's profile for one of that user.
 */
#include "outside/vavuvi/UserServer.h"

#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/NameRefusal.h"
#include "outside/redoda/QueryStore.h"
#include "outside/redoda/SqlName.h"
#include "platform/data/CaseFolding.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"
#include "platform/runtime/GeneralOrder.h"
#include "platform/security/PasswordHash.h"

#include <QStringList>

namespace {

const QString UsersTable = QStringLiteral("Users");
const QString PasswordColumn = QStringLiteral("Password");

// The user rights that allow creating users and setting passwords (numbers of the rights
// strings).
constexpr int CreateUserRight = 21;
// Right numbers checked by SetPassword: EditUserPasswordRight lets a user set anyone's password,
// EditOwnPasswordRight only their own.
constexpr int EditUserPasswordRight = 73;
constexpr int EditOwnPasswordRight = 133;

bool passwordMatches(const QVariant &stored, const QString &given)
{
    // An unset stored password matches only an empty given password; any other stored value goes
    // to the hash check.
    if (isNull(stored) || isEmpty(stored) || stored.toString().isEmpty())
        return given.isEmpty();
    return PasswordHash::verifyPassword(stored.toString(), given);
}

QVariant storedForm(const QString &password)
{
    // An empty password is stored as null, which passwordMatches reads as matching only an empty
    // one.
    return password.isEmpty() ? nullValue() : QVariant(PasswordHash::hashPassword(password));
}

} // namespace

UserServer::UserServer() = default;

void UserServer::SetApplication(const QString &) {}

void UserServer::OpenConnection(const QString &connectionString,
                                const std::shared_ptr<LoginProfile> &profile)
{
    m_dataServer.OpenConnection(connectionString, profile);
    // No groups or profiles table is named, so the profile reads no settings or rights from this
    // database.
    m_dataServer.SetTables("UserConfig", "", "UserQueries", "UserKeywords", "UserReports", "");
    if (!m_dataServer.Connection()->database()->hasTable(UsersTable))
        throw DataError(EngineError::TableNotFound, "OpenConnection",
                        "The database holds no user table.");
}

::Connection &UserServer::database(const QString &source)
{
    // Every method reaches the database through here, so a call before OpenConnection fails with
    // the caller's source.
    DataConnection *connection = m_dataServer.Connection();
    if (!connection)
        throw DataError(EngineError::InvalidArgument, source,
                        "The user data set is not connected.");
    return *connection->database();
}

void UserServer::Login(const QString &userName, const QString &password)
{
    ::Connection &db = database("Login");
    QString userId;
    QString name;
    // Names are stored without blanks at their ends: the typed name is compared so, with
    // names stored with them before.
    const auto rs = db.openRecordset(
        QStringLiteral("SELECT UserID, UserName, Password FROM Users WHERE %1 = ? ORDER BY ID")
            .arg(CaseFolding::collated("trim(UserName)")),
        {userName.trimmed()});
    // Several rows may share the folded name; they are tried in ID order, and the first whose
    // password matches is taken.
    for (; !rs->Eof(); rs->MoveNext()) {
        if (passwordMatches(rs->value(PasswordColumn), password)) {
            userId = rs->value("UserID").toString();
            name = rs->value("UserName").toString();
            break;
        }
    }
    rs->Close();
    // A wrong name or password is not thrown here: forUser then receives an empty userId and name.
    m_dataServer.SetProfile(m_dataServer.Profile()->forUser(userId, name));
}

QString UserServer::readableColumn(const QString &column, const QString &source)
{
    // The caller's name is replaced by the table's own spelling, so only a real column reaches the
    // SQL, and Password is refused in any letter case.
    const QString name = SqlName::column(database(source), UsersTable, column, source);
    if (name.compare(PasswordColumn, Qt::CaseInsensitive) == 0)
        throw DataError(EngineError::InvalidArgument, source, "Passwords cannot be read.");
    return SqlName::quoted(name);
}

QString UserServer::UserField(const QString &userId, const QString &column)
{
    const QString source = QStringLiteral("UserField");
    const QVariant v = database(source).scalar(
        QStringLiteral("SELECT %1 FROM Users WHERE UserID = ?").arg(readableColumn(column, source)),
        {userId});
    return fieldText(v);
}

QVariant UserServer::UserFieldByID(qint32 id, const QString &column)
{
    const QString source = QStringLiteral("UserFieldByID");
    return database(source).scalar(
        QStringLiteral("SELECT %1 FROM Users WHERE ID = ?").arg(readableColumn(column, source)),
        {id});
}

QString UserServer::publicColumns(const QString &source)
{
    QStringList columns;
    for (const FieldInfo &field : database(source).fields(UsersTable)) {
        if (field.name.compare(PasswordColumn, Qt::CaseInsensitive) != 0)
            columns << SqlName::quoted(field.name);
    }
    return columns.join(", ");
}

std::shared_ptr<Recordset> UserServer::GetUsers(Recordset &users, UsersOrder order)
{
    const QString source = QStringLiteral("GetUsers");
    QVariantList ids;
    QStringList marks;
    // RecordCount is checked first so an empty recordset is not walked; a walked recordset is left
    // at its end.
    if (users.RecordCount() > 0) {
        for (users.MoveFirst(); !users.Eof(); users.MoveNext()) {
            ids << users.value("UserID");
            marks << QStringLiteral("?");
        }
    }
    // One table selected, so that the rows stay those of Users (changed through them).
    QString sorted = QStringLiteral("ID");
    QVariantList params = ids;
    if (order == UsersOrder::ByName)
        sorted = GeneralOrder::ordered(QStringLiteral("UserName")) + QStringLiteral(", ID");
    // For AsNamed each ID is bound twice, once for the IN list and once for the CASE: for IDs A
    // and B the order reads CASE UserID WHEN ? THEN 0 WHEN ? THEN 1 END, with the parameters A, B,
    // A, B.
    if (order == UsersOrder::AsNamed && !ids.isEmpty()) {
        // The first place a user is named at wins; the places are numbers of our own.
        QStringList places;
        for (qsizetype place = 0; place < ids.size(); ++place)
            places << QStringLiteral("WHEN ? THEN %1").arg(place);
        sorted = QStringLiteral("CASE UserID %1 END, ID").arg(places.join(u' '));
        params += ids;
    }
    return database(source).openRecordset(
        QStringLiteral("SELECT %1 FROM Users WHERE UserID IN (%2) ORDER BY %3")
            .arg(publicColumns(source), marks.join(", "), sorted),
        params);
}

std::shared_ptr<Recordset> UserServer::QueryUsers(qint32 queryId, const QString &orderBy)
{
    const QString source = QStringLiteral("QueryUsers");
    ::Connection &db = database(source);
    if (!m_queryCriteria)
        throw DataError(EngineError::InvalidArgument, source, "User queries cannot be read.");
    // sortOrder throws for a name that is no column; an empty or blank orderBy gives an empty
    // order, which is replaced by ID.
    QString order = SqlName::sortOrder(db, UsersTable, orderBy, source);
    if (order.isEmpty())
        order = QStringLiteral("ID");
    // Query 0 is no query: no users. A query that is gone is refused, not read as none.
    QString criteria = QStringLiteral("WHERE 0");
    if (queryId != 0) {
        const auto query = m_dataServer.Query()->requireQuery(queryId, source);
        const auto config = db.openRecordset("SELECT * FROM UserConfig");
        // The callback turns the stored query and the configuration row into the WHERE text.
        criteria = m_queryCriteria(*query, *config);
    }
    return db.openRecordset(QStringLiteral("SELECT %1 FROM Users %2 ORDER BY %3")
                                .arg(publicColumns(source), criteria, order));
}

std::shared_ptr<Recordset> UserServer::GetRecordset(const QString &sql, const QVariantList &params)
{
    return database("GetRecordset").openRecordset(sql, params);
}

QString UserServer::NewUser(Recordset &users, const QString &password, const QVariantMap &fields)
{
    const QString source = QStringLiteral("NewUser");
    const std::shared_ptr<LoginProfile> profile = m_dataServer.Profile();
    if (!profile || !profile->HasAccess(CreateUserRight))
        throw LoginProfile::refusal(profile.get(), source,
                                    "You do not have the right to create new users.");
    QVariantMap stored = fields;
    const QString name = fieldText(fields.value(QStringLiteral("UserName"))).trimmed();
    if (fields.contains(QStringLiteral("UserName")))
        stored.insert(QStringLiteral("UserName"), name.isEmpty() ? nullValue() : QVariant(name));
    // The name check, the new row and the stored password commit together.
    Transaction transaction(database(source));
    requireFreeUserName(name, {}, source);
    users.AddNew();
    QString userId;
    try {
        // UserID is built from the ID the new row holds after AddNew: ID 5 gives "User5".
        userId = QStringLiteral("User") + users.value("ID").toString();
        users.setValue("UserID", userId);
        for (auto field = stored.cbegin(); field != stored.cend(); ++field)
            users.setValue(field.key(), field.value());
        users.Update();
    } catch (...) {
        // A refused row is not added later by a move of the caller's recordset.
        if (users.isEditing())
            users.CancelUpdate();
        throw;
    }
    // The password is hashed and written by a separate UPDATE keyed on the UserID just written,
    // not through the caller's recordset.
    if (!password.isEmpty())
        storePassword(userId, password, source);
    transaction.commit();
    return userId;
}

QString UserServer::userNameRefusal(const QString &name, const QString &exceptUserId)
{
    const QString wanted = name.trimmed();
    // A blank name is never refused, so rows without a name may repeat.
    if (wanted.isEmpty())
        return {};
    // Names stored with blanks at their ends before names were stored without them.
    const QVariant holder = database(QStringLiteral("userNameRefusal"))
                                .scalar(QStringLiteral("SELECT UserName FROM Users WHERE %1 = ? "
                                                       "AND UserID <> ? ORDER BY ID LIMIT 1")
                                            .arg(CaseFolding::collated("trim(UserName)")),
                                        {wanted, exceptUserId});
    // The lowest ID holding the name is the one named in the refusal text.
    return isEmpty(holder) ? QString()
                           : nameTakenText(QStringLiteral("user"), wanted, fieldText(holder));
}

void UserServer::requireFreeUserName(const QString &name, const QString &exceptUserId,
                                     const QString &source)
{
    if (const QString refusal = userNameRefusal(name, exceptUserId); !refusal.isEmpty())
        throw DataError(EngineError::DuplicateKey, source, refusal);
}

void UserServer::storePassword(const QString &userId, const QString &password,
                               const QString &source)
{
    const auto stored = database(source).execute("UPDATE Users SET Password = ? WHERE UserID = ?",
                                                 {storedForm(password), userId});
    // No row changed means the UserID is not in the table.
    if (stored == 0)
        throw recordGone(QStringLiteral("user"), source);
}

void UserServer::SetPassword(const QString &userId, const QString &password)
{
    const QString source = QStringLiteral("SetPassword");
    const std::shared_ptr<LoginProfile> profile = m_dataServer.Profile();
    // A profile with no UserID never counts as the owner, so an empty userId cannot match it.
    const bool own = profile && !profile->UserID().isEmpty() && profile->UserID() == userId;
    const bool allowed = profile && (profile->HasAccess(EditUserPasswordRight) ||
                                     (own && profile->HasAccess(EditOwnPasswordRight)));
    if (!allowed)
        throw LoginProfile::refusal(profile.get(), source,
                                    "You do not have the right to change this password.");
    storePassword(userId, password, source);
}
