#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <vector>

struct sqlite3_stmt;

/// One stored value as the engine holds it; text and blobs point into a buffer.
struct RawValue
{
    enum Kind : quint8 { Null, Integer, Real, Text, Blob };
    Kind kind = Null;
    qint64 integer = 0;
    double real = 0;
    const char *data = nullptr;
    int size = 0;
};

/// A fixed number of rows of a recordset, copied out of the engine in compact
/// form (used inside the data layer only): one 16-byte cell per field, and the
/// bytes of all texts and blobs in one buffer, so reading a page allocates
/// nothing per value. Rows may be filled in any order; a row never filled is
/// one that is no longer in the database.
class RowPage
{
public:
    RowPage(int columnCount, int rowCount);

    int rowCount() const { return int(m_storedRow.size()); }
    /// Fills a row from the current row of a stepped statement (its first columnCount columns).
    void setRow(int row, sqlite3_stmt *statement);
    /// Adds a row at the end and fills it.
    void appendRow(sqlite3_stmt *statement);
    bool isDeleted(int row) const { return m_storedRow[size_t(row)] < 0; }
    RawValue value(int row, int column) const;

private:
    struct Cell
    {
        RawValue::Kind kind;
        quint32 size;
        union {
            qint64 integer;
            double real;
            quint64 offset;
        };
    };

    int m_columnCount;
    std::vector<Cell> m_cells;
    std::vector<char> m_bytes;
    std::vector<int> m_storedRow; // where each row's cells start, in rows; -1 when not filled
};

/// Stored values packed one after another into bytes (Recordset::readPackedFields): each its
/// kind, then its number, or the size and the bytes of its text or blob.
namespace PackedValues {
void append(QByteArray &packed, const RawValue &value);
/// The value that starts at `at`, which then points past it; a text or blob points into the
/// packed bytes.
RawValue take(const char *&at);
} // namespace PackedValues
