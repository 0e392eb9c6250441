#pragma once

#include <QString>
#include <memory>

class Connection;
class DataConfig;
class DataConnection;
class KeywordList;
class LoginProfile;
class QueryStore;
class ReportList;
class WorkgroupList;

/// A data server: one open database, the tables it serves in each role, and the profile of
/// the logged-in user.
///
/// The objects it hands out (`Config`, `Connection`, `Query`, ...) belong to it and stay valid
/// until the next `OpenConnection`, `SetTables` or `CloseConnection`. Several data servers of
/// one session share one open database file: the file closes when the last of them lets go.
class riRozaVaroze
{
public:
    riRozaVaroze();
    ~riRozaVaroze();
    riRozaVaroze(const riRozaVaroze &) = delete;
    riRozaVaroze &operator=(const riRozaVaroze &) = delete;

    /// Opens the database named by the `Data Source` of `connectionString`. An empty (or
    /// blank) string opens the database of `profile` instead. The given profile becomes this
    /// server's profile; without one the server makes a profile of the database with nobody
    /// logged in. Throws DataError when the database cannot be opened, or when neither a
    /// connection string nor a profile is given.
    void OpenConnection(const QString &connectionString,
                        const std::shared_ptr<LoginProfile> &profile = nullptr);

    /// Names the tables of each role; "" for a role not used. `Config` reads the one row of
    /// the configuration table; `Groups`, `Query`, `Keyword` and `Reporting` serve their
    /// tables; the profile reads its settings from the profiles table and its rights from the
    /// groups table. Throws DataError 3078 when the configuration table does not exist.
    void SetTables(const QString &config, const QString &groups, const QString &queries,
                   const QString &keywords, const QString &reporting, const QString &profiles,
                   const QString &unused1 = {}, const QString &unused2 = {});

    /// `profile` is this server's profile from now on.
    void SetProfile(const std::shared_ptr<LoginProfile> &profile);

    /// Lets go of the database; `Connection` is null afterwards.
    void CloseConnection();

    /// The configuration row; null before `SetTables`.
    DataConfig *Config() const { return m_config.get(); }
    /// The profile in use; null before `OpenConnection`.
    std::shared_ptr<LoginProfile> Profile() const { return m_profile; }
    /// The open database; null while the server is not connected.
    DataConnection *Connection() const { return m_connection.get(); }
    /// The stored queries; null when no queries table is named.
    QueryStore *Query() const { return m_query.get(); }
    /// The keyword lists; null when no keywords table is named.
    KeywordList *Keyword() const { return m_keywords.get(); }
    /// The report definitions; null when no reporting table is named.
    ReportList *Reporting() const { return m_reporting.get(); }
    /// The workgroups; null when no groups table is named.
    WorkgroupList *Groups() const { return m_groups.get(); }

private:
    void attachProfileSettings();
    void dropTables();

    std::shared_ptr<::Connection> m_database;
    std::unique_ptr<DataConnection> m_connection;
    std::shared_ptr<LoginProfile> m_profile;
    QString m_profilesTable;
    QString m_groupsTable;
    std::unique_ptr<DataConfig> m_config;
    std::unique_ptr<QueryStore> m_query;
    std::unique_ptr<KeywordList> m_keywords;
    std::unique_ptr<ReportList> m_reporting;
    std::unique_ptr<WorkgroupList> m_groups;
};
