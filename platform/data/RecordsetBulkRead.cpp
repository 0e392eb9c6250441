/*
 * Reads chosen columns of every row in bulk and hands each row to a callback with its position.
 * readStored does the reading. Snapshot rows come from the page read at open. Keyset rows are read
 * either by one scan of the whole table, matched to keys by rowid, or page by page with a rowid IN
 * list. readFields turns each raw value into a QVariant of the field's type; memory rows are read
 * directly. readPackedFields appends the raw values to one byte array per row, which unpackFields
 * and unpackField decode in the same order. copyFields builds an in-memory recordset from
 * readFields.
 */
#include "platform/data/RecordsetPrivate.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/FieldValue.h"
#include "platform/data/Statement.h"
#include "platform/data/Transaction.h"

#include <algorithm>
#include <sqlite3.h>

using namespace RecordsetInternal;

// The callback gets a position and a pointer to one raw value per entry of indexes, in that order.
// The same buffer is overwritten for each row, so take must copy what it keeps. Rows found deleted
// are skipped, so take is never called for their positions.
void Recordset::Private::readStored(const QList<int> &indexes,
                                    const std::function<void(int, const RawValue *)> &take)
{
    const int columnCount = int(indexes.size());
    std::vector<RawValue> values(static_cast<size_t>(columnCount));
    // Snapshot rows are already in memory and hold every field by its index, so no statement runs
    // and rows come in position order.
    if (kind == Kind::Snapshot) {
        for (int position = 0; position < int(keys.size()); ++position) {
            if (snapshot->isDeleted(position))
                continue;
            for (int c = 0; c < columnCount; ++c)
                values[size_t(c)] = snapshot->value(position, indexes[c]);
            take(position, values.data());
        }
        return;
    }
    // Each column is named through the selection's qualifier by its origin name in columns, so
    // only columns taken straight from the table can be read here.
    QStringList columnNames;
    for (const int index : indexes)
        columnNames << selection.qualifier + u'.' + quoted(columns.at(index));
    // One read transaction spans every page, so all rows come from the same state of the file.
    const ReadTransaction reading(*connection);
    // The values go out a page of rows at a time, copied out of the engine compactly.
    const auto handOut = [&](const RowPage &rows, const auto &positionOf) {
        // positionOf maps a row of the page to its recordset position; the two read paths below
        // pass different mappings.
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (rows.isDeleted(row))
                continue; // deleted by another session since open
            for (int c = 0; c < columnCount; ++c)
                values[size_t(c)] = rows.value(row, c);
            take(positionOf(row), values.data());
        }
    };
    // Most rows of a table: one pass over the table, or over an index that holds the fields,
    // costs less than seeking each row. The rows come in the engine's order and find their
    // position by their rowid.
    if (!keys.empty() &&
        2 * qint64(keys.size()) > connection
                                      ->scalar(QStringLiteral("SELECT max(%1.rowid) FROM %2")
                                                   .arg(selection.qualifier, selection.fromItem))
                                      .toLongLong()) {
        // Sorted pairs let a scanned rowid be found by lower_bound. The probe pair (rowid, -1)
        // sorts before any real entry for that rowid, because positions are never negative.
        std::vector<std::pair<qint64, int>> byRowid; // the keys with their positions
        byRowid.reserve(keys.size());
        for (size_t position = 0; position < keys.size(); ++position)
            byRowid.emplace_back(keys[position], int(position));
        std::sort(byRowid.begin(), byRowid.end());
        // The rowid is selected after the wanted columns, so it is column number columnCount in
        // each result row.
        const CachedStatement scan(
            connection->statements(),
            QStringLiteral("SELECT %1, %2.rowid FROM %3")
                .arg(columnNames.join(QLatin1String(", ")), selection.qualifier, selection.fromItem)
                .toUtf8());
        sqlite3_stmt *h = scan->handle();
        // Matched rows collect into a page of at most pageSize rows; positions[row] holds the
        // recordset position of each row in it.
        auto rows = std::make_unique<RowPage>(columnCount, 0);
        std::vector<int> positions;
        const auto positionOf = [&positions](int row) { return positions[size_t(row)]; };
        // A pass over the table comes in rowid order: the next key is mostly the one after the
        // last found.
        auto next = byRowid.begin();
        while (scan->step()) {
            const qint64 rowid = sqlite3_column_int64(h, columnCount);
            // The key after the last match is tried first, with a binary search as the fallback.
            // Example: keys with rowids 3, 5 and 8. After 3 matches, next points at 5. A scanned
            // rowid 4 fails that check, lower_bound lands on 5, which is not 4, so the row is
            // skipped and next stays at 5.
            auto key = next;
            if (key == byRowid.end() || key->first != rowid)
                key = std::lower_bound(byRowid.begin(), byRowid.end(),
                                       std::pair<qint64, int>(rowid, -1));
            if (key == byRowid.end() || key->first != rowid)
                continue; // not in the list
            next = key + 1;
            rows->appendRow(h);
            positions.push_back(key->second);
            if (positions.size() == size_t(pageSize)) {
                handOut(*rows, positionOf);
                rows = std::make_unique<RowPage>(columnCount, 0);
                positions.clear();
            }
        }
        // The statement is reset before the last, possibly partial or empty, page is handed out.
        scan->reset();
        handOut(*rows, positionOf);
        return;
    }
    // The reader has pageSize placeholders; for a shorter last page, readRows binds Null to the
    // spare ones.
    const CachedStatement reader(
        connection->statements(),
        QStringLiteral("SELECT %1, %2.rowid FROM %3 WHERE %2.rowid IN (%4)")
            .arg(columnNames.join(QLatin1String(", ")), selection.qualifier, selection.fromItem,
                 QStringLiteral("?,").repeated(pageSize - 1) + u'?')
            .toUtf8());
    for (int first = 0; first < int(keys.size()); first += pageSize) {
        // Example with pageSize 256 and 600 keys: pages start at 0, 256 and 512 and hold 256, 256
        // and 88 rows. Row r of a page is key first + r, which gives its position.
        const int rowCount = std::min(pageSize, int(keys.size()) - first);
        handOut(*readRows(*reader, columnCount, first, rowCount),
                [first](int row) { return first + row; });
    }
}

// Types are looked up once. field() throws ItemNotFound for any index out of range before any row
// is read. The values list is reused, so take must copy it to keep it.
void Recordset::readFields(const QList<int> &indexes,
                           const std::function<void(int, const QVariantList &)> &take) const
{
    d->requireOpen();
    QList<int> types;
    for (const int index : indexes)
        types << d->fields.at(d->field(index)).type;
    QVariantList values(indexes.size());
    // Memory rows have no deleted state, so every position from 0 to the key count gets a call.
    if (d->kind == Private::Kind::Memory) {
        for (int position = 0; position < int(d->keys.size()); ++position) {
            for (qsizetype i = 0; i < indexes.size(); ++i)
                values[i] = d->rows[size_t(position)].at(indexes[i]);
            take(position, values);
        }
        return;
    }
    d->readStored(indexes, [&](int position, const RawValue *stored) {
        for (qsizetype i = 0; i < indexes.size(); ++i)
            values[i] = FieldValue::read(stored[i], types[i]);
        take(position, values);
    });
}

// Every index is checked first, so a bad index throws before the memory case is refused. The
// packed view passed to take is cleared and refilled for the next row, so it is valid only during
// the call.
void Recordset::readPackedFields(
    const QList<int> &indexes,
    const std::function<void(int position, QByteArrayView packed)> &take) const
{
    d->requireOpen();
    for (const int index : indexes)
        d->field(index);
    if (d->kind == Private::Kind::Memory)
        throw DataError(EngineError::InvalidArgument, source,
                        QStringLiteral("A recordset in memory has no stored rows to read."));
    QByteArray packed;
    d->readStored(indexes, [&](int position, const RawValue *stored) {
        packed.clear();
        for (qsizetype i = 0; i < indexes.size(); ++i)
            PackedValues::append(packed, stored[i]);
        take(position, packed);
    });
}

// Each PackedValues::take advances at past one value, so indexes must list the same fields in the
// same order as when the bytes were packed.
QVariantList Recordset::unpackFields(const QList<int> &indexes, QByteArrayView packed) const
{
    QVariantList values;
    values.reserve(indexes.size());
    const char *at = packed.data();
    for (const int index : indexes)
        values << FieldValue::read(PackedValues::take(at), d->fields.at(index).type);
    return values;
}

// Reaching value number at means decoding every value before it, so the cost grows with at.
QVariant Recordset::unpackField(const QList<int> &indexes, QByteArrayView packed, int at) const
{
    const char *next = packed.data();
    for (int i = 0; i < at; ++i)
        PackedValues::take(next);
    return FieldValue::read(PackedValues::take(next), d->fields.at(indexes[at]).type);
}

// rows has one slot per key. Positions that readFields skips as deleted keep an empty list and are
// left out. The copy gets fresh keys from nextKey, so its positions run without gaps.
std::shared_ptr<Recordset> Recordset::copyFields(const QList<int> &indexes) const
{
    QList<FieldInfo> fields;
    for (const int index : indexes)
        fields << fieldInfo(index);
    const std::shared_ptr<Recordset> copy = inMemory(fields);
    std::vector<QVariantList> rows(d->keys.size());
    readFields(indexes, [&rows](int position, const QVariantList &values) {
        rows[size_t(position)] = values;
    });
    Private &kept = *copy->d;
    for (QVariantList &row : rows) {
        if (row.isEmpty())
            continue; // deleted by another session
        kept.rows.push_back(std::move(row));
        kept.keys.push_back(kept.nextKey++);
    }
    return copy;
}
