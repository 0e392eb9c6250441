/*
 * Maps field names and indexes to fields and reads field values. A bad index or unknown name
 * throws ItemNotFound, except in indexOf, which returns -1. currentValue gives the pending edit's
 * value where one exists and the stored value otherwise. Field holds a recordset and an index and
 * forwards every call to the recordset, so each check runs when the call is made.
 */
#include "platform/data/RecordsetPrivate.h"

#include "platform/data/DataError.h"

using namespace RecordsetInternal;

void Recordset::Private::setFields(QList<FieldInfo> list)
{
    fields = std::move(list);
    for (int i = 0; i < fields.size(); ++i) {
        if (!fieldIndex.contains(fields.at(i).name))
            fieldIndex.insert(fields.at(i).name, i); // the first of equal names wins
    }
}

int Recordset::Private::field(int index) const
{
    if (index < 0 || index >= fields.size()) {
        throw DataError(EngineError::ItemNotFound, source,
                        QStringLiteral("Item %1 cannot be found in the collection.").arg(index));
    }
    return index;
}

// An exact name is found in the hash; otherwise the first field whose name matches ignoring case
// is found by a linear scan. -1 means no match.
int Recordset::Private::field(const QString &name) const
{
    if (const auto it = fieldIndex.constFind(name); it != fieldIndex.cend())
        return it.value();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Recordset::Private::requireField(const QString &name) const
{
    const int index = field(name);
    if (index < 0) {
        throw DataError(EngineError::ItemNotFound, source,
                        QStringLiteral("Item '%1' cannot be found in the collection.").arg(name));
    }
    return index;
}

QVariant Recordset::Private::currentValue(int index)
{
    // While adding, every field comes from edit, and unset ones are Null. While editing, only
    // changed fields come from edit; the rest are read as stored.
    if (mode == EditMode::Add || (mode == EditMode::Edit && changed[size_t(index)]))
        return edit.at(index);
    requireStoredRow();
    return existingValue(pos, index);
}

Field Recordset::Fields(const QString &name)
{
    d->requireOpen();
    return Field(this, d->requireField(name));
}

Field Recordset::Fields(int index)
{
    d->requireOpen();
    return Field(this, d->field(index));
}

int Recordset::FieldCount() const
{
    return int(d->fields.size());
}

const FieldInfo &Recordset::fieldInfo(int index) const
{
    return d->fields.at(d->field(index));
}

int Recordset::indexOf(const QString &name) const
{
    return d->field(name);
}

QVariant Recordset::value(const QString &name) const
{
    d->requireOpen();
    return d->currentValue(d->requireField(name));
}

QVariant Recordset::value(int index) const
{
    d->requireOpen();
    return d->currentValue(d->field(index));
}

QVariant Recordset::valueAt(int position, int index) const
{
    d->requireOpen();
    d->field(index);
    // A pending edit is visible only at the current position; any other position reads the stored
    // row and throws if that row was deleted.
    if (position == d->pos && !d->currentDeleted && d->mode != Private::EditMode::None)
        return d->currentValue(index);
    if (position < 0 || position >= int(d->keys.size()))
        noCurrentRow(QStringLiteral("there is no row at position %1").arg(position));
    return d->existingValue(position, index);
}

QVariant Recordset::valueAt(int position, const QString &name) const
{
    d->requireOpen();
    return valueAt(position, d->requireField(name));
}

QVariant Field::Value() const
{
    return m_recordset->value(m_index);
}

void Field::setValue(const QVariant &value) const
{
    m_recordset->setValue(m_index, value);
}

QString Field::Name() const
{
    return m_recordset->fieldInfo(m_index).name;
}

int Field::Type() const
{
    return m_recordset->fieldInfo(m_index).type;
}

int Field::DefinedSize() const
{
    return m_recordset->fieldInfo(m_index).size;
}

int Field::Attributes() const
{
    return m_recordset->fieldInfo(m_index).attributes;
}
