#pragma once

#include <QString>
#include <QVariantList>
#include <memory>

class Connection;
class Recordset;

/// The open database of a data server.
///
/// `OpenRecordset` and `Execute` run SQL text of the program itself: trusted statements
/// written in the code, never text made from user input. Values that come from users or files
/// are bound as `params`.
class DataConnection
{
public:
    DataConnection(std::shared_ptr<Connection> database, QString connectionString);

    /// The text the connection was opened with.
    QString ConnectionString() const { return m_connectionString; }

    /// The rows the statement selects. Rows of a single-table selection can be changed,
    /// added and deleted; the caller owns the recordset.
    std::shared_ptr<Recordset> OpenRecordset(const QString &sql, const QVariantList &params = {});

    /// Runs an insert, update or delete statement; returns the number of rows it touched.
    qint64 Execute(const QString &sql, const QVariantList &params = {});

    /// The database itself, for the outside components.
    const std::shared_ptr<Connection> &database() const { return m_database; }

private:
    std::shared_ptr<Connection> m_database;
    QString m_connectionString;
};
