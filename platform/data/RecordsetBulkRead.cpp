#include "platform/data/RecordsetPrivate.h"

#include "platform/data/Connection.h"
#include "platform/data/FieldValue.h"
#include "platform/data/Statement.h"
#include "platform/data/Transaction.h"

#include <algorithm>
#include <sqlite3.h>

using namespace RecordsetInternal;

void Recordset::readFields(const QList<int> &indexes,
                           const std::function<void(int, const QVariantList &)> &take) const
{
    d->requireOpen();
    QList<int> types;
    for (const int index : indexes)
        types << d->fields.at(d->field(index)).type;
    if (d->kind != Private::Kind::Keyset) {
        QVariantList values(indexes.size());
        for (int position = 0; position < int(d->keys.size()); ++position) {
            bool stored = true;
            for (qsizetype i = 0; i < indexes.size() && stored; ++i) {
                const std::optional<QVariant> value = d->storedValue(position, indexes[i]);
                stored = value.has_value();
                if (stored)
                    values[i] = *value;
            }
            if (stored)
                take(position, values);
        }
        return;
    }
    const SelectParts &parts = d->selection;
    QStringList columns;
    for (const int index : indexes)
        columns << parts.qualifier + u'.' + quoted(d->columns.at(index));
    const int columnCount = int(columns.size());
    const std::vector<qint64> &keys = d->keys;
    const ReadTransaction reading(*d->connection);
    // The values go out a page of rows at a time, copied out of the engine compactly.
    const auto handOut = [&](const RowPage &rows, const auto &positionOf) {
        QVariantList values(columnCount);
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (rows.isDeleted(row))
                continue; // deleted by another session since open
            for (int c = 0; c < columnCount; ++c)
                values[c] = FieldValue::read(rows.value(row, c), types[c]);
            take(positionOf(row), values);
        }
    };
    // Most rows of a table: one pass over the table, or over an index that holds the fields,
    // costs less than seeking each row. The rows come in the engine's order and find their
    // position by their rowid.
    if (!keys.empty() &&
        2 * qint64(keys.size()) > d->connection
                                      ->scalar(QStringLiteral("SELECT max(%1.rowid) FROM %2")
                                                   .arg(parts.qualifier, parts.fromItem))
                                      .toLongLong()) {
        std::vector<std::pair<qint64, int>> byRowid; // the keys with their positions
        byRowid.reserve(keys.size());
        for (size_t position = 0; position < keys.size(); ++position)
            byRowid.emplace_back(keys[position], int(position));
        std::sort(byRowid.begin(), byRowid.end());
        const CachedStatement scan(
            d->connection->statements(),
            QStringLiteral("SELECT %1, %2.rowid FROM %3")
                .arg(columns.join(QLatin1String(", ")), parts.qualifier, parts.fromItem)
                .toUtf8());
        sqlite3_stmt *h = scan->handle();
        auto rows = std::make_unique<RowPage>(columnCount, 0);
        std::vector<int> positions;
        const auto positionOf = [&positions](int row) { return positions[size_t(row)]; };
        while (scan->step()) {
            const qint64 rowid = sqlite3_column_int64(h, columnCount);
            const auto key =
                std::lower_bound(byRowid.begin(), byRowid.end(), std::pair<qint64, int>(rowid, -1));
            if (key == byRowid.end() || key->first != rowid)
                continue; // not in the list
            rows->appendRow(h);
            positions.push_back(key->second);
            if (positions.size() == size_t(pageSize)) {
                handOut(*rows, positionOf);
                rows = std::make_unique<RowPage>(columnCount, 0);
                positions.clear();
            }
        }
        scan->reset();
        handOut(*rows, positionOf);
        return;
    }
    const CachedStatement reader(
        d->connection->statements(),
        QStringLiteral("SELECT %1, %2.rowid FROM %3 WHERE %2.rowid IN (%4)")
            .arg(columns.join(QLatin1String(", ")), parts.qualifier, parts.fromItem,
                 QStringLiteral("?,").repeated(pageSize - 1) + u'?')
            .toUtf8());
    for (int first = 0; first < int(keys.size()); first += pageSize) {
        const int rowCount = std::min(pageSize, int(keys.size()) - first);
        handOut(*d->readRows(*reader, columnCount, first, rowCount),
                [first](int row) { return first + row; });
    }
}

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
