#pragma once

#include <QString>
#include <functional>
#include <memory>

class Connection;
class LoginProfile;
class Recordset;

/// The report definitions of a reporting table (`ZADReporting`, `UserReports`).
///
/// The definitions are settings of the database: only a super user or administrator gets
/// them open for update. Anyone else reads them; a write through such a recordset is refused
/// (EngineError::NotUpdatable).
class ReportList
{
public:
    /// `profile` gives the logged-in user at each call.
    ReportList(std::shared_ptr<Connection> database, QString table,
               std::function<std::shared_ptr<LoginProfile>()> profile);

    /// Every definition, all columns, by `ReportID`.
    std::shared_ptr<::Recordset> Recordset();

    /// The one definition `reportId`; no row when there is none.
    std::shared_ptr<::Recordset> Report(qint32 reportId);

    /// True while the table has never held a definition: it is empty and the engine's count
    /// of its identifiers never moved. A list whose definitions were all deleted has held some.
    bool NeverFilled();

private:
    std::shared_ptr<::Recordset> open(const QString &condition, const QVariantList &params);

    std::shared_ptr<Connection> m_database;
    QString m_name;
    QString m_table;
    std::function<std::shared_ptr<LoginProfile>()> m_profile;
};
