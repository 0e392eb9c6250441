#include "platform/data/RowPage.h"

#include <sqlite3.h>

void RowPage::appendRow(sqlite3_stmt *statement)
{
    for (int c = 0; c < m_columnCount; ++c) {
        Cell cell;
        cell.size = 0;
        cell.integer = 0;
        switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER:
            cell.kind = RawValue::Integer;
            cell.integer = sqlite3_column_int64(statement, c);
            break;
        case SQLITE_FLOAT:
            cell.kind = RawValue::Real;
            cell.real = sqlite3_column_double(statement, c);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const bool text = sqlite3_column_type(statement, c) == SQLITE_TEXT;
            cell.kind = text ? RawValue::Text : RawValue::Blob;
            const char *data =
                text ? reinterpret_cast<const char *>(sqlite3_column_text(statement, c))
                     : static_cast<const char *>(sqlite3_column_blob(statement, c));
            cell.size = quint32(sqlite3_column_bytes(statement, c));
            cell.offset = m_bytes.size();
            m_bytes.insert(m_bytes.end(), data, data + cell.size);
            break;
        }
        default:
            cell.kind = RawValue::Null;
            break;
        }
        m_cells.push_back(cell);
    }
    m_deleted.push_back(false);
}

void RowPage::appendDeletedRow()
{
    Cell cell;
    cell.kind = RawValue::Null;
    cell.size = 0;
    cell.integer = 0;
    m_cells.insert(m_cells.end(), size_t(m_columnCount), cell);
    m_deleted.push_back(true);
}

RawValue RowPage::value(int row, int column) const
{
    const Cell &cell = m_cells[size_t(row) * size_t(m_columnCount) + size_t(column)];
    RawValue v;
    v.kind = cell.kind;
    switch (cell.kind) {
    case RawValue::Integer:
        v.integer = cell.integer;
        break;
    case RawValue::Real:
        v.real = cell.real;
        break;
    case RawValue::Text:
    case RawValue::Blob:
        v.data = m_bytes.data() + cell.offset;
        v.size = int(cell.size);
        break;
    case RawValue::Null:
        break;
    }
    return v;
}

void RowPage::reserve(int rows)
{
    m_cells.reserve(size_t(rows) * size_t(m_columnCount));
    m_deleted.reserve(size_t(rows));
}
