#include "dataserver/vuvIVU.h"

#include "dataserver/clsUserQuery.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/DataError.h"
#include "platform/data/Value.h"

namespace {

const QString RequiredDatabaseVersion = QStringLiteral("02.01");
const QString RequiredUserSetVersion = QStringLiteral("1.003.006");
const QString ApplicationCode = QStringLiteral("T2");
constexpr int AppOptionsLength = 11;

[[noreturn]] void raise(int n, const QString &source, const QString &description)
{
    throw DataError(DataError::appError(n), source, description);
}

QString text(const QVariant &value)
{
    return isNull(value) || isEmpty(value) ? QString() : value.toString();
}

// The flag's number: the second argument unless it is 0.
int position(int first, int second)
{
    return second != 0 ? second : first;
}

} // namespace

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

void vuvIVU::dropObjects()
{
    m_dataServer.reset();
    m_document.reset();
    m_manual.reset();
    m_mainUser.reset();
    m_user.reset();
    m_revision.reset();
}

QString vuvIVU::Version(bool bIncludeRevisionLevel) const
{
    QString version = QStringLiteral("%1.%2").arg(LUMBRA_VERSION_MAJOR).arg(LUMBRA_VERSION_MINOR);
    if (bIncludeRevisionLevel)
        version += QStringLiteral(".%1").arg(LUMBRA_VERSION_PATCH);
    return version;
}

void vuvIVU::CloseSession()
{
    if (m_dataServer && m_dataServer->Profile())
        m_dataServer->Profile()->Logout();
    dropObjects();
}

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

void vuvIVU::requireOpenSession(const QString &source) const
{
    if (!m_mainUser)
        throw DataError(EngineError::InvalidArgument, source, "The session is closed.");
}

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
    if (m_mainUser->DataServer()->Config()->Label("Version") < RequiredUserSetVersion) {
        m_dataServer.reset();
        m_user.reset();
        raise(2503, source, "The user/action datasource needs to be converted.");
    }

    const std::shared_ptr<LoginProfile> sessionProfile = m_dataServer->Profile();
    m_document->OpenConnection({}, sessionProfile);
    m_manual->OpenConnection({}, sessionProfile);
    m_revision->OpenConnection({}, sessionProfile);
    return false;
}

void vuvIVU::openUserDataSet()
{
    DataConfig *config = m_dataServer->Config();
    const QVariant external = config->value("ExternalActionSystem");
    if (!external.toBool()) {
        m_mainUser->OpenConnection({}, m_dataServer->Profile());
        return;
    }
    // The location is a file path: the connection string carries it as its data source only.
    const QString connectionString =
        "Provider=Tessivo.SQLite;Data Source=" + config->Label("UserDBLocation");
    try {
        m_mainUser->OpenConnection(connectionString);
    } catch (const DataError &e) {
        throw DataError(e.number(), e.source(),
                        "The Following Error Occured Opening External User/Action DataSource : " +
                            e.description());
    }
}

QVariant vuvIVU::Login(const QString &UserName, const QString &Password,
                       const QString &ConnectionString,
                       const std::shared_ptr<LoginProfile> &oProfile)
{
    const QString source = QStringLiteral("Login");
    requireOpenSession(source);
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
    return {};
}

std::shared_ptr<Recordset> vuvIVU::GetRecordset(const QString &cSQL, const QVariantList &params)
{
    return connectedServer("GetRecordset").Connection()->OpenRecordset(cSQL, params);
}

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

bool vuvIVU::UserAccess(eUserRight Access, qint16 naccess) const
{
    return profile("UserAccess")->HasAccess(position(Access, naccess));
}

bool vuvIVU::OwnerAccess(eOwnerRight Access, qint16 naccess) const
{
    const QString source = QStringLiteral("OwnerAccess");
    const bool asConfigured = naccess == ConfiguredOwnerRight;
    const int n = asConfigured ? Access : position(Access, naccess);
    const bool configured =
        Rights::flag(connectedServer(source).Config()->Label("OwnerRights"), n, source);
    if (!asConfigured && profile(source)->SuperUser())
        return true;
    return configured;
}

bool vuvIVU::UserOption(eUserOption opt, qint16 nOpt) const
{
    const QString source = QStringLiteral("UserOption");
    return Rights::flag(text(profile(source)->Setting("UserOptions")), position(opt, nOpt), source);
}

bool vuvIVU::AppOption(eApplicationOption opt, qint16 nOpt) const
{
    const QString source = QStringLiteral("AppOption");
    return Rights::flag(connectedServer(source).Config()->Label("ProgramOptions"),
                        position(opt, nOpt), source);
}

void vuvIVU::SetOwnerAccess(qint16 Access, bool Setting)
{
    const QString source = QStringLiteral("SetOwnerAccess");
    LoginProfile::requireAdministrator(profile(source).get(), source);
    DataConfig *config = connectedServer(source).Config();
    config->setValue("OwnerRights",
                     Rights::withFlag(config->Label("OwnerRights"), Access, Setting, source));
}

void vuvIVU::SetUserOption(qint16 opt, bool Setting)
{
    const QString source = QStringLiteral("SetUserOption");
    const std::shared_ptr<LoginProfile> user = profile(source);
    const QString options = text(user->Setting("UserOptions"));
    user->setSetting("UserOptions", Rights::withFlag(options, opt, Setting, source));
}

void vuvIVU::SetAppOption(qint16 opt, bool Setting)
{
    const QString source = QStringLiteral("SetAppOption");
    LoginProfile::requireAdministrator(profile(source).get(), source);
    DataConfig *config = connectedServer(source).Config();
    const QString options =
        config->Label("ProgramOptions").leftJustified(AppOptionsLength, QLatin1Char('0'));
    config->setValue("ProgramOptions", Rights::withFlag(options, opt, Setting, source));
}
