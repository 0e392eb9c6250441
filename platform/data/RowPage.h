#pragma once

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

/// Rows of a recordset copied out of the engine in compact form (used inside
/// the data layer only): one 16-byte cell per field, and the bytes of all texts
/// and blobs in one buffer, so reading a page allocates nothing per value.
class RowPage
{
public:
    explicit RowPage(int columnCount) : m_columnCount(columnCount) {}

    int rowCount() const { return int(m_deleted.size()); }
    /// Appends the current row of a stepped statement (its first columnCount columns).
    void appendRow(sqlite3_stmt *statement);
    /// Appends a row that is no longer in the database.
    void appendDeletedRow();
    bool isDeleted(int row) const { return m_deleted[size_t(row)]; }
    RawValue value(int row, int column) const;
    void reserve(int rows);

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
    std::vector<bool> m_deleted;
};
