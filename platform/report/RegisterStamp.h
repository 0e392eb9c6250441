#pragma once

#include "platform/data/Connection.h"

#include <QList>
#include <memory>

class Recordset;
struct ReportData;

// Internal to the report engine: how the layout tells that the register changed.

/// Where the register stands for the recordsets of a run: the change stamps of the databases
/// they read (Connection::changeStamp), which differ from earlier ones when another session
/// committed a change, or the run's own session changed rows, since.
class RegisterStamp
{
public:
    explicit RegisterStamp(const ReportData &data);

    QList<Connection::ChangeStamp> now() const;

    /// The pages the recordsets have read from the database so far (Recordset::pageReads).
    quint64 pageReads() const;

    /// Has every recordset read its rows again as they are stored when next reached.
    void forgetReadRows() const;

private:
    QList<std::shared_ptr<Recordset>> m_recordsets;
    QList<std::shared_ptr<Connection>> m_connections;
};
