/*
 * Holds one open database and the table objects built on it, which all share its Connection
 * pointer and read the profile through a callback. OpenConnection sets the database and profile,
 * SetTables builds an object for each named role, and SetProfile may swap the profile later.
 * SetTables and SetProfile both end by attaching the profiles table's settings to the current
 * profile. Opening again or closing first drops every table object.
 */
#include "outside/redoda/riRozaVaroze.h"

#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/QueryStore.h"
#include "outside/redoda/ReportList.h"
#include "outside/redoda/WorkgroupList.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"

riRozaVaroze::riRozaVaroze() = default;
riRozaVaroze::~riRozaVaroze() = default;

void riRozaVaroze::OpenConnection(const QString &connectionString,
                                  const std::shared_ptr<LoginProfile> &profile)
{
    // A blank string means the profile's own database is used, so a profile is then required.
    const bool ofProfile = connectionString.trimmed().isEmpty();
    if (ofProfile && !profile)
        throw DataError(EngineError::InvalidArgument, "OpenConnection",
                        "A connection string or a login profile is required.");
    // The table objects of the old database are dropped before the new database is assigned.
    CloseConnection();
    m_database = ofProfile
                     ? profile->database()
                     : ::Connection::open(::Connection::pathFromConnectionString(connectionString));
    m_connection = std::make_unique<DataConnection>(m_database, connectionString);
    m_profile = profile ? profile : std::make_shared<LoginProfile>(m_database);
}

void riRozaVaroze::SetTables(const QString &config, const QString &groups, const QString &queries,
                             const QString &keywords, const QString &reporting,
                             const QString &profiles, const QString &, const QString &)
{
    if (!m_database)
        throw DataError(EngineError::InvalidArgument, "SetTables",
                        "The data server is not connected.");
    dropTables();
    // The table objects call this lambda at each use, so a later SetProfile reaches them without
    // rebuilding them.
    const auto profile = [this] { return m_profile; };
    if (!config.isEmpty())
        m_config = std::make_unique<DataConfig>(m_database, config, profile);
    if (!groups.isEmpty())
        m_groups = std::make_unique<WorkgroupList>(m_database, groups, profiles, profile);
    if (!queries.isEmpty())
        m_query = std::make_unique<QueryStore>(m_database, queries, profile);
    if (!keywords.isEmpty())
        m_keywords = std::make_unique<KeywordList>(m_database, keywords, profile);
    if (!reporting.isEmpty())
        m_reporting = std::make_unique<ReportList>(m_database, reporting, profile);
    // The names are stored after dropTables cleared them, for attachProfileSettings here and after
    // each SetProfile.
    m_profilesTable = profiles;
    m_groupsTable = groups;
    attachProfileSettings();
}

void riRozaVaroze::SetProfile(const std::shared_ptr<LoginProfile> &profile)
{
    m_profile = profile;
    attachProfileSettings();
}

void riRozaVaroze::attachProfileSettings()
{
    // A server that names the profiles table is where its profile's settings and rights live.
    if (m_profile && m_database && !m_profilesTable.isEmpty())
        m_profile->attachSettings(m_database, m_profilesTable, m_groupsTable);
}

void riRozaVaroze::dropTables()
{
    m_config.reset();
    m_query.reset();
    m_keywords.reset();
    m_reporting.reset();
    m_groups.reset();
    m_profilesTable.clear();
    m_groupsTable.clear();
}

void riRozaVaroze::CloseConnection()
{
    dropTables();
    m_connection.reset();
    m_database.reset();
}
