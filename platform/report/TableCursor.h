#pragma once

#include "platform/data/Recordset.h"
#include "platform/report/RowSpool.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class Connection;

// Internal to the report engine: the layout's reading of a table's rows.

/// The rows of one table's recordset, reached by position. A layout reads each table once
/// (read()): a recordset on a database in one pass, as its rows are stored then, into a
/// RowSpool that the layout then reaches in the report's order; a recordset in memory where its
/// rows are. The recordset itself is never moved.
class TableCursor
{
public:
    TableCursor() = default;
    TableCursor(std::shared_ptr<Recordset> rs, const QString &table, const QStringList &fields,
                const QString &fileName);

    int count() const { return m_count; }

    /// The database the rows are read from; null for rows in memory.
    std::shared_ptr<Connection> connection() const;

    /// Reads the rows as they are stored now (Recordset::readPackedFields), inside the caller's
    /// read transaction, and hands `note` the values of fields `noted` of every row, in no set
    /// order.
    /// A row another session deleted since the recordset opened is left out.
    void read(const QStringList &noted,
              const std::function<void(int row, const QVariantList &values)> &note);

    void moveTo(int position);

    int position() const { return m_position; }

    QVariant value(const QString &field) const;

    /// False when the current row was left out of the read (deleted by another session).
    bool rowPresent() const;

private:
    bool inMemory() const { return !m_rs->connection(); }

    std::shared_ptr<Recordset> m_rs;
    /// The recordset's field of each field name, and the place of each field in a spooled row.
    QHash<QString, int> m_index;
    QList<int> m_columns;
    QHash<QString, int> m_slots;
    std::unique_ptr<RowSpool> m_spool;
    int m_count = 0;
    int m_position = -1;
    /// The current row's values, made from the spool's.
    QVariantList m_row;
};
