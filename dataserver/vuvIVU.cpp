/*
 * Holds a session against the Tessivo database: it owns the session's data server and the
 * document, manual, revision and user components, connects them, logs a user in and hands that
 * user's profile to each, then answers rights and option questions and changes releases, manual
 * contents, owners and approvers. OpenConnection, or Login given a connection string or profile,
 * must come first: most methods go through connectedServer and raise 2505 until a connection is
 * open. Users and actions may live in the separate user/action data set named by the
 * configuration, so user checks and action calls go through m_mainUser and ActionServer rather
 * than the session's own database. Relation and release changes run their checks and writes in one
 * transaction and raise numbered DataErrors when a check fails. CloseSession drops all components,
 * after which Login and OpenConnection refuse.
 */
#include "dataserver/vuvIVU.h"

#include "dataserver/Module1.h"
#include "dataserver/clsDocumentQuery.h"
#include "dataserver/clsManualQuery.h"
#include "dataserver/clsUserQuery.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/actions/ActionServer.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/QueryStore.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"
#include "platform/files/FileOps.h"
#include "platform/runtime/Runtime.h"
#include "platform/schema/SchemaDefinition.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <stdexcept>

namespace {

// Versions are compared as text, so each part is zero-padded to a fixed width: a database labelled
// "01.09" sorts below "02.01" and is refused, while "02.05" is accepted. RequiredUserSetVersion is
// compared the same way against the user data set's Version label.
const QString RequiredDatabaseVersion = QStringLiteral("02.01");
const QString RequiredUserSetVersion = QStringLiteral("1.003.006");
const QString ApplicationCode = QStringLiteral("T2");
// ProgramOptions is padded with '0' to this many characters before a flag is set in it, so a short
// stored text still has a character at every position up to this length.
constexpr int AppOptionsLength = 11;

// Raises a DataError carrying application error n, the source name and the description.
[[noreturn]] void raise(int n, const QString &source, const QString &description)
{
    throw DataError(DataError::appError(n), source, description);
}

// Refuses `source` to the logged-in user for want of a right: error n, or the refusal that
// tells a user that another session deleted (LoginProfile::refusal).
[[noreturn]] void refuseRight(const vuvIVU &session, int n, const QString &source,
                              const QString &description)
{
    throw LoginProfile::refusal(session.DataServer()->Profile().get(), source, description,
                                DataError::appError(n));
}

// The flag's number: the second argument unless it is 0.
int position(int first, int second)
{
    // position(5, 0) is 5 and position(5, 9) is 9, so callers pass the enum member and an optional
    // raw number that overrides it.
    return second != 0 ? second : first;
}

} // namespace

// Each component that keeps an oZAD back pointer gets this session. The components are owned here
// and released in dropObjects. The user server gets no back pointer, only the criteria callback.
vuvIVU::vuvIVU()
{
    m_dataServer = std::make_unique<riRozaVaroze>();
    m_document = std::make_unique<vuvIvuDocument>();
    m_document->oZAD = this;
    m_manual = std::make_unique<vuvIVUManual>();
    m_manual->oZAD = this;
    m_user = std::make_unique<vuvIvuUser>();
    m_user->oZAD = this;
    m_mainUser = std::make_unique<UserServer>();
    // The user server calls this to turn a stored user query and the user configuration into SQL
    // text; the lambda captures nothing, so it does not depend on the session.
    m_mainUser->setQueryCriteria([](Recordset &query, Recordset &userConfig) {
        clsUserQuery userQuery;
        userQuery.LoadQuery(query);
        userQuery.LoadUserConfig(userConfig);
        return userQuery.JetSQL();
    });
    m_revision = std::make_unique<vuvIVURevision>();
    m_revision->oZAD = this;
}

vuvIVU::~vuvIVU()
{
    dropObjects();
}

// Releasing m_mainUser is what marks the session closed for requireOpenSession; with the data
// server gone, connectedServer raises 2505 and ReadOnly answers false.
void vuvIVU::dropObjects()
{
    m_dataServer.reset();
    m_document.reset();
    m_manual.reset();
    m_mainUser.reset();
    m_user.reset();
    m_revision.reset();
}

// With major 3, minor 2 and patch 7 the result is "3.2", or "3.2.7" when the revision level is
// asked for.
QString vuvIVU::Version(bool bIncludeRevisionLevel) const
{
    QString version = QStringLiteral("%1.%2").arg(LUMBRA_VERSION_MAJOR).arg(LUMBRA_VERSION_MINOR);
    if (bIncludeRevisionLevel)
        version += QStringLiteral(".%1").arg(LUMBRA_VERSION_PATCH);
    return version;
}

// The profile is logged out only if a data server and a profile exist, so a second call, or a call
// after a failed version check, just resets null members.
void vuvIVU::CloseSession()
{
    if (m_dataServer && m_dataServer->Profile())
        m_dataServer->Profile()->Logout();
    dropObjects();
}

// The guard behind most methods: a session with no data server, or one whose server has no open
// connection, raises 2505 with the caller's source name.
riRozaVaroze &vuvIVU::connectedServer(const QString &source) const
{
    if (!m_dataServer || !m_dataServer->Connection())
        raise(2505, source, "ZAD is unconnected to datasource");
    return *m_dataServer;
}

std::shared_ptr<LoginProfile> vuvIVU::profile(const QString &source) const
{
    return connectedServer(source).Profile();
}

// Only dropObjects releases m_mainUser, so a null user server means CloseSession has run; this
// raises the engine's InvalidArgument rather than an application number.
void vuvIVU::requireOpenSession(const QString &source) const
{
    if (!m_mainUser)
        throw DataError(EngineError::InvalidArgument, source, "The session is closed.");
}

// Opens the session's database, checks its version and then the user data set's, then connects the
// document, manual and revision components to the same profile; it returns false whenever it
// returns. A failed version check releases m_dataServer, so a later OpenConnection raises 2505
// while Login builds a new server.
bool vuvIVU::OpenConnection(const QString &ConnectionString,
                            const std::shared_ptr<LoginProfile> &oProfile)
{
    const QString source = QStringLiteral("OpenConnection");
    requireOpenSession(source);
    if (!m_dataServer)
        raise(2505, source, "ZAD is unconnected to datasource");
    m_dataServer->OpenConnection(ConnectionString, oProfile);
    m_dataServer->SetTables("ZADConfig", "ZADGroups", "", "ZADKeywords", "ZADReporting",
                            "ZADProfiles");

    // Example: "01.09" is below the required "02.01", so the connection is closed and 2501 raised;
    // "03.00" has major "03" above "02", giving 2502; "02.05" passes both, since only the first
    // two characters are compared for newness.
    const QString version = m_dataServer->Config()->Label("DatabaseVersion");
    if (version < RequiredDatabaseVersion) {
        m_dataServer->CloseConnection();
        m_dataServer.reset();
        raise(2501, source,
              "The Tessivo Database needs to be converted to version: " + RequiredDatabaseVersion);
    }
    if (version.left(2) > RequiredDatabaseVersion.left(2)) {
        m_dataServer.reset();
        raise(2502, source, "Tessivo needs to be updated to use this database.");
    }

    openUserDataSet();
    // The user data set is opened before its label is read, so a data set too old for this code is
    // refused even when the session's own database passed.
    if (m_mainUser->DataServer()->Config()->Label("Version") < RequiredUserSetVersion) {
        m_dataServer.reset();
        m_user.reset();
        raise(2503, source, "The user/action datasource needs to be converted.");
    }

    const std::shared_ptr<LoginProfile> sessionProfile = m_dataServer->Profile();
    // The components share the session's profile and are given no connection string of their own.
    m_document->OpenConnection({}, sessionProfile);
    m_manual->OpenConnection({}, sessionProfile);
    m_revision->OpenConnection({}, sessionProfile);
    return false;
}

// When ExternalActionSystem is off the user server opens on the session's own profile and
// database; when on, it opens the file named by UserDBLocation, and its errors keep their number
// and source but gain a prefix naming the external data set.
void vuvIVU::openUserDataSet()
{
    DataConfig *config = m_dataServer->Config();
    const QVariant external = config->value("ExternalActionSystem");
    if (!external.toBool()) {
        m_mainUser->OpenConnection({}, m_dataServer->Profile());
        return;
    }
    // The location is a file path: the connection string carries it as its data source only.
    const QString connectionString = Connection::connectionString(config->Label("UserDBLocation"));
    try {
        m_mainUser->OpenConnection(connectionString);
    } catch (const DataError &e) {
        throw DataError(e.number(), e.source(),
                        "The Following Error Occured Opening External User/Action DataSource : " +
                            e.description());
    }
}

// Logs UserName in through the user server, whose profile then becomes the profile of the
// session's server and of the document, manual and revision components. The connection is opened
// on demand: with none open, a blank connection string (whitespace counts as blank) and no profile
// raise 2505. A profile that comes back with no UserID is refused with 2506 before any component
// is given it.
QVariant vuvIVU::Login(const QString &UserName, const QString &Password,
                       const QString &ConnectionString,
                       const std::shared_ptr<LoginProfile> &oProfile)
{
    const QString source = QStringLiteral("Login");
    requireOpenSession(source);
    // A failed version check in OpenConnection leaves no data server; building a new one lets the
    // next Login try again.
    if (!m_dataServer)
        m_dataServer = std::make_unique<riRozaVaroze>();
    if (!m_dataServer->Connection()) {
        if (ConnectionString.trimmed().isEmpty() && !oProfile)
            raise(2505, source, "ZAD is unconnected to datasource");
        OpenConnection(ConnectionString, oProfile);
    }
    m_mainUser->SetApplication(ApplicationCode);
    m_mainUser->Login(UserName, Password);
    const std::shared_ptr<LoginProfile> userProfile = m_mainUser->DataServer()->Profile();
    if (userProfile->UserID().isEmpty())
        raise(2506, source, "UserName or Password is incorrect");

    m_dataServer->SetProfile(userProfile);
    const auto logIn = [&userProfile](auto &record) {
        record.DataServer()->SetProfile(userProfile);
        record.Login();
    };
    logIn(*m_document);
    logIn(*m_manual);
    logIn(*m_revision);
    LoginProfile::guardWrites(userProfile);
    return {};
}

// Runs cSQL on the session's connection with params bound in order; raises 2505 when unconnected.
std::shared_ptr<Recordset> vuvIVU::GetRecordset(const QString &cSQL, const QVariantList &params)
{
    return connectedServer("GetRecordset").Connection()->OpenRecordset(cSQL, params);
}

// The affected-row count is narrowed to qint32; returnRelease treats 0 as nothing deleted.
qint32 vuvIVU::Execute(const QString &cSQL, const QVariantList &params)
{
    return qint32(connectedServer("Execute").Connection()->Execute(cSQL, params));
}

QString vuvIVU::urDescription(qint16 UserRight) const
{
    return Rights::userRightDescription(UserRight);
}

QString vuvIVU::uoDescription(qint16) const
{
    return {};
}

QString vuvIVU::aoDescription(qint16) const
{
    return {};
}

QString vuvIVU::orDescription(qint16 UserRight) const
{
    return Rights::ownerRightDescription(UserRight);
}

// Answers false, rather than raising, when there is no data server or no profile yet.
bool vuvIVU::ReadOnly() const
{
    return m_dataServer && m_dataServer->Profile() && m_dataServer->Profile()->ReadOnly();
}

// A right is granted when the profile holds it and, in a read-only session, only when
// Rights::viewsOnly says it just views: a read-only user keeps viewing rights and loses changing
// ones. Unconnected, profile() raises 2505.
bool vuvIVU::UserAccess(eUserRight Access, qint16 naccess) const
{
    const int right = position(Access, naccess);
    return profile("UserAccess")->HasAccess(right) && (Rights::viewsOnly(right) || !ReadOnly());
}

// With naccess equal to ConfiguredOwnerRight the answer is the stored OwnerRights flag at position
// Access, ignoring super user and read-only. Otherwise a super user holds every owner right
// whatever is configured, others hold the configured ones, and a read-only session holds none.
// Example: flag clear and super user gives true; the same call read-only gives false.
bool vuvIVU::OwnerAccess(eOwnerRight Access, qint16 naccess) const
{
    const QString source = QStringLiteral("OwnerAccess");
    const bool asConfigured = naccess == ConfiguredOwnerRight;
    const int n = asConfigured ? Access : position(Access, naccess);
    DataConfig *config = connectedServer(source).Config();
    const std::shared_ptr<LoginProfile> user = profile(source);
    // The profile reads the rights again when the file changed; the owner rights are then
    // read again with them, so an administrator's change holds at once.
    const bool superUser = user->SuperUser();
    // m_ownerRightsRead remembers which reading of the rights the config was last refreshed for,
    // so the refresh happens once per change rather than on every call.
    if (user->rightsRead() != m_ownerRightsRead) {
        config->Refresh();
        m_ownerRightsRead = user->rightsRead();
    }
    const bool configured = Rights::flag(config->Label("OwnerRights"), n, source);
    if (asConfigured)
        return configured;
    return (superUser || configured) && !ReadOnly();
}

// Reads the logged-in user's own UserOptions after Rights::userOptionsOrDefault, the same starting
// text SetUserOption uses; a read-only session does not affect options.
bool vuvIVU::UserOption(eUserOption opt, qint16 nOpt) const
{
    const QString source = QStringLiteral("UserOption");
    const QString options = fieldText(profile(source)->Setting("UserOptions"));
    return Rights::flag(Rights::userOptionsOrDefault(options), position(opt, nOpt), source);
}

// ProgramOptions is read from the config as stored, with no padding, unlike SetAppOption.
bool vuvIVU::AppOption(eApplicationOption opt, qint16 nOpt) const
{
    const QString source = QStringLiteral("AppOption");
    return Rights::flag(connectedServer(source).Config()->Label("ProgramOptions"),
                        position(opt, nOpt), source);
}

// Only an administrator may change the configured owner rights; Access is the flag's number as
// given, with no enum fallback.
void vuvIVU::SetOwnerAccess(qint16 Access, bool Setting)
{
    const QString source = QStringLiteral("SetOwnerAccess");
    LoginProfile::requireAdministrator(profile(source).get(), source);
    DataConfig *config = connectedServer(source).Config();
    config->setValue("OwnerRights",
                     Rights::withFlag(config->Label("OwnerRights"), Access, Setting, source));
}

// Any logged-in user may change their own options, with no administrator check. The setting is
// rewritten from the same text UserOption reads, so both agree on the starting value.
void vuvIVU::SetUserOption(qint16 opt, bool Setting)
{
    const QString source = QStringLiteral("SetUserOption");
    const std::shared_ptr<LoginProfile> user = profile(source);
    const QString options = Rights::userOptionsOrDefault(fieldText(user->Setting("UserOptions")));
    user->setSetting("UserOptions", Rights::withFlag(options, opt, Setting, source));
}

// Example: a stored "101" becomes "10100000000" before the flag is set, so setting flag 9 finds a
// character there. Longer stored text is kept whole, since leftJustified only pads.
void vuvIVU::SetAppOption(qint16 opt, bool Setting)
{
    const QString source = QStringLiteral("SetAppOption");
    LoginProfile::requireAdministrator(profile(source).get(), source);
    DataConfig *config = connectedServer(source).Config();
    const QString options =
        config->Label("ProgramOptions").leftJustified(AppOptionsLength, QLatin1Char('0'));
    config->setValue("ProgramOptions", Rights::withFlag(options, opt, Setting, source));
}

// --- Releases of copies ------------------------------------------------------------------------

namespace {

// Each Personals row with its manual, document and revision. LEFT JOINs keep a release whose
// manual, document or revision row is absent, such as a document released outside any manual with
// ManualID '0', giving Null columns. The aliases keep same-named columns apart: the released
// revision's level and date keep their names, the document's current ones become
// CurrentRevisionLevel and CurrentEffectiveDate, and the revision's Location becomes
// RevisionLocation.
const QString ReleasesSelect = QStringLiteral(
    "SELECT Personals.*, Revisions.RevisionLevel, Revisions.EffectiveDate, Revisions.RevUser1, "
    "Revisions.RevUser2, Revisions.ChangeDescription, Revisions.RevisionStatus, "
    "Revisions.RoutingStatus, Revisions.Location AS RevisionLocation, Revisions.ResponsibleID, "
    "Documents.DocumentNumber, Documents.DocumentTitle, Documents.RevisionLevel AS "
    "CurrentRevisionLevel, Documents.EffectiveDate AS CurrentEffectiveDate, Documents.DocUser1, "
    "Documents.DocUser2, Documents.DocUser3, Documents.DocUser4, Documents.DocumentNotes, "
    "Documents.SecurityLevel, Documents.CurrentRevID, Documents.Controlled, Documents.Location, "
    "Manuals.ManualName, Manuals.ManUser1, Manuals.ManUser2, Manuals.ManUser3, "
    "Manuals.ManUser4, Manuals.ManUserMemo FROM ((Personals LEFT JOIN Manuals ON "
    "Personals.ManualID = Manuals.ManualID) LEFT JOIN Documents ON Personals.DocumentID = "
    "Documents.DocumentID) LEFT JOIN Revisions ON Personals.RevisionID = Revisions.RevisionID");

// The terms of a stored query's clause ("Where ..." or " Where ...") in parentheses, so that
// they keep their meaning among the other criteria; empty when the query sets none.
QString termsOf(const QString &clause)
{
    // Example: " Where Documents.Controlled = -1" trims to "Where Documents.Controlled = -1",
    // loses its first five characters and becomes "(Documents.Controlled = -1)". The first five
    // characters are dropped whatever they are.
    const QString where = clause.trimmed();
    if (where.isEmpty())
        return {};
    return "(" + where.mid(QStringLiteral("Where").size()).trimmed() + ")";
}

// The clause of the stored query `queryId` from `server`'s queries table.
template <typename Query> QString storedQueryTerms(riRozaVaroze &server, qint32 queryId)
{
    // requireQuery is given the source "Releases" for any error it raises, so the refusal names
    // the public method.
    Query query;
    query.LoadQuery(*server.Query()->requireQuery(queryId, QStringLiteral("Releases")));
    return termsOf(query.JetSQL());
}

// The `UserID`s of `users` as a JSON array, one value to bind however many there are.
QString userIds(Recordset &users)
{
    // The RecordCount test keeps MoveFirst off an empty set. Example: users ann and bob give
    // ["ann","bob"]; no users give [], so json_each yields no rows and the IN test keeps no
    // release.
    QJsonArray ids;
    if (users.RecordCount() > 0) {
        for (users.MoveFirst(); !users.Eof(); users.MoveNext())
            ids.append(fieldText(users.value("UserID")));
    }
    return QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact));
}

// True is tested as not zero, so a HardCopy stored as -1 or as 1 counts as a hard copy.
QString hardCopyTest(bool hardCopy)
{
    return hardCopy ? QStringLiteral("HardCopy <> 0") : QStringLiteral("HardCopy = 0");
}

} // namespace

QString vuvIVU::loginUser(const QString &source) const
{
    return profile(source)->UserID();
}

// The release's Personals row; an empty recordset when no release has that id.
std::shared_ptr<Recordset> vuvIVU::releaseRow(qint32 ReleaseID)
{
    return GetRecordset(QStringLiteral("SELECT * FROM Personals WHERE ReleaseID = ?"), {ReleaseID});
}

// Criteria are collected in the order their parameters are appended, then joined with AND; no
// parameters are appended for stored-query terms. The hard-copy test is always added, so the WHERE
// clause is never empty. Example: ManualID "7", UserID "ann", no queries and HardCopies false give
// "... WHERE Personals.ManualID = ? AND Personals.UserID = ? AND Personals.HardCopy = 0" with
// parameters ("7", "ann").
std::shared_ptr<Recordset> vuvIVU::Releases(const QString &UserID, const QString &ManualID,
                                            const QString &DocumentID, qint32 manualqueryid,
                                            qint32 documentqueryid, qint32 userqueryid,
                                            bool HardCopies)
{
    QStringList criteria;
    QVariantList params;
    if (manualqueryid != 0)
        criteria << storedQueryTerms<clsManualQuery>(*m_manual->DataServer(), manualqueryid);
    if (documentqueryid != 0)
        criteria << storedQueryTerms<clsDocumentQuery>(*m_document->DataServer(), documentqueryid);
    if (userqueryid != 0) {
        // The users may live in the separate user and action file: the query selects them
        // there, and the releases are narrowed to their ids.
        criteria << QStringLiteral("Personals.UserID IN (SELECT value FROM json_each(?))");
        params << userIds(*m_mainUser->QueryUsers(userqueryid, {}));
    }
    // References to the three arguments, which outlive the loop; an empty id adds no criterion, so
    // it places no limit.
    const struct
    {
        const char *criterion;
        const QString &value;
    } narrowing[] = {
        {"Personals.ManualID = ?", ManualID},
        {"Personals.DocumentID = ?", DocumentID},
        {"Personals.UserID = ?", UserID},
    };
    for (const auto &n : narrowing) {
        if (!n.value.isEmpty()) {
            criteria << QLatin1String(n.criterion);
            params << n.value;
        }
    }
    criteria << "Personals." + hardCopyTest(HardCopies);
    // Drops the empty text termsOf returns for a stored query with no clause, so no empty term or
    // stray AND reaches the SQL.
    criteria.removeAll(QString());
    return GetRecordset(ReleasesSelect + " WHERE " + criteria.join(" AND "), params);
}

// The field name is checked against the recordset's columns before the row: an unknown name raises
// ItemNotFound even for a missing release, while a known name on a missing release gives an
// invalid QVariant.
QVariant vuvIVU::ReleaseValue(qint32 ReleaseID, const QString &FieldName)
{
    const auto release = releaseRow(ReleaseID);
    if (release->indexOf(FieldName) < 0)
        throw DataError(EngineError::ItemNotFound, QStringLiteral("ReleaseValue"),
                        "Item not found in this collection: " + FieldName);
    return release->RecordCount() > 0 ? release->value(FieldName) : QVariant();
}

// --- Relations of a document and the releases that change them --------------------------------

namespace {

// Source names of the errors raised by the relation and release methods below.
const QString ContentsSource = QStringLiteral("DocumentManualRelation");
const QString ReleaseSource = QStringLiteral("DocumentUserRelation");
const QString ManualReleaseSource = QStringLiteral("ManualUserRelation");

// An error number, source and text kept together so a table entry can name the refusal it raises.
struct Refusal
{
    int number;
    const char *source;
    const char *description;
};

[[noreturn]] void raise(const Refusal &refusal)
{
    raise(refusal.number, refusal.source, refusal.description);
}

// Zero marks an absent right in the rule tables; requireReleaseRights skips an owner path or
// own-list right equal to these.
constexpr eOwnerRight NoOwnerRight = eOwnerRight(0);
constexpr eUserRight NoUserRight = eUserRight(0);

// The rights of one kind of release: the owner path (none for manuals), the user right, and for
// personal lists the right to change one's own list, with the texts of their refusals.
struct ReleaseRule
{
    // NoOwnerRight means no owner path: for manuals, only user rights decide.
    eOwnerRight ownerRight;
    eUserRight userRight;
    // NoUserRight for hard copies: releasing a hard copy to oneself needs the general right, like
    // releasing to anyone.
    eUserRight ownListRight;
    const char *refusal;
    const char *ownListRefusal;
};

// Indexed [HardCopy][Remove].
const ReleaseRule DocumentReleaseRules[2][2] = {
    {{orAddToUsersPersonal, urAddDocumentsToOthersPersonalLists, urADDTOPERSONAL,
      "You do not have the right to add documents to other user's personal lists",
      "You do not have the right to add documents to your personal list"},
     {orRemoveFromUserPersonal, urRemoveDocumentsFromOthersPersonalLists, urRemoveFromPersonal,
      "You do not have the right to remove documents from other user's personal lists",
      "You do not have the right to remove documents from your personal list"}},
    {{orReleaseToUsers, urReleaseDocumentsToUsers, NoUserRight,
      "You do not have the right to release documents to users", nullptr},
     {orCollectFromUsers, urCollectDocumentsFromUsrs, NoUserRight,
      "You do not have the right to collect documents from users", nullptr}},
};

// Indexed [HardCopy][Remove] like DocumentReleaseRules: personal-list entries carry an own-list
// right and its refusal, hard-copy entries carry none, and no manual entry has an owner path.
const ReleaseRule ManualReleaseRules[2][2] = {
    {{NoOwnerRight, urAddManualsToOthersPersonalLists, urADDTOPERSONAL,
      "You do not have the right to add manuals to other user's personal lists",
      " You do not have the right to add manuals to your personal list"},
     {NoOwnerRight, urRemoveManualsFromOthersPersonalLists, urRemoveFromPersonal,
      "You do not have the right to remove manuals from other user's personal lists",
      " You do not have the right to remove manuals from your personal list"}},
    {{NoOwnerRight, urReleaseManualsToUsers, NoUserRight,
      "You do not have the right to release manuals to users", nullptr},
     {NoOwnerRight, urCollectManualsFromUsers, NoUserRight,
      "You do not have the right to collect manuals from users", nullptr}},
};

// Owners and approvers are rows (DocumentID, UserID) of their tables.
struct DocumentUserTable
{
    // Table name spliced into the presence and delete statements; only the constants below supply
    // it.
    const char *table;
    /// Adds the row for the document ?1 and the user ?2.
    const char *insert;
    Refusal present;
    Refusal missing;
};

// Numbered placeholders let an insert use the document id twice with only the two values of the
// key, as the Routing insert does. Example for Routing: orders 1, 2 and 4.5 give MAX 4.5, cast to
// 4, so the new approver gets 5; a document with no approvers gets IFNULL's 0 plus 1.
const DocumentUserTable OwnersTable = {
    "Owners",
    "INSERT INTO Owners (DocumentID, UserID) VALUES (?1, ?2)",
    {2508, "OwnsReleation", "This user is already an owner of this document"},
    {2509, "OwnsRelation", "This user is not an owner of this document"}};

// A new approver comes last in the order of approval, where the document window shows it: the
// next whole number above the highest order (a whole number, so that it is a single's value).
const DocumentUserTable ApproversTable = {
    "Routing",
    "INSERT INTO Routing (DocumentID, UserID, ListOrder) SELECT ?1, ?2, "
    "IFNULL(CAST(MAX(ListOrder) AS INTEGER), 0) + 1 FROM Routing WHERE DocumentID = ?1",
    {2510, "ApprovesRelation", "This user is already in the approval list for this document"},
    {2512, "ApprovesRelation", "This user is not in the approval list for this document"}};

// A document's `Controlled` lets it pass when it is true or Null; a document that does not
// exist (Empty) does not pass.
bool isControlled(vuvIvuDocument &documents, const QString &DocumentID)
{
    const QVariant controlled = documents.Value(DocumentID, QStringLiteral("Controlled"));
    return isNull(controlled) || (!isEmpty(controlled) && controlled.toBool());
}

// The owner path: the logged-in user owns the document, and owners hold the owner right.
bool ownerMay(vuvIVU &session, const QString &loginUser, eOwnerRight ownerRight,
              const QString &DocumentID)
{
    // OwnerAccess is asked first, so ownership is looked up only when owners hold the right at
    // all.
    return session.OwnerAccess(ownerRight) && session.User()->UserIsOwner(loginUser, DocumentID);
}

// The user right alone suffices; otherwise the logged-in user must own the document and owners
// must hold the owner right.
bool mayChangeDocument(vuvIVU &session, const QString &loginUser, eUserRight userRight,
                       eOwnerRight ownerRight, const QString &DocumentID)
{
    return session.UserAccess(userRight) || ownerMay(session, loginUser, ownerRight, DocumentID);
}

// Tries the general user right, then the owner path when the rule has one, then the own-list right
// for the user's own personal list; each refusal raises 2531 with the rule's text. Example: ann
// adding a document to her own list without the right for others' lists but with urADDTOPERSONAL
// passes; the same for bob's list, or for a holder spelled "Ann", is refused with the other-users
// text.
void requireReleaseRights(vuvIVU &session, const QString &loginUser, const ReleaseRule &rule,
                          const QString &source, const QString &DocumentID, const QString &holder)
{
    if (session.UserAccess(rule.userRight))
        return;
    if (rule.ownerRight != NoOwnerRight &&
        ownerMay(session, loginUser, rule.ownerRight, DocumentID))
        return;
    // The user's own personal list (the identifiers equal, letter case included) needs only
    // the own-list right.
    if (rule.ownListRight == NoUserRight || loginUser != holder)
        refuseRight(session, 2531, source, rule.refusal);
    if (!session.UserAccess(rule.ownListRight))
        refuseRight(session, 2531, source, rule.ownListRefusal);
}

// Hard-copy releases and returns need the document controlled and with a current revision;
// failures raise 2515 or 2516 under DocumentUserRelation.
void requireReleasable(vuvIvuDocument &documents, const QString &DocumentID)
{
    if (!isControlled(documents, DocumentID))
        raise(2515, ReleaseSource,
              "This is an uncontrolled document.  Only controlled documents may be released "
              "to users");
    if (!documents.HasCurrentRevision(DocumentID))
        raise(2516, ReleaseSource,
              "Only Documents with a current revision may be released to users.");
}

// Adds or removes one (DocumentID, UserID) row: adding an existing row raises the table's present
// refusal, removing an absent one its missing refusal. The key binds DocumentID first, as the
// insert's ?1 and ?2 expect.
void changeDocumentUserRow(::Connection &db, const DocumentUserTable &relation,
                           const QString &DocumentID, const QString &UserID, bool Remove)
{
    const QString table = QLatin1String(relation.table);
    const QVariantList key{DocumentID, UserID};
    Transaction transaction(db);
    const bool present =
        db.exists("SELECT 1 FROM " + table + " WHERE DocumentID = ? AND UserID = ?", key);
    if (Remove) {
        if (!present)
            raise(relation.missing);
        db.execute("DELETE FROM " + table + " WHERE DocumentID = ? AND UserID = ?", key);
    } else {
        if (present)
            raise(relation.present);
        db.execute(QLatin1String(relation.insert), key);
    }
    transaction.commit();
}

} // namespace

::Connection &vuvIVU::database(const QString &source) const
{
    // The session database's underlying connection; raises 2505 when unconnected.
    return *connectedServer(source).Connection()->database();
}

// Raises unless UserID is found in the user data set, which may be this database or the external
// one.
void vuvIVU::requireUser(const QString &UserID, const QString &source) const
{
    // The users may live in a file of their own. Deleting one takes the user file's lock and
    // then the session file's before it commits either, so a user still found here while this
    // change holds the session file's lock has its rows cleared after this change.
    requireExists(*m_mainUser->DataServer()->Connection()->database(), RecordKinds::User, UserID,
                  source);
}

// For callers that do not need the count of changed releases.
bool vuvIVU::DocumentManualRelation(const QString &ManualID, const QString &DocumentID, bool Remove)
{
    qint32 recordsaffected = 0;
    return DocumentManualRelation(ManualID, DocumentID, Remove, recordsaffected);
}

// Adds a document to a manual, or removes it, and brings the manual's released copies along:
// recordsaffected is the number of Personals rows inserted or deleted. The manual must exist in
// either case, the document only when adding. Right refusals raise 2528 or 2529 directly, and both
// directions also require the document controlled (2513) and with a current revision (2514).
bool vuvIVU::DocumentManualRelation(const QString &ManualID, const QString &DocumentID, bool Remove,
                                    qint32 &recordsaffected)
{
    ::Connection &db = database(ContentsSource);
    // The checks and the change are one transaction, so the document cannot go in between.
    Transaction transaction(db);
    requireExists(db, RecordKinds::Manual, ManualID, ContentsSource);
    if (!Remove)
        requireExists(db, RecordKinds::Document, DocumentID, ContentsSource);
    const QString user = loginUser(ContentsSource);
    if (Remove && !mayChangeDocument(*this, user, urRemoveDocumentsFromManualContents,
                                     orRemoveFromManuals, DocumentID))
        raise(2528, ContentsSource,
              "Unable to remove document from manual due to user access restrictions");
    if (!Remove &&
        !mayChangeDocument(*this, user, urAddDocumentsToManualContents, orAddToManuals, DocumentID))
        raise(2529, ContentsSource,
              "Unable to add document to manual due to user access restrictions");
    if (!isControlled(*m_document, DocumentID))
        raise(2513, ContentsSource,
              "This Document is uncontrolled.  Only Controlled documents may be added to a "
              "manual.");
    if (!m_document->HasCurrentRevision(DocumentID))
        raise(2514, ContentsSource,
              "Only Documents with a current revision may be added to a manual");

    const QVariantList key{ManualID, DocumentID};
    const bool inManual =
        db.exists("SELECT 1 FROM ManualContents WHERE ManualID = ? AND DocumentID = ?", key);
    if (Remove) {
        if (!inManual)
            raise(2507, ContentsSource, "The Document is not part of the manual");
        // Removing also deletes every copy's row for this document in this manual, so holders of
        // the manual lose it too; the count returned is of those rows.
        db.execute("DELETE FROM ManualContents WHERE ManualID = ? AND DocumentID = ?", key);
        recordsaffected =
            qint32(db.execute("DELETE FROM Personals WHERE ManualID = ? AND DocumentID = ?", key));
    } else {
        if (inManual)
            raise(2506, ContentsSource, "The Document is already in this manual");
        db.execute("INSERT INTO ManualContents (ManualID, DocumentID, Position) "
                   "VALUES (?, ?, 100)",
                   key);
        // A Null CurrentRevID is bound as 0. DISTINCT matters because each copy already has one
        // Personals row per document: without it a copy holding five documents would get five new
        // rows. Example: ann's personal copy plus bob's hard copies 1 and 2 give three rows, and
        // recordsaffected is 3.
        const QVariant revision =
            db.scalar("SELECT CurrentRevID FROM Documents WHERE DocumentID = ?", {DocumentID});
        // Each copy of the manual (holder, kind and copy number) gets the document.
        recordsaffected = qint32(
            db.execute("INSERT INTO Personals (UserID, ManualID, HardCopy, CopyNumber, DocumentID, "
                       "RevisionID) SELECT DISTINCT UserID, ManualID, HardCopy, CopyNumber, ?, ? "
                       "FROM Personals WHERE ManualID = ?",
                       {DocumentID, isNull(revision) ? 0 : revision.toInt(), ManualID}));
    }
    transaction.commit();
    return true;
}

// Adds or removes an owner; the document must exist only when adding, the user must exist in the
// user data set, and a right refusal is 2530 through refuseRight.
bool vuvIVU::OwnsRelation(const QString &DocumentID, const QString &UserID, bool Remove)
{
    const QString source = QStringLiteral("OwnsRelation");
    Transaction transaction(database(source));
    if (!Remove)
        requireExists(database(source), RecordKinds::Document, DocumentID, source);
    requireUser(UserID, source);
    if (!mayChangeDocument(*this, loginUser(source), urAssigndocumentowners, orAddRemoveOwners,
                           DocumentID))
        refuseRight(*this, 2530, source,
                    "Unable to add user to documents owner list due to user access restrictions");
    changeDocumentUserRow(database(source), OwnersTable, DocumentID, UserID, Remove);
    transaction.commit();
    return true;
}

// Like OwnsRelation for the approval list, with refusal 2532, and only for controlled documents
// (2511) whether adding or removing.
bool vuvIVU::ApprovesRelation(const QString &DocumentID, const QString &UserID, bool Remove)
{
    const QString source = QStringLiteral("ApprovesRelation");
    Transaction transaction(database(source));
    if (!Remove)
        requireExists(database(source), RecordKinds::Document, DocumentID, source);
    requireUser(UserID, source);
    if (!mayChangeDocument(*this, loginUser(source), urassigndocumentapprovers,
                           oraddremoveapprovers, DocumentID))
        refuseRight(*this, 2532, source,
                    "You do not have the right to assign or remove approvers for this document");
    if (!isControlled(*m_document, DocumentID))
        raise(2511, source,
              "This document is uncontrolled.  Only controlled documents have approval "
              "lists.)");
    changeDocumentUserRow(database(source), ApproversTable, DocumentID, UserID, Remove);
    transaction.commit();
    return true;
}

// Dispatches on Remove: a release fills ReleaseID with the new release's id, a return reads
// ReleaseID and may fill an empty DocumentID from the release.
bool vuvIVU::DocumentUserRelation(QString &DocumentID, const QString &UserID, bool HardCopy,
                                  bool Remove, qint32 &ReleaseID)
{
    if (Remove)
        returnRelease(DocumentID, UserID, HardCopy, ReleaseID);
    else
        ReleaseID = releaseDocument(DocumentID, UserID, HardCopy);
    return true;
}

// Inserts one Personals row outside any manual (ManualID '0') and returns its ReleaseID.
qint32 vuvIVU::releaseDocument(const QString &DocumentID, const QString &UserID, bool HardCopy)
{
    ::Connection &db = database(ReleaseSource);
    Transaction transaction(db);
    requireExists(db, RecordKinds::Document, DocumentID, ReleaseSource);
    requireUser(UserID, ReleaseSource);
    requireReleaseRights(*this, loginUser(ReleaseSource), DocumentReleaseRules[HardCopy][false],
                         ReleaseSource, DocumentID, UserID);
    // Personal-list entries store a Null revision; only hard copies are tied to the current
    // revision, and only they must be controlled and have one.
    QVariant revision = nullValue();
    if (HardCopy && !DocumentID.trimmed().isEmpty()) {
        requireReleasable(*m_document, DocumentID);
        revision = m_document->Value(DocumentID, QStringLiteral("CurrentRevID"));
    }

    // The row is stored whole, and the id its insert gave it names the release.
    if (!HardCopy && db.exists("SELECT 1 FROM Personals WHERE DocumentID = ? AND UserID = ? AND "
                               "ManualID = '0' AND HardCopy = 0",
                               {DocumentID, UserID}))
        raise(2519, ReleaseSource, "This document is already in this users personal list");
    // Reached only when the personal-list duplicate test found nothing (else 2519); hard copies
    // are never tested, so each call adds another copy.
    db.execute("INSERT INTO Personals (UserID, DocumentID, ManualID, HardCopy, RevisionID) "
               "VALUES (?, ?, '0', ?, ?)",
               {UserID, DocumentID, HardCopy, revision});
    // Read before commit, on the same connection that inserted the row.
    const auto releaseId = qint32(db.lastInsertId());
    transaction.commit();
    return releaseId;
}

// Removes a release after testing the rights on the release's stored holder, document and kind;
// when no row has ReleaseID the caller's values are tested instead. Rights and releasability are
// tested before ReleaseID 0 is refused (2518), and a delete that removes nothing raises 2517.
void vuvIVU::returnRelease(QString &DocumentID, const QString &UserID, bool HardCopy,
                           qint32 ReleaseID)
{
    // The release itself tells whose copy of which document, and of which kind, goes: the
    // rights are tested on that, whatever the caller passed.
    QString document = DocumentID;
    QString holder = UserID;
    bool hardCopy = HardCopy;
    if (const auto release = releaseRow(ReleaseID); release->RecordCount() > 0) {
        document = fieldText(release->value("DocumentID"));
        holder = fieldText(release->value("UserID"));
        hardCopy = release->value("HardCopy").toBool();
        if (DocumentID.isEmpty())
            DocumentID = document;
    }

    requireReleaseRights(*this, loginUser(ReleaseSource), DocumentReleaseRules[hardCopy][true],
                         ReleaseSource, document, holder);
    if (hardCopy && !document.trimmed().isEmpty())
        requireReleasable(*m_document, document);
    if (ReleaseID == 0)
        raise(2518, ReleaseSource, "Unable to return released document without ReleaseID");
    if (Execute(QStringLiteral("DELETE FROM Personals WHERE ReleaseID = ?"), {ReleaseID}) == 0)
        raise(2517, ReleaseSource, "That release is no longer present in system");
}

// Releases a manual to a user, or takes it back, as one Personals row per document of the manual's
// contents. The manual must exist and have contents (2520) in both directions, and the user must
// exist in the user data set.
bool vuvIVU::ManualUserRelation(const QString &ManualID, const QString &UserID, bool HardCopy,
                                const QString &CopyNumber, bool Remove, bool ExactCopy)
{
    const QString source = ManualReleaseSource;
    ::Connection &db = database(source);
    // The checks and the change are one transaction, so neither the manual nor the user can
    // go in between.
    Transaction transaction(db);
    requireExists(db, RecordKinds::Manual, ManualID, source);
    requireUser(UserID, source);
    // The manual rules have no owner path, so no document is passed.
    requireReleaseRights(*this, loginUser(source), ManualReleaseRules[HardCopy][Remove], source, {},
                         UserID);
    if (!db.exists("SELECT 1 FROM ManualContents WHERE ManualID = ?", {ManualID}))
        raise(2520, source,
              "This manual has no contents.  Only manuals that have contents may be released "
              "to users.");

    // Chooses which copies are meant. With ExactCopy the number must match exactly, a blank one
    // matching only copies with Null, since IS compares Null equal to Null; without it a blank
    // number means every copy of that kind. Example: removing hard copies with ExactCopy false and
    // no number deletes all of the user's hard copies of the manual.
    QString copies = "UserID = ? AND ManualID = ? AND " + hardCopyTest(HardCopy);
    QVariantList params{UserID, ManualID};
    if (ExactCopy) {
        // Text fields never hold the empty text: a copy without a number has Null.
        copies += QStringLiteral(" AND CopyNumber IS ?");
        params << (CopyNumber.isEmpty() ? nullValue() : QVariant(CopyNumber));
    } else if (!CopyNumber.trimmed().isEmpty()) {
        copies += QStringLiteral(" AND CopyNumber = ?");
        params << CopyNumber;
    }

    if (Remove) {
        if (db.execute("DELETE FROM Personals WHERE " + copies, params) == 0)
            raise(2521, source, "This user does not have this manual");
    } else {
        // Hard copies may be held any number of times; a manual is on a personal list once.
        if (!HardCopy && db.exists("SELECT 1 FROM Personals WHERE " + copies, params))
            raise(2523, source, "This user already has this manual");
        // Text fields never hold the empty text: no copy number is Null.
        const QVariant copyNumber = CopyNumber.isEmpty() ? nullValue() : QVariant(CopyNumber);
        // INNER JOIN skips contents whose document row is absent; each row takes the document's
        // current revision. Nothing inserted raises 2522.
        const qint64 added = db.execute(
            "INSERT INTO Personals (ManualID, DocumentID, UserID, RevisionID, HardCopy, "
            "CopyNumber) SELECT ManualContents.ManualID, ManualContents.DocumentID, ?, "
            "Documents.CurrentRevID, ?, ? FROM ManualContents INNER JOIN Documents ON "
            "ManualContents.DocumentID = Documents.DocumentID WHERE ManualContents.ManualID = ?",
            {UserID, HardCopy, copyNumber, ManualID});
        if (added == 0)
            raise(2522, source, "Unable to add this manual to this user");
    }
    transaction.commit();
    return true;
}

// --- The action system -----------------------------------------------------------------------

qint32 leadingWholeNumber(const QString &text, const QString &source)
{
    // rt::CLng's std::overflow_error becomes a DataError with the engine's Overflow number, so
    // callers handle one error type.
    try {
        return rt::CLng(rt::Val(text));
    } catch (const std::overflow_error &) {
        throw DataError(EngineError::Overflow, source, QStringLiteral("Overflow"));
    }
}

// Builds a new ActionServer for the logged-in user on each call, owned by the caller; null when
// the session is closed or the connection fails.
std::unique_ptr<ActionServer> vuvIVU::ConnectActionSystem()
{
    if (!m_mainUser)
        return nullptr;
    const std::shared_ptr<LoginProfile> user = m_mainUser->DataServer()->Profile();
    auto actions = std::make_unique<ActionServer>();
    try {
        actions->OpenConnection({}, user);
    } catch (const DataError &) {
        return nullptr; // the caller refuses with its own "Unable to connect" error
    }
    try {
        actions->Login(user);
    } catch (const DataError &) {
        // Not reported here: the component refuses the operation that follows.
    }
    return actions;
}

// Each public action method passes its own error number, 2524 to 2527, so the refusal tells which
// one failed to connect.
std::unique_ptr<ActionServer> vuvIVU::connectedActions(int refusal, const QString &source)
{
    auto actions = ConnectActionSystem();
    if (!actions)
        raise(refusal, source, "Unable to connect to Action System");
    return actions;
}

// rsUsers is optional; without it the action server is given the actions alone.
QVariant vuvIVU::SendActions(Recordset &rsActions, Recordset *rsUsers)
{
    const auto actions = connectedActions(2524, QStringLiteral("ZAD.SendActions"));
    if (rsUsers)
        actions->SendActions(rsActions, *rsUsers);
    else
        actions->SendActions(rsActions);
    return {};
}

// A blank UserID, whitespace included, means the logged-in user.
QString vuvIVU::actionUser(const QString &UserID, const QString &source) const
{
    return UserID.trimmed().isEmpty() ? loginUser(source) : UserID;
}

// Only actions assigned to UserID whose ReferenceID equals this database's DBID; unless
// IncludeClosed, only those with no DateClosed.
std::shared_ptr<Recordset> vuvIVU::openActions(ActionServer &actions, const QString &UserID,
                                               bool IncludeClosed, const QString &source) const
{
    QString sql = QStringLiteral("SELECT * FROM Actions WHERE AssigneeID = ? AND ReferenceID = ?");
    if (!IncludeClosed)
        sql += QStringLiteral(" AND DateClosed IS NULL");
    return actions.GetRecordset(sql, {UserID, connectedServer(source).Config()->value("DBID")});
}

// Connects first, so a connection failure (2525) comes before any rights test. UserID is replaced
// by the resolved id even when the refusal follows. The own-actions test ignores letter case,
// unlike the personal-list test of releases.
std::shared_ptr<Recordset> vuvIVU::GetActions(QString &UserID, bool IncludeClosed)
{
    const QString source = QStringLiteral("GetActions");
    const auto actions = connectedActions(2525, source);
    UserID = actionUser(UserID, source);
    const std::shared_ptr<LoginProfile> user = profile(source);
    if (UserID.compare(user->UserID(), Qt::CaseInsensitive) != 0 && !user->SuperUser())
        throw DataError(LoginProfile::AccessDenied, source,
                        "Only a super user may list the actions of another user.");
    return openActions(*actions, UserID, IncludeClosed, source);
}

// Copies the id so the caller's text is left unchanged.
std::shared_ptr<Recordset> vuvIVU::GetActions(const QString &UserID, bool IncludeClosed)
{
    QString user = UserID;
    return GetActions(user, IncludeClosed);
}

// Counts only open actions and lets any logged-in user ask about any user, with no super-user
// test.
bool vuvIVU::HasActions(QString &UserID)
{
    const QString source = QStringLiteral("ZAD.HasActions");
    const auto actions = connectedActions(2526, source);
    UserID = actionUser(UserID, source);
    return openActions(*actions, UserID, false, source)->RecordCount() > 0;
}

bool vuvIVU::HasActions(const QString &UserID)
{
    QString user = UserID;
    return HasActions(user);
}

// The two dates are ignored; the id text is read as its leading whole number.
QVariant vuvIVU::CompleteCloseAction(const QString &id, const QDateTime &, const QDateTime &)
{
    const QString source = QStringLiteral("CompleteCloseAction");
    const auto actions = connectedActions(2527, source);
    // The component lets only the action's assignee, or a super user, complete it.
    actions->CompleteAction(leadingWholeNumber(id, source));
    return {};
}

// An empty in-memory recordset with the Actions table's fields, built from the schema without any
// connection.
std::shared_ptr<Recordset> vuvIVU::ActionRecord() const
{
    return Recordset::inMemory(SchemaDefinition::table(QStringLiteral("Actions"))->fields);
}

// Records the setting, turning the external data set on only after checkUserDataSet accepts it.
// Any DataError, the administrator refusal included, is handed back through error with false;
// success clears error. Turning off keeps the old UserDBLocation. The open user server is not
// reopened; openUserDataSet reads the new setting at the next OpenConnection.
bool vuvIVU::SetExternalActionSystem(bool TurnOn, const QString &ConnectionString,
                                     std::optional<DataError> *error)
{
    const QString source = QStringLiteral("SetExternalActionSystem");
    try {
        LoginProfile::requireAdministrator(profile(source).get(), source);
        if (TurnOn) {
            checkUserDataSet(ConnectionString, source);
            Execute(QStringLiteral(
                        "UPDATE ZADConfig SET ExternalActionSystem = -1, UserDBLocation = ?"),
                    {ConnectionString});
        } else {
            Execute(QStringLiteral("UPDATE ZADConfig SET ExternalActionSystem = 0"));
        }
        // Refreshed so Label and value read the new setting.
        m_dataServer->Config()->Refresh();
    } catch (const DataError &e) {
        if (error)
            *error = e;
        return false;
    }
    if (error)
        error->reset();
    return true;
}

// Switches the session to another user data set and resets the workgroups: all ZADProfiles rows
// are deleted and only the chosen super user is inserted. The checks (administrator, a chosen
// super user 2551, an acceptable external file, the user found there 2552) all run before the
// transaction, so a refusal changes nothing.
void vuvIVU::SwitchUserDataSet(bool External, const QString &path, const QString &SuperUserID)
{
    const QString source = QStringLiteral("SwitchUserDataSet");
    ::Connection &db = database(source);
    LoginProfile::requireAdministrator(profile(source).get(), source);
    if (SuperUserID.trimmed().isEmpty())
        raise(2551, source,
              "A super user must be chosen from the users of the new user/action datasource.");
    if (External)
        checkUserDataSet(path, source);
    // The super user is known to the new data set by the spelling stored there.
    UserServer users;
    // The internal switch opens this database's own file as the user data set.
    users.OpenConnection(Connection::connectionString(External ? path : db.path()));
    // Example: "ADMIN" chosen where the new set stores "Admin" puts "Admin" into ZADProfiles; an
    // empty result means no such user.
    const QString superUser = users.UserField(SuperUserID, QStringLiteral("UserID"));
    if (superUser.isEmpty())
        raise(2552, source,
              "The chosen super user is not a user of the new user/action datasource.");

    Transaction transaction(db);
    if (External)
        db.execute(
            QStringLiteral("UPDATE ZADConfig SET ExternalActionSystem = -1, UserDBLocation = ?"),
            {path});
    else
        db.execute(QStringLiteral("UPDATE ZADConfig SET ExternalActionSystem = 0"));
    db.execute(QStringLiteral("DELETE FROM ZADProfiles"));
    db.execute(QStringLiteral("INSERT INTO ZADProfiles (UserID, GroupID) VALUES (?, -1)"),
               {superUser});
    transaction.commit();
    m_dataServer->Config()->Refresh();
}

// An empty result means the path is acceptable; otherwise the text explains the refusal. It checks
// only that the path is not this database and fits the UserDBLocation column.
QString vuvIVU::userDataSetRefusal(const QString &path) const
{
    const ::Connection &db = database(QStringLiteral("userDataSetRefusal"));
    if (files::isSameFile(path, db.path()))
        return QStringLiteral("\"%1\" is this database itself. It cannot be its own external "
                              "user/action datasource: its users would stay the same, and only "
                              "every user's workgroup would be lost. Choose the database file "
                              "that holds the external users and actions.")
            .arg(path);
    const QList<FieldInfo> settings = db.fields(QStringLiteral("ZADConfig"));
    const auto location = std::find_if(settings.begin(), settings.end(), [](const FieldInfo &f) {
        return f.name.compare(QLatin1String("UserDBLocation"), Qt::CaseInsensitive) == 0;
    });
    // A size of 0 means no known limit and skips the test. Example: a column of 255 characters and
    // a 300-character path give a refusal naming 255, the path and 300.
    if (location != settings.end() && location->size > 0 && path.size() > location->size)
        return QStringLiteral("The path of the external user/action datasource may be at most %1 "
                              "characters long, and \"%2\" has %3. Move the file to a folder "
                              "with a shorter path, or give it a shorter name, and choose it "
                              "again.")
            .arg(location->size)
            .arg(path)
            .arg(path.size());
    return {};
}

// Refusals from userDataSetRefusal (2553) are raised before the try and keep their text; a blank
// path (2550), a user set too old (2503) and any DataError opening users or actions are raised
// inside and get the external-database prefix.
void vuvIVU::checkUserDataSet(const QString &path, const QString &source) const
{
    if (!path.trimmed().isEmpty()) {
        if (const QString refusal = userDataSetRefusal(path); !refusal.isEmpty())
            raise(2553, source, refusal);
    }
    try {
        if (path.trimmed().isEmpty())
            raise(2550, source, "Valid Connection String Required");
        // The path is the data source and nothing else.
        const QString connectionString = Connection::connectionString(path);
        UserServer users;
        users.OpenConnection(connectionString);
        if (users.DataServer()->Config()->Label("Version") < RequiredUserSetVersion)
            raise(2503, source, "The user/action datasource needs to be converted.");
        // Opens the action side too with no profile, so a failure to open actions on the file is
        // reported here rather than at first use; the temporary is discarded.
        ActionServer().OpenConnection(connectionString, nullptr);
    } catch (const DataError &e) {
        throw DataError(e.number(), e.source(),
                        "Unable to connect to external Database :\r\n" + e.description());
    }
}
