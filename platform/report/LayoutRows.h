#pragma once

#include "platform/report/LinkIndex.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/TableCursor.h"

#include <QString>
#include <map>

// Internal to the report engine: the rows a layout reads.

/// The rows of a layout, shared by its passes: a cursor on each table's rows and, for each
/// sub-band, its table's rows by their link. They are read once (read()), in one pass over each
/// table, all of them in one read transaction on each database they come from: the report shows
/// the register as it stood at that moment, each row with the rows of its lists. No transaction
/// stays open once they are read, so another session saves while the report is laid out (a
/// preview lays its pages out while the user reads them), and waits for the read at most.
class LayoutRows
{
public:
    /// Cursors on the recordsets of `data`; DataError ReportError::MissingField for a field
    /// that the report shows and a recordset lacks.
    LayoutRows(const ReportDefinition &definition, const ReportData &data);

    /// Reads the rows, unless they were read already.
    void read();

    TableCursor &cursor(const QString &table) { return m_cursors.at(table); }
    const TableCursor &cursor(const QString &table) const { return m_cursors.at(table); }

    /// The rows of `sub`'s table by its link (once read).
    const LinkIndex &links(const SubBand &sub) const { return m_links.at(&sub); }

private:
    const ReportDefinition &d;
    std::map<QString, TableCursor> m_cursors;
    std::map<const SubBand *, LinkIndex> m_links;
    bool m_read = false;
};
