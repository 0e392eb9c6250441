/*
 * Buffers changes to one row and writes them. AddNew and setValue start an edit, Update stores it,
 * CancelUpdate drops it, and Delete removes the current row. The edit state is mode, edit (one
 * value per field), changed (one flag per field) and read (the row as stored when the edit began).
 * For a keyset, rows added or edited inside a transaction are recorded so that transactionEnded
 * can, after a rollback, refresh edited rows and remove added rows the rollback undid. Signals
 * report each inserted, changed or removed position and each change of the current row.
 */
#include "platform/data/RecordsetPrivate.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/FieldValue.h"
#include "platform/data/Value.h"

#include <algorithm>

using namespace RecordsetInternal;

// Every field starts as Null and unchanged. In Edit mode, read is filled with the stored row. If
// that row was deleted by another session, read is left empty, and takeValuesRead then ignores the
// caller's values.
void Recordset::Private::startEdit(EditMode newMode)
{
    mode = newMode;
    edit = QVariantList(fields.size(), nullValue());
    changed.assign(size_t(fields.size()), false);
    read.clear();
    if (mode != EditMode::Edit)
        return;
    for (int i = 0; i < fields.size(); ++i) {
        const std::optional<QVariant> value = storedValue(pos, i);
        if (!value) {
            read.clear();
            return;
        }
        read << *value;
    }
}

void Recordset::Private::endEdit()
{
    mode = EditMode::None;
    edit.clear();
    changed.clear();
    read.clear();
}

// Replaces entries of read with the caller's values, converted to each field's type. An unknown
// name throws ItemNotFound.
void Recordset::Private::takeValuesRead(const QVariantMap &valuesRead)
{
    if (mode != EditMode::Edit || read.isEmpty())
        return; // a row gone when the edit began stays gone
    for (auto value = valuesRead.cbegin(); value != valuesRead.cend(); ++value) {
        const int i = requireField(value.key());
        read[i] = FieldValue::convert(value.value(), fields.at(i));
    }
}

void Recordset::AddNew()
{
    d->requireOpen();
    d->requireUpdatable();
    // Any edit already open is stored first, so a failed store leaves AddNew before it changes
    // anything.
    Update();
    const int counterValue =
        d->kind == Private::Kind::Keyset && d->counter >= 0 ? d->reserveCounter() : 0;
    d->posBeforeAdd = d->pos;
    d->startEdit(Private::EditMode::Add);
    if (counterValue > 0) {
        d->edit[d->counter] = counterValue;
        d->changed[size_t(d->counter)] = true;
    }
    // The new row sits one past the last stored row, at position keys.size().
    d->pos = int(d->keys.size());
    d->currentDeleted = false;
    emit rowInserted(d->pos);
    emit currentChanged();
}

void Recordset::Update(const QVariantMap &valuesRead)
{
    d->requireOpen();
    d->takeValuesRead(valuesRead);
    Update();
}

void Recordset::Update()
{
    d->requireOpen();
    if (d->mode == Private::EditMode::None)
        return;
    // An added row's key is the last one in keys after storeNewRow, which is why keys.back() is
    // recorded.
    if (d->mode == Private::EditMode::Add) {
        d->storeNewRow();
        if (d->kind == Private::Kind::Keyset && d->connection->inTransaction()) {
            d->addedInTransaction.push_back(d->keys.back());
            d->connection->watchTransaction(this);
        }
    } else {
        try {
            d->storeEdit();
        } catch (const DataError &error) {
            if (error.number() == EngineError::WriteConflict) {
                // Stored later, the edit would be the overwrite just refused.
                d->endEdit();
                emit rowChanged(d->pos);
            }
            // On a write conflict the edit is dropped before rethrowing; after any other error the
            // edit stays open so it can be retried or cancelled.
            throw;
        }
        if (d->kind == Private::Kind::Keyset && d->connection->inTransaction()) {
            std::vector<qint64> &edited = d->editedInTransaction;
            const qint64 key = d->keys[size_t(d->pos)];
            // Each key is recorded once, however often it is edited in the same transaction.
            if (std::find(edited.begin(), edited.end(), key) == edited.end())
                edited.push_back(key);
            d->connection->watchTransaction(this);
        }
    }
    d->endEdit();
    emit rowChanged(d->pos);
}

void Recordset::CancelUpdate()
{
    d->requireOpen();
    if (d->mode == Private::EditMode::None)
        return;
    const bool adding = d->mode == Private::EditMode::Add;
    d->endEdit();
    // The added row existed only at position pos, so it is removed and the position returns to
    // where it was before AddNew.
    if (adding) {
        emit rowRemoved(d->pos);
        d->pos = d->posBeforeAdd;
        emit currentChanged();
    } else {
        emit rowChanged(d->pos);
    }
}

void Recordset::Delete()
{
    d->requireOpen();
    d->requireUpdatable();
    // Deleting a row still being added just cancels the add; nothing is stored.
    if (d->mode == Private::EditMode::Add) {
        CancelUpdate();
        return;
    }
    d->requireStoredRow();
    const size_t at = size_t(d->pos);
    if (d->kind == Private::Kind::Memory) {
        d->rows.erase(d->rows.begin() + qsizetype(at));
    } else {
        d->connection->execute(
            QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(d->table)), {d->keys[at]});
        d->forgetPages();
    }
    d->endEdit();
    // Erasing the key makes pos name the row that followed, and currentDeleted marks that the
    // current row is gone.
    d->keys.erase(d->keys.begin() + qsizetype(at));
    d->currentDeleted = true;
    emit rowRemoved(d->pos);
    emit currentChanged();
}

// The added list is taken out first; keys kept for later are pushed back into it.
void Recordset::transactionEnded(bool committed)
{
    std::vector<qint64> added;
    std::swap(added, d->addedInTransaction);
    if (committed) {
        d->editedInTransaction.clear();
        return;
    }
    if (!d->editedInTransaction.empty()) {
        // Rows read inside the transaction may hold what it undid: they read as they now
        // stand. Inside a transaction that goes on, its rollback may still undo them.
        const std::vector<qint64> edited = d->editedInTransaction;
        // While an outer transaction goes on, the edited list is kept so a later rollback still
        // refreshes those rows.
        if (!d->connection->inTransaction())
            d->editedInTransaction.clear();
        d->forgetPages();
        for (const qint64 key : edited) {
            const auto it = std::find(d->keys.begin(), d->keys.end(), key);
            if (it != d->keys.end())
                emit rowChanged(int(it - d->keys.begin()));
        }
    }
    for (const qint64 key : added) {
        const auto it = std::find(d->keys.begin(), d->keys.end(), key);
        if (it == d->keys.end())
            continue; // deleted through the recordset
        // A key that still exists was added before the savepoint that rolled back, so it stays and
        // stays recorded.
        if (d->connection->exists(
                QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?").arg(quoted(d->table)), {key})) {
            d->addedInTransaction.push_back(key); // added before the savepoint rolled back
            continue;
        }
        const int at = int(it - d->keys.begin());
        d->keys.erase(it);
        d->forgetPages();
        // Example: current position 5. Removing position 3 moves it to 4. Removing position 5
        // marks it deleted and leaves pos naming the row that followed. Only in these two cases
        // does currentChanged fire.
        const bool current = d->pos >= at;
        if (d->pos == at) {
            if (d->mode == Private::EditMode::Edit)
                d->endEdit();
            d->currentDeleted = true;
        } else if (d->pos > at) {
            --d->pos;
        }
        if (d->posBeforeAdd > at)
            --d->posBeforeAdd;
        emit rowRemoved(at);
        if (current)
            emit currentChanged();
    }
}

void Recordset::setValue(const QString &name, const QVariant &value)
{
    d->requireOpen();
    setValue(d->requireField(name), value);
}

void Recordset::setValue(int index, const QVariant &value)
{
    d->requireOpen();
    d->requireUpdatable();
    const FieldInfo &field = d->fields.at(d->field(index));
    if (d->mode == Private::EditMode::None)
        d->requireStoredRow();
    // A counter can be set only while adding a row.
    if (field.isCounter() && d->mode != Private::EditMode::Add) {
        throw DataError(
            EngineError::FieldNotUpdatable, source,
            QStringLiteral("Field '%1' cannot be updated: it is a counter.").arg(field.name));
    }
    // The value is converted before the edit starts, so a failed conversion starts no edit.
    const QVariant converted = FieldValue::convert(value, field);
    if (d->mode == Private::EditMode::None)
        d->startEdit(Private::EditMode::Edit);
    d->edit[index] = converted;
    d->changed[size_t(index)] = true;
}
