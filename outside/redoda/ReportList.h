#pragma once

#include <QString>
#include <memory>

class Connection;
class Recordset;

/// The report definitions of a reporting table (`ZADReporting`, `UserReports`).
class ReportList
{
public:
    ReportList(std::shared_ptr<Connection> database, QString table);

    /// Every definition, all columns, by `ReportID`; open for update.
    std::shared_ptr<::Recordset> Recordset();

    /// The one definition `reportId`; no row when there is none.
    std::shared_ptr<::Recordset> Report(qint32 reportId);

private:
    std::shared_ptr<Connection> m_database;
    QString m_table;
};
