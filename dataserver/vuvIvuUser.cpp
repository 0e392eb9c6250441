/*
 * Reads and writes the users of a session and the session rows that hang on them. User records
 * (`Users`, `UserConfig`, `UserKeywords`, user queries) live in the main user's data set, reached
 * through userDatabase(). Workgroup profiles, groups and a user's holdings (`Personals`, `Owners`,
 * `Routing`, `ApprovalRouting`) live in the session's database, reached through sessionDatabase().
 * Saves check every right and rule before they write anything, then write inside one transaction
 * that can span both databases. Passwords are never read back: callers get the PasswordUnchanged
 * placeholder, and a digest stamp of the stored hash detects another session's change. Releases,
 * ownership and approval relations are forwarded to the session object `oZAD`.
 */
#include "dataserver/vuvIvuUser.h"

#include "dataserver/Enumerations.h"
#include "dataserver/Module1.h"
#include "dataserver/Rights.h"
#include "dataserver/UserAndSessionTransaction.h"
#include "dataserver/UserSaveTransaction.h"
#include "dataserver/clsUserQuery.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/QueryStore.h"
#include "outside/redoda/SqlName.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/CaseFolding.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"
#include "platform/runtime/GeneralOrder.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {

const QString UsersTable = QStringLiteral("Users");
/// The built-in workgroup that holds every right.
constexpr qint32 SuperUsersGroup = -1;
// The one column of `Users` that selections leave out; it is compared without regard to case.
const QString PasswordColumn = QStringLiteral("Password");

/// Text fields never hold the empty text: "" is stored as Null.
QVariant storedText(const QString &text)
{
    // Only the empty text becomes Null: storedText(" ") stays " ", because the text is not trimmed
    // here.
    return text.isEmpty() ? nullValue() : QVariant(text);
}

/// A `Users` column that may be selected: any but the password.
QString userColumn(Connection &database, const QString &name, const QString &source)
{
    // The trimmed name is resolved against the columns of `Users` by SqlName::column. The password
    // column is then refused in any spelling of its case, so "password" is refused as well.
    const QString column = SqlName::column(database, UsersTable, name.trimmed(), source);
    if (column.compare(PasswordColumn, Qt::CaseInsensitive) == 0)
        throw DataError(EngineError::InvalidArgument, source, "Passwords cannot be read.");
    // Quoted, because the column is placed into SQL text while the values stay bound.
    return SqlName::quoted(column);
}

/// The select list of `Fields`: "*" (every column but the password) or a list of columns.
QString selectList(Connection &database, const QString &fields, const QString &source)
{
    QStringList columns;
    // "*" is expanded into an explicit column list, so a selection never reaches the password
    // through a literal star.
    if (fields.trimmed() == QLatin1String("*")) {
        for (const FieldInfo &field : database.fields(UsersTable)) {
            if (field.name.compare(PasswordColumn, Qt::CaseInsensitive) != 0)
                columns << SqlName::quoted(field.name);
        }
    } else {
        // Each comma-separated piece goes through userColumn and is trimmed there. For example,
        // "UserName, Email" gives the two quoted columns.
        for (const QString &name : fields.split(QLatin1Char(',')))
            columns << userColumn(database, name, source);
    }
    return columns.join(QLatin1String(", "));
}

/// A text field of a user's record, the user right to edit it, and the text given for it.
struct UserText
{
    // The `Users` column that is written.
    QString column;
    // The user right needed when the text changes.
    eUserRight right;
    // The refusal text given when that right is missing.
    const char *refusal;
    // The text the caller gives for the column.
    QString text;
};

QList<UserText> userTexts(const QString &UserName, const QString &Alias, const QString &title,
                          const QString &email)
{
    // One entry each for name, alias, title and e-mail, each under a right of its own. The rights
    // are named as the enumeration names them.
    return {
        {"UserName", urEditUserName, "You do not have the right to edit user names.", UserName},
        {"Alias", urEditUserAlais, "You do not have the right to edit user aliases.", Alias},
        {"Title", urEditUserTitle, "You do not have the right to edit user titles.", title},
        {"Email", uredituseremail, "You do not have the right to edit e-mail addresses.", email},
    };
}

/// The user fields `fields` (column "User00" .. "User11" to text) as texts to store; a column
/// that is no user field is refused.
QList<UserText> userFieldTexts(const QMap<QString, QString> &fields, const QString &source)
{
    // Matches "User00" to "User11" exactly and with case. For example, "User07" and "User11" pass,
    // while "User12" and "user05" do not.
    static const QRegularExpression userField(QStringLiteral("^User(0\\d|1[01])$"));
    QList<UserText> texts;
    for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
        // The first column that is no user field refuses the whole call, before any right is
        // checked or any row is found.
        if (!userField.match(field.key()).hasMatch())
            throw DataError(EngineError::InvalidArgument, source,
                            QStringLiteral("%1 is no user field.").arg(field.key()));
        // All user fields share the single right urEditCustomizableFields.
        texts.append({field.key(), urEditCustomizableFields,
                      "You do not have the right to edit the user defined fields.", field.value()});
    }
    return texts;
}

/// Refuses the operation `source` unless `profile` holds `right`.
void requireAccess(const LoginProfile *profile, int right, const QString &source,
                   const QString &description)
{
    // A missing profile is refused just like a profile without the right.
    if (!profile || !profile->HasAccess(right))
        throw LoginProfile::refusal(profile, source, description);
}

/// The text of `column` as the caller read it (`valuesRead`), or without one as the current row
/// of `rs` holds it.
QString textRead(Recordset &rs, const QVariantMap &valuesRead, const QString &column)
{
    // A column that is absent from `valuesRead` falls back to the value of the current row.
    return fieldText(valuesRead.value(column, rs.value(column)));
}

/// Refuses the operation `source` unless `profile` holds the right of each text that differs
/// from the one read (`valuesRead`, by column), or without one from the current row of `rs`.
void requireTextRights(const LoginProfile *profile, Recordset &rs, const QList<UserText> &texts,
                       const QString &source, const QVariantMap &valuesRead = {})
{
    for (const UserText &field : texts) {
        // Only texts that differ from what was read need their right, and the comparison is exact
        // and case-sensitive. For example, an alias read as "Al" and given as "Al" needs no right.
        if (textRead(rs, valuesRead, field.column) != field.text)
            requireAccess(profile, field.right, source, QLatin1String(field.refusal));
    }
}

/// The texts of `texts` by column: what a caller read.
QVariantMap textsByColumn(const QList<UserText> &texts)
{
    // Turns the values a caller read into the `valuesRead` map that requireTextRights and
    // storeTexts compare against.
    QVariantMap byColumn;
    for (const UserText &field : texts)
        byColumn.insert(field.column, field.text);
    return byColumn;
}

/// A stored workgroup number: none (Null, or no profile row) is 0.
qint32 groupNumber(const QVariant &stored)
{
    // Both Null (a profile row without a group) and Empty (no profile row) give 0. QVariant::toInt
    // also gives 0 for text that is no number.
    return isNull(stored) || isEmpty(stored) ? 0 : stored.toInt();
}

// Shared by SaveUserRecord and ChangeWorkGroup.
const char *const WorkgroupRefusal =
    "You do not have the right to change which workgroup a user is in.";

/// Writes the texts into the current row of `rs` (an empty text as Null) and stores it, as
/// far as they change `valuesRead` (Recordset::Update). A refused write drops the edit, so
/// that nothing of it is stored by a later move.
void storeTexts(Recordset &rs, const QList<UserText> &texts, const QVariantMap &valuesRead = {})
{
    // The texts read are passed through storedText, so an empty text read compares as Null, just
    // as the row stores it.
    QVariantMap read;
    for (auto value = valuesRead.cbegin(); value != valuesRead.cend(); ++value)
        read.insert(value.key(), storedText(value->toString()));
    // The map of what was read goes to Update, which writes only the changed fields and refuses on
    // a conflicting change.
    try {
        for (const UserText &field : texts)
            rs.setValue(field.column, storedText(field.text));
        rs.Update(read);
    } catch (...) {
        // Cancelling the pending edit keeps a later move on `rs` from storing a half-written row.
        // The original error is then rethrown unchanged.
        if (rs.isEditing())
            rs.CancelUpdate();
        throw;
    }
}

/// The label columns of `UserConfig`: the captions of the user fields. The other columns are
/// the data set's stamps and settings.
bool isLabelColumn(const QString &column)
{
    // Unlike the user-field check, this one ignores case. Columns outside the list, the stamps and
    // settings, are never label columns.
    static const QRegularExpression labels(
        QStringLiteral("^(UserName|Alias|Title|UserNotes|Password|Email|User(0\\d|1[01]))$"),
        QRegularExpression::CaseInsensitiveOption);
    return labels.match(column).hasMatch();
}

/// The connection of a data server; refuses when it is not connected.
DataConnection &connectionOf(riRozaVaroze *server, const QString &source)
{
    // Refuses both a missing data server and a data server without a connection.
    if (!server || !server->Connection())
        throw DataError(EngineError::InvalidArgument, source,
                        "The session is not connected to a database.");
    return *server->Connection();
}

} // namespace

// Handed out by LoadUser instead of the password of a user who has one. When a save receives it
// back, the stored password is kept.
const QString vuvIvuUser::PasswordUnchanged =
    QStringLiteral("\u2063\u2063\u2063\u2063\u2063\u2063");

// Application error numbers for refusing to remove the last super user and for refusing to delete
// a user with pending approvals.
const qint32 vuvIvuUser::NoSuperUserLeft = DataError::appError(2540);
const qint32 vuvIvuUser::ApprovalPending = DataError::appError(2541);

// The session's own database, which holds profiles, groups, documents and holdings.
std::shared_ptr<Connection> vuvIvuUser::sessionDatabase() const
{
    return connectionOf(oZAD->DataServer(), "vuvIvuUser").database();
}

// The main user's data set, which holds `Users` and its labels, keywords and queries.
std::shared_ptr<Connection> vuvIvuUser::userDatabase() const
{
    return connectionOf(oZAD->MainUser()->DataServer(), "vuvIvuUser").database();
}

KeywordList &vuvIvuUser::keywords() const
{
    // Called only for its refusal; the connection it returns is not used.
    userDatabase(); // refuses while the user data set is not connected
    return *oZAD->MainUser()->DataServer()->Keyword();
}

std::shared_ptr<LoginProfile> vuvIvuUser::profile() const
{
    // Null when the session has no data server. requireAccess then refuses every right.
    return oZAD->DataServer() ? oZAD->DataServer()->Profile() : nullptr;
}

void vuvIvuUser::requireRight(int right, const QString &source, const QString &description) const
{
    requireAccess(profile().get(), right, source, description);
}

std::shared_ptr<Recordset> vuvIvuUser::Records(qint32 filterid, const QString &SortFields,
                                               QString &cSQL, const QString &Fields)
{
    const QString source = QStringLiteral("Records");
    const std::shared_ptr<Connection> users = userDatabase();
    // A non-blank `cSQL` is opened as given, and `Fields` and `SortFields` are not applied to it.
    if (!cSQL.trimmed().isEmpty())
        return users->openRecordset(cSQL);
    if (filterid == 0)
        return nullptr;

    // Blank `Fields` selects every column but the password, and blank `SortFields` sorts by
    // "UserName". For example, filterid 5 with both blank gives "SELECT <all but Password> FROM
    // Users <criteria of query 5> ORDER BY <UserName>".
    const QString columns =
        selectList(*users, Fields.trimmed().isEmpty() ? QStringLiteral("*") : Fields, source);
    const QString order = SqlName::sortOrder(
        *users, UsersTable,
        SortFields.trimmed().isEmpty() ? QStringLiteral("UserName") : SortFields, source);
    QString where;
    // `filterid` -1 selects every user with no WHERE clause and leaves `cSQL` as it was; only a
    // stored query writes its criteria back into `cSQL`.
    if (filterid != -1) {
        const std::unique_ptr<clsUserQuery> query = loadQuery(filterid);
        // The query reads the labels in `UserConfig` before it builds its criteria. The
        // configuration recordset is closed again at once.
        const auto config = users->openRecordset(QStringLiteral("SELECT * FROM UserConfig"));
        query->LoadUserConfig(*config);
        config->Close();
        where = query->JetSQL();
        cSQL = where;
    }
    return users->openRecordset(
        QStringLiteral("SELECT %1 FROM Users %2 ORDER BY %3").arg(columns, where, order));
}

std::shared_ptr<Recordset> vuvIvuUser::Records(qint32 filterid, const QString &SortFields,
                                               const QString &cSQL, const QString &Fields)
{
    // A local copy takes the criteria that the other overload writes back, so the caller's text
    // stays as it was.
    QString selection = cSQL;
    return Records(filterid, SortFields, selection, Fields);
}

std::shared_ptr<Recordset> vuvIvuUser::Record(const QString &id)
{
    const std::shared_ptr<Connection> users = userDatabase();
    // Every column but the password, with the UserID bound as a parameter.
    return users->openRecordset(QStringLiteral("SELECT %1 FROM Users WHERE UserID = ?")
                                    .arg(selectList(*users, QStringLiteral("*"), "Record")),
                                {id});
}

// Always gives no recordset; the argument is not read.
std::shared_ptr<Recordset> vuvIvuUser::GetRecordset(const QString &)
{
    return nullptr;
}

QString vuvIvuUser::UserIDFromID(qint32 id)
{
    // Maps the counter column `ID` to the user's UserID.
    return fieldText(
        userDatabase()->scalar(QStringLiteral("SELECT UserID FROM Users WHERE ID = ?"), {id}));
}

std::unique_ptr<clsUserQuery> vuvIvuUser::loadQuery(qint32 QueryID)
{
    // The stored row is copied into a clsUserQuery and closed, so the returned query holds no open
    // recordset.
    const auto row = oZAD->MainUser()->DataServer()->Query()->GetQuery(QueryID);
    auto query = std::make_unique<clsUserQuery>();
    query->LoadQuery(*row);
    row->Close();
    return query;
}

std::unique_ptr<clsUserQuery> vuvIvuUser::GetQuery(qint32 QueryID)
{
    return loadQuery(QueryID);
}

std::unique_ptr<clsUserQuery> vuvIvuUser::NewQuery()
{
    // The store creates the row, and its identifier is loaded straight back as a query.
    return loadQuery(
        oZAD->MainUser()->DataServer()->Query()->NewQuery(QStringLiteral("<<New Query>>")));
}

void vuvIvuUser::SaveQuery(clsUserQuery &oquery)
{
    QueryStore &store = *oZAD->MainUser()->DataServer()->Query();
    // The rights check runs before the stored row is opened or written.
    requireQuerySave(store, oquery, QStringLiteral("SaveQuery"));
    const auto row = store.GetQuery(oquery.id());
    oquery.SaveQuery(*row);
    row->Close();
}

bool vuvIvuUser::hasPassword(const QString &UserID) const
{
    // Only tests whether the password is Null; the password itself is never read here.
    const QVariant withPassword = userDatabase()->scalar(
        QStringLiteral("SELECT COUNT(*) FROM Users WHERE UserID = ? AND Password IS NOT NULL"),
        {UserID});
    return withPassword.toInt() > 0;
}

bool vuvIvuUser::LoadUser(Recordset &rs, const QString &UserID, QString &UserName, QString &Alias,
                          QString &Password, QString &title, QString &email, QString &WorkgroupID)
{
    // A user who is missing from `rs` gives false and leaves `rs` at its end.
    rs.Find(Criterion::equals("UserID", UserID));
    if (rs.Eof())
        return false;
    try {
        rs.Resync(); // the user as stored, not as the list read it
    } catch (const DataError &error) {
        if (error.number() != EngineError::RecordDeleted)
            throw;
        // When another session deleted the row, `rs` is moved past its last row, so it is at its
        // end as it is for a user who is not found.
        rs.MoveLast();
        rs.MoveNext();
        return false;
    }
    UserName = fieldText(rs.value("UserName"));
    Alias = fieldText(rs.value("Alias"));
    title = fieldText(rs.value("Title"));
    email = fieldText(rs.value("Email"));
    // The caller gets the placeholder or the empty text, never the stored password.
    Password = hasPassword(UserID) ? PasswordUnchanged : QString();
    // Given as number text; a user with no profile row or no group gets "0".
    WorkgroupID = QString::number(groupNumber(profileGroup(UserID)));
    return true;
}

QString vuvIvuUser::UserID(const QString &UserName)
{
    // Looks the name up in the session's `ZADProfiles`, compared through the collated form of
    // `UserName`, not in `Users`.
    return fieldText(
        sessionDatabase()->scalar(QStringLiteral("SELECT UserID FROM ZADProfiles WHERE %1 = ?")
                                      .arg(CaseFolding::collated("UserName")),
                                  {UserName}));
}

QString vuvIvuUser::passwordStamp(const QString &UserID)
{
    const QVariant stored = userDatabase()->scalar(
        QStringLiteral("SELECT Password FROM Users WHERE UserID = ?"), {UserID});
    // No password gives the empty stamp. Any stored hash gives 64 hex digits, which SaveUserRecord
    // compares to notice another session's change.
    if (isNull(stored) || isEmpty(stored))
        return {};
    // Each stored hash has a salt of its own, so that even the same password stored again
    // gives another stamp; the digest of the hash does not reveal it.
    return QString::fromLatin1(
        QCryptographicHash::hash(stored.toString().toUtf8(), QCryptographicHash::Sha256).toHex());
}

// For example, with the placeholder the result is false. With "" for a user without a password it
// is false. With "" for a user with a password it is true, and the empty text goes on to
// SetPassword.
bool vuvIvuUser::changesPassword(const QString &UserID, const QString &Password) const
{
    // The empty text handed back for a user without a password changes nothing either.
    return Password != PasswordUnchanged && !(Password.isEmpty() && !hasPassword(UserID));
}

void vuvIvuUser::storePassword(const QString &UserID, const QString &Password)
{
    // Setting a password goes through the main user's SetPassword.
    if (changesPassword(UserID, Password))
        oZAD->MainUser()->SetPassword(UserID, Password);
}

QString vuvIvuUser::nameToStore(Recordset &rs, const QString &UserName,
                                const QVariantMap &valuesRead)
{
    // For example, with "Ann" read, "Ann " keeps "Ann". With " Ann" read, " Ann" is kept as "
    // Ann", but "Ann" gives "Ann" because the blanks were taken away. A given " Bob" becomes
    // "Bob".
    const QString read = textRead(rs, valuesRead, QStringLiteral("UserName"));
    const QString name = UserName.trimmed();
    // Blanks added to or kept at the ends of the name read do not rename the user; taking
    // them away does.
    return name == read.trimmed() && UserName != name ? read : name;
}

void vuvIvuUser::requireFreeName(Recordset &rs, const QString &UserID, const QString &UserName,
                                 const QVariantMap &valuesRead, const QString &source)
{
    // Only a changed name must be free, so saving a user with the name read is not refused against
    // itself.
    if (textRead(rs, valuesRead, QStringLiteral("UserName")) != UserName)
        oZAD->MainUser()->requireFreeUserName(UserName, UserID, source);
}

bool vuvIvuUser::SaveUser(Recordset &rs, const QString &UserID, const QString &UserName,
                          const QString &Alias, const QString &Password, const QString &title,
                          const QString &email)
{
    // A user who is not in `rs` gives false, and nothing is checked or written.
    rs.Find(Criterion::equals("UserID", UserID));
    if (rs.Eof())
        return false;
    const QString name = nameToStore(rs, UserName, {});
    const QList<UserText> texts = userTexts(name, Alias, title, email);
    // Every change is allowed before anything is written, so a refused save changes nothing.
    requireTextRights(profile().get(), rs, texts, "SaveUser");
    // The transaction covers only the user data set. The name check, password and texts follow in
    // that order, with the texts last.
    Transaction transaction(userDatabase());
    requireFreeName(rs, UserID, name, {}, "SaveUser");
    storePassword(UserID, Password);
    storeTexts(rs, texts);
    transaction.commit();
    return true;
}

bool vuvIvuUser::SaveUserFields(Recordset &rs, const QString &UserID,
                                const QMap<QString, QString> &fields)
{
    const QString source = QStringLiteral("SaveUserFields");
    // The column names are checked first, so a call with a bad column is refused even for a user
    // who is missing.
    const QList<UserText> texts = userFieldTexts(fields, source);
    rs.Find(Criterion::equals("UserID", UserID));
    if (rs.Eof())
        return false;
    requireTextRights(profile().get(), rs, texts, source);
    // Writes directly, without a transaction, because only the row of `rs` changes.
    storeTexts(rs, texts);
    return true;
}

bool vuvIvuUser::SaveUserRecord(Recordset &rs, const QString &UserID,
                                const UserRecordValues &values,
                                const std::optional<UserRecordValues> &read, QString *stampAfter)
{
    const QString source = QStringLiteral("SaveUserRecord");
    // Builds the fixed texts followed by the user fields, for both the values given and the values
    // read.
    const auto textsOf = [&source](const UserRecordValues &record) {
        return userTexts(record.UserName, record.Alias, record.title, record.email) +
               userFieldTexts(record.fields, source);
    };
    // Without `read`, every comparison falls back to the current row of `rs`.
    const QVariantMap textsRead = read ? textsByColumn(textsOf(*read)) : QVariantMap();
    rs.Find(Criterion::equals("UserID", UserID));
    if (rs.Eof())
        return false;
    UserRecordValues stored = values;
    // The name is normalised against the name read, as SaveUser does.
    stored.UserName = nameToStore(rs, values.UserName, textsRead);
    const QList<UserText> texts = textsOf(stored);
    // One transaction over the user data set and the session database, because the password, the
    // profile and the row can all change.
    UserSaveTransaction transaction(userDatabase(), sessionDatabase());
    // Every right and rule is checked before anything is written.
    requireTextRights(profile().get(), rs, texts, source, textsRead);
    requireFreeName(rs, UserID, stored.UserName, textsRead, source);
    const QVariant group = profileGroup(UserID);
    // The group read is used when `read` carries one; otherwise it is the group stored now.
    const qint32 groupRead = read && read->WorkgroupID ? *read->WorkgroupID : groupNumber(group);
    // A move is only attempted when a workgroup is given and it differs from the one read.
    const bool moves = values.WorkgroupID && *values.WorkgroupID != groupRead;
    // The profile table as the transaction's connection names it, so that checks and writes see
    // the same rows.
    const QString profiles = transaction.sessionTable("ZADProfiles");
    if (moves) {
        requireRight(urChangeUsersWorkGroup, source, WorkgroupRefusal);
        requireSuperUsersRule(transaction.connection(), profiles, UserID, group,
                              *values.WorkgroupID, source);
        // Refuses only when the stored group differs both from the one read and from the target.
        // For example, read 3, stored 5 and target 7 is refused. Stored 7 and target 7 passes, and
        // the same group is written again.
        if (groupNumber(group) != groupRead && groupNumber(group) != *values.WorkgroupID)
            throw DataError(EngineError::WriteConflict, source,
                            QStringLiteral("Another user changed this user's workgroup since it "
                                           "was read: the change was not saved."));
        requireMembership(transaction.connection(), transaction.sessionTable("ZADGroups"), UserID,
                          *values.WorkgroupID, source);
    }
    // A password is changed against the one read: the box left as it was loaded keeps what
    // another session stored since.
    const bool newPassword =
        read ? values.Password != PasswordUnchanged && values.Password != read->Password
             : changesPassword(UserID, values.Password);
    const QString storedStamp = passwordStamp(UserID);
    // The conflict check runs only when `read` is given, against the stamp the caller read.
    if (newPassword && read && storedStamp != read->passwordStamp)
        throw DataError(EngineError::WriteConflict, source,
                        QStringLiteral("Another user changed this user's password since it was "
                                       "read: the change was not saved."));
    // The password checks its own right before it is the first thing written. The row of
    // `rs` is stored last, so that a failure before it leaves no edit in the caller's rows.
    if (newPassword)
        oZAD->MainUser()->SetPassword(UserID, values.Password);
    if (moves)
        writeWorkgroup(transaction.connection(), profiles, UserID, group, *values.WorkgroupID);
    storeTexts(rs, texts, textsRead);
    // After the save this gives the new stamp when the password changed, and otherwise the stamp
    // before the save.
    if (stampAfter)
        *stampAfter = newPassword ? passwordStamp(UserID) : storedStamp;
    transaction.commit();
    return true;
}

QString vuvIvuUser::NewUser(Recordset &rs, const QString &UserName, const QString &Alias,
                            const QString &Password, const QString &title, const QString &email,
                            const QString &)
{
    QVariantMap fields;
    // Empty texts go in as Null, as in every save. The last parameter is not read.
    for (const UserText &field : userTexts(UserName, Alias, title, email))
        fields.insert(field.column, storedText(field.text));
    UserAndSessionTransaction transaction(userDatabase(), sessionDatabase());
    // The placeholder creates the user without a password.
    const QString id =
        oZAD->MainUser()->NewUser(rs, Password == PasswordUnchanged ? QString() : Password, fields);
    // The profile row gets only the UserID, so its group is Null and reads as 0 until a workgroup
    // is assigned.
    sessionDatabase()->execute(QStringLiteral("INSERT INTO ZADProfiles (UserID) VALUES (?)"), {id});
    transaction.commit();
    return id;
}

std::shared_ptr<Recordset> vuvIvuUser::holdings(const char *first, const QString &UserID,
                                                const char *second, QStringList order, bool sorted)
{
    // With `sorted`, the document number or title, as the session option chooses, becomes the last
    // sort key.
    if (sorted)
        order << (oZAD->AppOption(aoDocSortByNum) ? QStringLiteral("DocumentNumber")
                                                  : QStringLiteral("DocumentTitle"));
    // Each sort column is wrapped by GeneralOrder::ordered.
    for (QString &column : order)
        column = GeneralOrder::ordered(column);
    // The query is assembled from fixed fragments, with the user bound at the '?' between `first`
    // and `second`. Every caller here supplies at least one sort column, or sets `sorted`.
    const QString sql = QLatin1String(first) + QLatin1Char('?') + QLatin1String(second) +
                        QLatin1String(" ORDER BY ") + order.join(QLatin1String(", "));
    return sessionDatabase()->openRecordset(sql, {UserID});
}

std::shared_ptr<Recordset> vuvIvuUser::HardCopies(const QString &UserID)
{
    // The left joins keep a copy whose manual, document or revision is missing. This gives, for
    // example, ORDER BY ManualName, CopyNumber, and then title or number.
    return holdings("SELECT Personals.*, Manuals.ManualName, Revisions.RevisionLevel, "
                    "Documents.DocumentNumber, Documents.DocumentTitle, Documents.CurrentRevID "
                    "FROM ((Personals LEFT JOIN Manuals ON Personals.ManualID = Manuals.ManualID) "
                    "LEFT JOIN Documents ON Personals.DocumentID = Documents.DocumentID) "
                    "LEFT JOIN Revisions ON Personals.RevisionID = Revisions.RevisionID "
                    "WHERE Personals.UserID = ",
                    UserID, " AND HardCopy <> 0", {"ManualName", "CopyNumber"}, true);
}

std::shared_ptr<Recordset> vuvIvuUser::HardCopiesForViewDoc(const QString &UserID)
{
    // The whole `Documents` row once per document, however many hard copies the user holds of it.
    return holdings("SELECT Documents.* FROM Documents WHERE DocumentID IN (SELECT DocumentID "
                    "FROM Personals WHERE UserID = ",
                    UserID, " AND HardCopy <> 0)", {}, true);
}

std::shared_ptr<Recordset> vuvIvuUser::HardCopiesForViewMan(const QString &UserID)
{
    // Manual rows are not sorted by a document column, so `sorted` is false.
    return holdings("SELECT Manuals.* FROM Manuals WHERE ManualID IN (SELECT ManualID FROM "
                    "Personals WHERE UserID = ",
                    UserID, " AND HardCopy <> 0)", {"ManualName"}, false);
}

std::shared_ptr<Recordset> vuvIvuUser::VirtualCopies(const QString &UserID)
{
    // The inner join drops virtual copies whose document row is missing, and no revision is
    // joined.
    return holdings("SELECT Personals.*, Manuals.ManualName, Documents.DocumentTitle, "
                    "Documents.DocumentNumber, Documents.CurrentRevID "
                    "FROM (Personals LEFT JOIN Manuals ON Personals.ManualID = Manuals.ManualID) "
                    "INNER JOIN Documents ON Personals.DocumentID = Documents.DocumentID "
                    "WHERE Personals.UserID = ",
                    UserID, " AND HardCopy = 0", {"ManualName", "CopyNumber"}, true);
}

std::shared_ptr<Recordset> vuvIvuUser::VirtualCopiesForViewDoc(const QString &UserID)
{
    // Documents the user holds only as virtual copies, once each.
    return holdings("SELECT Documents.* FROM Documents WHERE DocumentID IN (SELECT DocumentID "
                    "FROM Personals WHERE UserID = ",
                    UserID, " AND HardCopy = 0)", {}, true);
}

std::shared_ptr<Recordset> vuvIvuUser::VirtualCopiesForViewMan(const QString &UserID)
{
    // Manuals of the user's virtual copies, sorted by name.
    return holdings("SELECT Manuals.* FROM Manuals WHERE ManualID IN (SELECT ManualID FROM "
                    "Personals WHERE UserID = ",
                    UserID, " AND HardCopy = 0)", {"ManualName"}, false);
}

/// The documents of a user's `Owners` rows; the user's id follows.
constexpr const char *OwnedDocuments =
    "SELECT Documents.DocumentTitle, Documents.DocumentNumber, Documents.DocumentID FROM Owners "
    "INNER JOIN Documents ON Owners.DocumentID = Documents.DocumentID WHERE Owners.UserID = ";

std::shared_ptr<Recordset> vuvIvuUser::Owns(const QString &UserID)
{
    // Every document with an `Owners` row for the user.
    return holdings(OwnedDocuments, UserID, "", {}, true);
}

std::shared_ptr<Recordset> vuvIvuUser::OwnedAlone(const QString &UserID)
{
    // Only documents without any other owner. For example, a document owned by A and B appears for
    // neither, while one owned by A alone appears for A.
    return holdings(OwnedDocuments, UserID,
                    " AND NOT EXISTS (SELECT 1 FROM Owners AS Others WHERE Others.DocumentID = "
                    "Owners.DocumentID AND Others.UserID <> Owners.UserID)",
                    {}, true);
}

std::shared_ptr<Recordset> vuvIvuUser::OwnsForView(const QString &UserID)
{
    // Whole `Documents` rows of the documents the user owns.
    return holdings("SELECT Documents.* FROM Documents WHERE DocumentID IN (SELECT DocumentID "
                    "FROM Owners WHERE UserID = ",
                    UserID, ")", {}, true);
}

std::shared_ptr<Recordset> vuvIvuUser::Approves(const QString &UserID)
{
    // Documents whose approval list (`Routing`) names the user.
    return holdings("SELECT Documents.DocumentTitle, Documents.DocumentNumber, "
                    "Documents.DocumentID FROM Routing "
                    "INNER JOIN Documents ON Routing.DocumentID = Documents.DocumentID "
                    "WHERE Routing.UserID = ",
                    UserID, "", {}, true);
}

std::shared_ptr<Recordset> vuvIvuUser::Decisions(const QString &UserID)
{
    // Revisions where the user's `ApprovalRouting` status is 1 or 2, with their documents and
    // levels.
    return holdings("SELECT Documents.DocumentTitle, Documents.DocumentNumber, "
                    "Documents.DocumentID, Revisions.RevisionLevel FROM (ApprovalRouting "
                    "INNER JOIN Revisions ON ApprovalRouting.RevID = Revisions.RevisionID) "
                    "INNER JOIN Documents ON Revisions.DocumentID = Documents.DocumentID "
                    "WHERE ApprovalRouting.UserID = ",
                    UserID, " AND ApprovalRouting.ApprovalStatus IN (1, 2)", {}, true);
}

std::shared_ptr<Recordset> vuvIvuUser::ApprovesForView(const QString &UserID)
{
    // Whole `Documents` rows of the documents whose approval list names the user.
    return holdings("SELECT Documents.* FROM Documents WHERE DocumentID IN (SELECT DocumentID "
                    "FROM Routing WHERE UserID = ",
                    UserID, ")", {}, true);
}

qint32 vuvIvuUser::ReleaseDoc(const QString &UserID, const QString &DocumentID, bool HardCopy)
{
    // A local copy, because DocumentUserRelation takes the document by reference.
    QString document = DocumentID;
    // Stays 0 unless the relation hands back a release.
    qint32 releaseId = 0;
    oZAD->DocumentUserRelation(document, UserID, HardCopy, false, releaseId);
    return releaseId;
}

QString vuvIvuUser::ReleaseMan(const QString &UserID, const QString &ManualID, bool HardCopy)
{
    return oZAD->Manual()->ReleaseNextCopy(ManualID, UserID, HardCopy);
}

bool vuvIvuUser::ReturnDoc(const QString &ReleaseID)
{
    QString document;
    // The release is found by its number alone, so the document text and user are left empty.
    qint32 releaseId = leadingWholeNumber(ReleaseID, QStringLiteral("ReturnDoc"));
    return oZAD->DocumentUserRelation(document, {}, true, true, releaseId);
}

bool vuvIvuUser::ReturnMan(const QString &UserID, const QString &ManualID, bool HardCopy,
                           const QString &CopyNumber)
{
    // Takes back the manual copy `CopyNumber` through the session's manual relation.
    return oZAD->ManualUserRelation(ManualID, UserID, HardCopy, CopyNumber, true);
}

QVariant vuvIvuUser::SetOwner(const QString &UserID, const QString &DocumentID)
{
    // The Set and UnSet pairs differ only in the last argument they pass to the session's
    // relation.
    return oZAD->OwnsRelation(DocumentID, UserID, false);
}

bool vuvIvuUser::UnSetOwner(const QString &UserID, const QString &DocumentID)
{
    return oZAD->OwnsRelation(DocumentID, UserID, true);
}

QVariant vuvIvuUser::SetApprover(const QString &UserID, const QString &DocumentID)
{
    // Forwards to the session's approval relation, which decides and returns the result.
    return oZAD->ApprovesRelation(DocumentID, UserID, false);
}

bool vuvIvuUser::UnSetApprover(const QString &UserID, const QString &DocumentID)
{
    return oZAD->ApprovesRelation(DocumentID, UserID, true);
}

QVariant vuvIvuUser::profileGroup(const QString &UserID) const
{
    // Empty when there is no profile row, and Null when the row has no group. writeWorkgroup tells
    // these two apart.
    return sessionDatabase()->scalar(
        QStringLiteral("SELECT GroupID FROM ZADProfiles WHERE UserID = ?"), {UserID});
}

void vuvIvuUser::requireSuperUsersRule(Connection &writer, const QString &profiles,
                                       const QString &UserID, const QVariant &current, qint32 group,
                                       const QString &source) const
{
    // The right to change workgroups shares its number with a right to edit manuals, so it
    // never reaches the super users' workgroup, which holds every right.
    const qint32 before = groupNumber(current);
    // For example, 3 to 5 or -1 to -1 needs nothing more. 3 to -1 needs an administrator, and -1
    // to 3 also needs another super user.
    if (before == group || (before != SuperUsersGroup && group != SuperUsersGroup))
        return;
    LoginProfile::requireAdministrator(
        profile().get(), source,
        "Only a super user can put a user into the super users' workgroup or take one out of it.");
    if (before == SuperUsersGroup)
        requireOtherSuperUser(writer, profiles, UserID, source);
}

bool vuvIvuUser::onlySuperUser(Connection &reader, const QString &profiles,
                               const QString &UserID) const
{
    // The table name is formatted into the text: either the fixed `ZADProfiles` or the name the
    // transaction gives.
    const QString superUsers =
        QStringLiteral("SELECT 1 FROM %1 WHERE GroupID = ? AND ").arg(profiles);
    // True only when the user is in the super users' workgroup and no other profile is.
    return reader.exists(superUsers + QLatin1String("UserID = ?"), {SuperUsersGroup, UserID}) &&
           !reader.exists(superUsers + QLatin1String("UserID <> ?"), {SuperUsersGroup, UserID});
}

QString vuvIvuUser::lastSuperUserText(const QString &UserID) const
{
    // The message names the user through the user data set.
    return QStringLiteral("%1 is the only super user of this database: without a super user "
                          "nobody could open the administrative tools again. Put another user "
                          "into the SuperUser workgroup first; then %1 may leave it or be "
                          "deleted.")
        .arg(getUserName(UserID));
}

namespace {

/// The profiles (`p`) that name a workgroup the database lacks. Neither the super users'
/// workgroup (bound first) nor none (0, Null) is a row of the workgroups.
const QString inLostWorkgroup =
    QStringLiteral("p.GroupID NOT IN (?, 0) AND NOT EXISTS (SELECT 1 FROM ZADGroups AS g WHERE "
                   "g.GroupID = p.GroupID)");

} // namespace

QStringList vuvIvuUser::UsersInLostWorkgroups() const
{
    // The super users' workgroup is bound to the first placeholder of inLostWorkgroup.
    return profileNames(QStringLiteral("SELECT UserID, UserName FROM ZADProfiles AS p WHERE ") +
                            inLostWorkgroup,
                        SuperUsersGroup);
}

QStringList vuvIvuUser::SuperUserNames() const
{
    return profileNames(
        QStringLiteral("SELECT UserID, UserName FROM ZADProfiles WHERE GroupID = ?"),
        SuperUsersGroup);
}

QStringList vuvIvuUser::profileNames(const QString &sql, const QVariant &parameter) const
{
    const auto profiles = sessionDatabase()->openRecordset(sql, {parameter});
    QStringList names;
    for (; !profiles->Eof(); profiles->MoveNext()) {
        const QString id = fieldText(profiles->value(QStringLiteral("UserID")));
        // The name from `Users` is preferred, then the one in the profile, then the bare UserID.
        QString name = getUserName(id);
        if (name.isEmpty())
            name = fieldText(profiles->value(QStringLiteral("UserName")));
        names << (name.isEmpty() ? id : name);
    }
    // Sorted with the general text order, not in database order.
    std::sort(names.begin(), names.end(), GeneralOrder::Less());
    return names;
}

bool vuvIvuUser::InLostWorkgroup(const QString &UserID) const
{
    // The parameters follow the placeholders: UserID first, then the super users' workgroup.
    return sessionDatabase()->exists(
        QStringLiteral("SELECT 1 FROM ZADProfiles AS p WHERE p.UserID = ? AND ") + inLostWorkgroup,
        {UserID, SuperUsersGroup});
}

QString vuvIvuUser::lastSuperUserRefusal(const QString &UserID) const
{
    // Reads the session's profiles outside any transaction. The result is the empty text when the
    // user is not the only super user.
    return onlySuperUser(*sessionDatabase(), QStringLiteral("ZADProfiles"), UserID)
               ? lastSuperUserText(UserID)
               : QString();
}

void vuvIvuUser::requireOtherSuperUser(Connection &writer, const QString &profiles,
                                       const QString &UserID, const QString &source) const
{
    if (onlySuperUser(writer, profiles, UserID))
        throw DataError(NoSuperUserLeft, source, lastSuperUserText(UserID));
}

void vuvIvuUser::requireMembership(Connection &writer, const QString &groups, const QString &UserID,
                                   qint32 group, const QString &source) const
{
    // The user must still exist in the user data set.
    requireExists(*userDatabase(), RecordKinds::User, UserID, source);
    // Workgroups -1 and 0 have no row in the groups table; any other group must have one, or the
    // call is refused as gone.
    if (group != SuperUsersGroup && group != 0 &&
        !writer.exists(QStringLiteral("SELECT 1 FROM %1 WHERE GroupID = ?").arg(groups), {group}))
        throw recordGone(QStringLiteral("workgroup"), source);
}

void vuvIvuUser::writeWorkgroup(Connection &writer, const QString &profiles, const QString &UserID,
                                const QVariant &current, qint32 group)
{
    // A profile with a Null group is updated. A user without any profile row gets one, carrying
    // the user's name (empty as Null).
    if (!isEmpty(current)) {
        writer.execute(QStringLiteral("UPDATE %1 SET GroupID = ? WHERE UserID = ?").arg(profiles),
                       {group, UserID});
    } else {
        writer.execute(QStringLiteral("INSERT INTO %1 (UserID, UserName, GroupID) VALUES (?, ?, ?)")
                           .arg(profiles),
                       {UserID, storedText(getUserName(UserID)), group});
    }
}

QVariant vuvIvuUser::ChangeWorkGroup(const QString &UserID, const QString &WorkgroupID)
{
    const QString source = QStringLiteral("ChangeWorkGroup");
    // The right is checked before the number is parsed or anything is read.
    requireRight(urChangeUsersWorkGroup, source, WorkgroupRefusal);
    bool isNumber = false;
    // Trimmed before parsing. For example, " 4 " gives 4, while "4a" is refused as a type
    // mismatch.
    const qint32 group = WorkgroupID.trimmed().toInt(&isNumber);
    if (!isNumber)
        throw DataError(EngineError::TypeMismatch, source,
                        QStringLiteral("'%1' is not a workgroup number.").arg(WorkgroupID));
    const std::shared_ptr<Connection> session = sessionDatabase();
    // The rule checks, the membership check and the write share one session transaction.
    Transaction transaction(session);
    const QString profiles = QStringLiteral("ZADProfiles");
    const QVariant current = profileGroup(UserID);
    requireSuperUsersRule(*session, profiles, UserID, current, group, source);
    requireMembership(*session, QStringLiteral("ZADGroups"), UserID, group, source);
    writeWorkgroup(*session, profiles, UserID, current, group);
    transaction.commit();
    // The result is always Empty.
    return {};
}

bool vuvIvuUser::DeleteUser(const QString &id)
{
    requireRight(urDeleteUser, "DeleteUser", "You do not have the right to delete users.");
    const std::shared_ptr<Connection> users = userDatabase();
    const std::shared_ptr<Connection> session = sessionDatabase();
    // Every check comes before the first delete, and all deletes commit together across both
    // databases.
    UserAndSessionTransaction transaction(users, session);
    requireOtherSuperUser(*session, QStringLiteral("ZADProfiles"), id, "DeleteUser");
    requireNoPendingApprovals(id);
    // The approvals the user gave stay on their revisions, under the user's name.
    oZAD->Revision()->keepApproverNames(id, getUserName(id));
    // Profile, approval lists, ownerships and releases go, and then the user record.
    for (const char *table : {"ZADProfiles", "Routing", "Owners", "Personals"})
        session->execute(
            QStringLiteral("DELETE FROM %1 WHERE UserID = ?").arg(QLatin1String(table)), {id});
    users->execute(QStringLiteral("DELETE FROM Users WHERE UserID = ?"), {id});
    transaction.commit();
    return true;
}

void vuvIvuUser::requireNoPendingApprovals(const QString &id)
{
    // The left join still lists a pending revision whose document row is missing, with empty
    // number and title. Sorted by title, then level.
    const auto pending = sessionDatabase()->openRecordset(
        QStringLiteral("SELECT Documents.DocumentNumber, Documents.DocumentTitle, "
                       "Revisions.RevisionLevel FROM (ApprovalRouting INNER JOIN Revisions ON "
                       "ApprovalRouting.RevID = Revisions.RevisionID) LEFT JOIN Documents ON "
                       "Revisions.DocumentID = Documents.DocumentID WHERE ApprovalRouting.UserID "
                       "= ? AND ApprovalRouting.ApprovalStatus = ? AND Revisions.RevisionStatus = "
                       "? ORDER BY %1, %2")
            .arg(GeneralOrder::ordered("DocumentTitle"),
                 GeneralOrder::ordered("Revisions.RevisionLevel")),
        {id, asPending, rsAwaitingApproval});
    // No pending approval lets the delete go on.
    if (pending->RecordCount() == 0)
        return;
    // The revision label comes from the revision data server's configuration, so the message uses
    // the program's own term.
    const QString revision =
        oZAD->Revision()->DataServer()->Config()->Label(QStringLiteral("Revision"));
    QStringList revisions;
    // Each line reads "number title, <label> level", trimmed so that a missing number leaves no
    // leading blank.
    for (pending->MoveFirst(); !pending->Eof(); pending->MoveNext())
        revisions << QStringLiteral("%1 %2, %3 %4")
                         .arg(fieldText(pending->value(QStringLiteral("DocumentNumber"))),
                              fieldText(pending->value(QStringLiteral("DocumentTitle"))), revision,
                              fieldText(pending->value(QStringLiteral("RevisionLevel"))))
                         .trimmed();
    const QString name = getUserName(id);
    throw DataError(
        ApprovalPending, QStringLiteral("DeleteUser"),
        QStringLiteral("%1 cannot be deleted: %1 must still approve or reject\n\n%2\n\nHave "
                       "each of these approved or rejected first, by %1 or by someone who may "
                       "act for %1.")
            .arg(name, revisions.join(QLatin1Char('\n'))));
}

bool vuvIvuUser::UserIsOwner(const QString &id, const QString &DocumentID)
{
    // An `Owners` row for `id` is enough.
    if (sessionDatabase()->exists(
            QStringLiteral("SELECT UserID FROM Owners WHERE DocumentID = ? AND UserID = ?"),
            {DocumentID, id}))
        return true;
    const std::shared_ptr<LoginProfile> profile = this->profile();
    // Without an `Owners` row, the logged-in profile decides, whatever user `id` names. The
    // profile must act as document owner or be a super user.
    return profile && (profile->HasAccess(urActAsDocumentOwner) || profile->SuperUser());
}

bool vuvIvuUser::UserIsApprover(const QString &id, const QString &DocumentID)
{
    return sessionDatabase()->exists(
        QStringLiteral("SELECT UserID FROM Routing WHERE DocumentID = ? AND UserID = ?"),
        {DocumentID, id});
}

std::shared_ptr<Recordset> vuvIvuUser::GetTheseUsers(Recordset &rs)
{
    // An empty recordset gives no recordset rather than an empty user list.
    if (rs.RecordCount() == 0)
        return nullptr;
    return oZAD->MainUser()->GetUsers(rs, UserServer::UsersOrder::ByName);
}

QString vuvIvuUser::WorkGroup(qint32 WorkgroupID)
{
    // Workgroups -1 and 0 have fixed names and are not looked up.
    if (WorkgroupID == -1)
        return QStringLiteral("Super Users");
    if (WorkgroupID == 0)
        return QStringLiteral("View Only Users");
    return fieldText(sessionDatabase()->scalar(
        QStringLiteral("SELECT GroupName FROM ZADGroups WHERE GroupID = ?"), {WorkgroupID}));
}

QString vuvIvuUser::WorkgroupID(const QString &WorkGroup)
{
    // The name is compared through its collated form. The result is the GroupID as text.
    return fieldText(
        sessionDatabase()->scalar(QStringLiteral("SELECT GroupID FROM ZADGroups WHERE %1 = ?")
                                      .arg(CaseFolding::collated("GroupName")),
                                  {WorkGroup}));
}

std::shared_ptr<Recordset> vuvIvuUser::Workgroups()
{
    return sessionDatabase()->openRecordset(QStringLiteral("SELECT * FROM ZADGroups"));
}

QString vuvIvuUser::getUserName(const QString &id) const
{
    // Read from the user data set through the main user.
    return oZAD->MainUser()->UserField(id, QStringLiteral("UserName"));
}

// Does nothing with its arguments.
void vuvIvuUser::NewAction(const QString &, const QVariant &, const QString &, const QString &) {}

std::shared_ptr<Recordset> vuvIvuUser::Labels(QObject *)
{
    return userDatabase()->openRecordset(QStringLiteral("SELECT * FROM UserConfig"));
}

void vuvIvuUser::SaveLabel(QObject *, const QString &FieldName, const QString &FieldLabel, qint16)
{
    const QString source = QStringLiteral("SaveLabel");
    // Only a super user or an administrator passes, before anything is read.
    LoginProfile::requireAdministrator(
        profile().get(), source,
        QStringLiteral("Only a super user or an administrator may change the field labels."));
    const std::shared_ptr<Connection> users = userDatabase();
    const QString column = SqlName::column(*users, QStringLiteral("UserConfig"), FieldName, source);
    // The column must exist in `UserConfig` and be a label column; stamps and settings are
    // refused.
    if (!isLabelColumn(column))
        throw DataError(EngineError::InvalidArgument, source,
                        QStringLiteral("'%1' is no field label.").arg(column));
    // Without a WHERE clause, every row of `UserConfig` receives the label. The last parameter is
    // not read.
    users->execute(QStringLiteral("UPDATE UserConfig SET %1 = ?").arg(SqlName::quoted(column)),
                   {storedText(FieldLabel)});
}

std::shared_ptr<Recordset> vuvIvuUser::Keywords(QObject *, const QString &FieldName)
{
    // The keywords of one field, matched by the field name as given.
    return userDatabase()->openRecordset(
        QStringLiteral("SELECT * FROM UserKeywords WHERE FieldName = ?"), {FieldName});
}

void vuvIvuUser::AddKeyword(QObject *, const QString &FieldName, const QString &Keyword)
{
    // keywords() refuses first while the user data set is not connected.
    keywords().AddKeyword(FieldName, Keyword);
}

void vuvIvuUser::DeleteKeyword(QObject *, const QString &FieldName, const QString &Keyword)
{
    // Passes false as the third argument to the keyword list's delete.
    keywords().DeleteKeyword(FieldName, Keyword, false);
}

std::shared_ptr<Recordset> vuvIvuUser::ActionUserQueries(const QString &UserID,
                                                         const QString &GroupID)
{
    // An AvailableTo of Null or 0 lists only queries the user owns. 1 lists queries open to
    // everyone, and 2 lists queries whose GroupID matches.
    return userDatabase()->openRecordset(
        QStringLiteral("SELECT QueryID AS FilterID, QueryName AS FilterName FROM UserQueries "
                       "WHERE (IFNULL(AvailableTo, 0) = 0 AND OwnerID = ?) OR AvailableTo = 1 "
                       "OR (AvailableTo = 2 AND GroupID = ?)"),
        {UserID, GroupID});
}
