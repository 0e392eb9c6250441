/*
 * Opens the report definitions of one table, updatable for a super user or administrator and
 * read-only for anyone else through DISTINCT. Each open asks m_profile for the current user, so a
 * change of login applies to the next call.
 */
#include "outside/redoda/ReportList.h"

#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/SqlName.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"

// m_name keeps the bare name for the sqlite_sequence lookup; m_table holds the quoted name for
// statement text.
ReportList::ReportList(std::shared_ptr<Connection> database, QString table,
                       std::function<std::shared_ptr<LoginProfile>()> profile)
    : m_database(std::move(database)), m_name(table), m_table(SqlName::quoted(table)),
      m_profile(std::move(profile))
{
}

std::shared_ptr<::Recordset> ReportList::open(const QString &condition, const QVariantList &params)
{
    const std::shared_ptr<LoginProfile> profile = m_profile();
    const bool administrator = profile && (profile->SuperUser() || profile->Administrator());
    // ReportID is unique, so DISTINCT keeps every row; it makes the selection read-only.
    return m_database->openRecordset(
        QStringLiteral("SELECT %1 * FROM %2%3 ORDER BY ReportID")
            .arg(administrator ? QString() : QStringLiteral("DISTINCT"), m_table, condition),
        params);
}

std::shared_ptr<::Recordset> ReportList::Recordset()
{
    return open({}, {});
}

std::shared_ptr<::Recordset> ReportList::Report(qint32 reportId)
{
    return open(QStringLiteral(" WHERE ReportID = ?"), {reportId});
}

// A table emptied after use still has a sequence count above 0, so both tests must find nothing.
bool ReportList::NeverFilled()
{
    // Every definition took its identifier from the count the engine keeps in sqlite_sequence.
    return !m_database->exists(QStringLiteral("SELECT 1 FROM %1").arg(m_table)) &&
           !m_database->exists(
               QStringLiteral(
                   "SELECT 1 FROM sqlite_sequence WHERE name = ? COLLATE NOCASE AND seq > 0"),
               {m_name});
}
