#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QTemporaryFile>
#include <vector>

// Internal to the report engine: where a run keeps the rows it read.

/// The rows of one table of a run, kept in a temporary file and given back by their position:
/// the layout reads a table once, in one pass, and then reaches its rows in the report's order,
/// which is seldom the order they were read in (a document's revisions lie all over a list of
/// revisions by date). Memory holds eight bytes a row, not the rows: the revisions of a large
/// register run to hundreds of megabytes.
///
/// A row is kept as the bytes it is given (Recordset::readPackedFields). A position never added
/// holds no row (one another session deleted).
///
/// A file that cannot be made, written or read back throws ReportError::WriteFailed.
class RowSpool
{
public:
    /// A spool for rows at positions 0 to `rowCount` - 1.
    explicit RowSpool(int rowCount);

    /// Adds the row at `position` (each position once); it is readable once finish() was called.
    void add(int position, QByteArrayView row);
    /// Writes out the rows still held back.
    void finish();

    bool contains(int position) const { return m_offsets[size_t(position)] >= 0; }
    /// The row at `position` as it was added, valid until the next call; empty when there is
    /// none.
    QByteArrayView row(int position) const;

private:
    void flush();
    [[noreturn]] void fail(const QString &reason) const;

    mutable QTemporaryFile m_file;
    /// Where each row starts in the file; -1 for a row never added.
    std::vector<qint64> m_offsets;
    /// Rows added and not written yet, and where they start in the file.
    QByteArray m_pending;
    qint64 m_pendingStart = 0;
    mutable QByteArray m_read;
};
