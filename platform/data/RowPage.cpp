/*
 * Copies rows out of SQLite statements into a RowPage and reads them back, and packs single values
 * into bytes and back. Filling a row appends its cells to m_cells and its text and blob bytes to
 * m_bytes. m_storedRow records where each row's cells start, so rows can be filled in any order. A
 * RawValue from value() points into m_bytes and may not outlast further filling or the page
 * itself.
 */
#include "platform/data/RowPage.h"

#include <cstring>
#include <sqlite3.h>

RowPage::RowPage(int columnCount, int rowCount)
    : m_columnCount(columnCount), m_storedRow(size_t(rowCount), -1)
{
    m_cells.reserve(size_t(rowCount) * size_t(columnCount));
}

void RowPage::appendRow(sqlite3_stmt *statement)
{
    m_storedRow.push_back(-1);
    setRow(rowCount() - 1, statement);
}

void RowPage::setRow(int row, sqlite3_stmt *statement)
{
    // Starts are counted in rows: with 3 columns and 6 cells stored, the row starts at 2. Filling
    // a row again appends new cells.
    m_storedRow[size_t(row)] = int(m_cells.size() / size_t(m_columnCount));
    for (int c = 0; c < m_columnCount; ++c) {
        Cell cell;
        // Zeroed so a Null cell is fully set; offset shares the union with integer.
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
        case SQLITE_TEXT: {
            cell.kind = RawValue::Text;
            const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
            // Taken after sqlite3_column_text, so it is the size of the UTF-8 text in bytes,
            // without a closing zero.
            cell.size = quint32(sqlite3_column_bytes(statement, c));
            cell.offset = m_bytes.size();
            m_bytes.insert(m_bytes.end(), data, data + cell.size);
            break;
        }
        case SQLITE_BLOB: {
            cell.kind = RawValue::Blob;
            const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, c));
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
}

RawValue RowPage::value(int row, int column) const
{
    // The cell index is the row's start times the column count plus the column.
    const Cell &cell =
        m_cells[size_t(m_storedRow[size_t(row)]) * size_t(m_columnCount) + size_t(column)];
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

namespace {

// Bytes are written in the machine's own order; get reads them with memcpy, so `at` need not be
// aligned.
template <typename T> void put(QByteArray &packed, T value)
{
    packed.append(reinterpret_cast<const char *>(&value), sizeof value);
}

template <typename T> T get(const char *&at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

} // namespace

void PackedValues::append(QByteArray &packed, const RawValue &value)
{
    // One kind byte comes first, then eight bytes of number, or a four-byte size and the bytes:
    // the text "ab" takes 7 bytes.
    packed.append(char(value.kind));
    switch (value.kind) {
    case RawValue::Integer:
        put(packed, value.integer);
        break;
    case RawValue::Real:
        put(packed, value.real);
        break;
    case RawValue::Text:
    case RawValue::Blob:
        put(packed, qint32(value.size));
        packed.append(value.data, value.size);
        break;
    case RawValue::Null:
        break;
    }
}

RawValue PackedValues::take(const char *&at)
{
    RawValue value;
    // Reads in append's order. Text and blob data are not copied, so the packed bytes must outlive
    // the value.
    value.kind = RawValue::Kind(*at++);
    switch (value.kind) {
    case RawValue::Integer:
        value.integer = get<qint64>(at);
        break;
    case RawValue::Real:
        value.real = get<double>(at);
        break;
    case RawValue::Text:
    case RawValue::Blob:
        value.size = get<qint32>(at);
        value.data = at;
        at += value.size;
        break;
    case RawValue::Null:
        break;
    }
    return value;
}
