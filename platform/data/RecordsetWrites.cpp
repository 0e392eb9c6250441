/*
 * Writes a recordset's pending edit or new row back. A recordset in memory checks text sizes and
 * changes its rows directly. For a table, storeEdit takes the fields whose values differ from
 * those read, rereads them in one transaction so it does not write over another session's change,
 * then updates them by rowid. storeNewRow inserts only the fields that were set and appends the
 * new rowid to keys. After a table write the page of the current position is forgotten, so the row
 * is read anew.
 */
#include "platform/data/RecordsetPrivate.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/FieldValue.h"
#include "platform/data/Statement.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"

#include <algorithm>
#include <limits>

using namespace RecordsetInternal;

namespace {
[[noreturn]] void changedByOthers()
{
    throw DataError(EngineError::WriteConflict, source,
                    QStringLiteral("Another user changed this record since it was read: the "
                                   "change was not saved."));
}
} // namespace

std::vector<int> Recordset::Private::editedFields() const
{
    std::vector<int> result;
    for (int i = 0; i < fields.size(); ++i) {
        // A set field counts only if its value differs from the one read, so setting 5 over a read
        // 5 writes nothing; with read empty every set field counts.
        if (changed[size_t(i)] && (read.isEmpty() || !sameValue(edit.at(i), read.at(i))))
            result.push_back(i);
    }
    return result;
}

void Recordset::Private::requireUnchangedByOthers(const std::vector<int> &edited)
{
    QStringList names;
    for (const int i : edited)
        names << quoted(columns.at(i));
    // Result column k is field edited[k].
    const CachedStatement check(connection->statements(),
                                QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                    .arg(names.join(QLatin1String(", ")), quoted(table))
                                    .toUtf8());
    check->bindInt64(1, keys[size_t(pos)]);
    // An empty read means the row was gone when the edit began, so RecordDeleted is thrown even if
    // a row with that rowid is found.
    if (!check->step() || read.isEmpty()) {
        throw DataError(EngineError::RecordDeleted, source,
                        QStringLiteral("Record is deleted: another session deleted the row "
                                       "being edited."));
    }
    RowPage stored(int(edited.size()), 1);
    stored.setRow(0, check->handle());
    check->reset();
    for (size_t k = 0; k < edited.size(); ++k) {
        const int i = edited[k];
        const QVariant now = FieldValue::read(stored.value(0, int(k)), fields.at(i).type);
        // Another session storing the very value of the edit undoes nothing of its own.
        if (!sameValue(now, read.at(i)) && !sameValue(now, edit.at(i)))
            changedByOthers();
    }
}

int Recordset::Private::reserveCounter()
{
    Transaction transaction(*connection);
    const QVariant seq = connection->scalar(
        QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});
    const QVariant top =
        connection->scalar(QStringLiteral("SELECT max(rowid) FROM ") + quoted(table));
    // Seq 10 and a highest rowid of 12 give 13; no sequence row and an empty table give 1.
    const qint64 next =
        std::max(isEmpty(seq) ? 0 : seq.toLongLong(), isNull(top) ? 0 : top.toLongLong()) + 1;
    // The value is returned as int, so values past the 32-bit signed range are refused.
    if (next > std::numeric_limits<qint32>::max())
        throw DataError(EngineError::Overflow, source, QStringLiteral("Overflow of the counter."));
    connection->execute(
        isEmpty(seq) ? QStringLiteral("INSERT INTO sqlite_sequence (seq, name) VALUES (?, ?)")
                     : QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"),
        {next, table});
    transaction.commit();
    return int(next);
}

std::pair<QStringList, QVariantList>
Recordset::Private::changes(const std::vector<int> &written) const
{
    std::pair<QStringList, QVariantList> result;
    for (const int i : written) {
        result.first << quoted(columns.at(i));
        result.second << edit.at(i);
    }
    return result;
}

std::vector<int> Recordset::Private::changedFields() const
{
    std::vector<int> result;
    for (int i = 0; i < fields.size(); ++i) {
        if (changed[size_t(i)])
            result.push_back(i);
    }
    return result;
}

void Recordset::Private::storeEdit()
{
    if (kind == Kind::Memory) {
        checkTextSizes();
        for (int i = 0; i < fields.size(); ++i) {
            if (changed[size_t(i)])
                rows[size_t(pos)][i] = edit.at(i);
        }
        return;
    }
    const std::vector<int> edited = editedFields();
    // Nothing differs from what was read: no transaction is opened and nothing is written.
    if (edited.empty())
        return; // every value set is the one read
    // The check and the write are one transaction, so no other session writes in between.
    Transaction transaction(*connection);
    try {
        requireUnchangedByOthers(edited);
    } catch (const DataError &) {
        // The row's cached page is dropped so the recordset shows the row as another session left
        // it; the error is then rethrown.
        forgetPages(pos / pageSize); // the row reads as it now stands
        throw;
    }
    auto [names, values] = changes(edited);
    values << keys[size_t(pos)];
    // For columns a and b this gives "SET a = ?, b = ? WHERE rowid = ?", with the rowid appended
    // last filling the last placeholder.
    connection->execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                            .arg(quoted(table), names.join(QLatin1String(" = ?, "))),
                        values);
    transaction.commit();
    forgetPages(pos / pageSize);
}

void Recordset::Private::storeNewRow()
{
    if (kind == Kind::Memory) {
        checkTextSizes();
        rows.push_back(edit);
        keys.push_back(nextKey++);
        return;
    }
    // Fields never set are left out. With none, the row takes DEFAULT VALUES; three names give "?"
    // then ", ?" twice.
    const auto [names, values] = changes(changedFields());
    connection->execute(names.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                                  .arg(quoted(table), names.join(QLatin1String(", ")),
                                       QString(QStringLiteral(", ?")).repeated(names.size() - 1)),
                        values);
    // The new row's key is the rowid the engine just assigned.
    keys.push_back(connection->lastInsertId());
    forgetPages(pos / pageSize);
}

void Recordset::Private::checkTextSizes() const
{
    for (int i = 0; i < fields.size(); ++i) {
        const FieldInfo &f = fields.at(i);
        // Only set Text fields with a positive size are checked, in UTF-16 units: a size of 10
        // refuses 11 characters.
        if (changed[size_t(i)] && f.type == FieldType::Text && f.size > 0 &&
            edit.at(i).toString().size() > f.size) {
            throw DataError(EngineError::FieldTooSmall, source,
                            QStringLiteral("The text for the field '%1' is too long: it "
                                           "holds at most %2 characters.")
                                .arg(f.name)
                                .arg(f.size));
        }
    }
}
