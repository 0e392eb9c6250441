#include "platform/report/TableCursor.h"

#include "platform/report/ReportError.h"

TableCursor::TableCursor(std::shared_ptr<Recordset> rs, const QString &table,
                         const QStringList &fields, const QString &fileName)
    : m_rs(std::move(rs))
{
    if (!m_rs)
        return;
    for (const QString &field : fields) {
        const int index = m_rs->indexOf(field);
        if (index < 0)
            throw ReportError::error(
                ReportError::MissingField,
                QStringLiteral("%1: the data for the table \"%2\" has no field \"%3\"")
                    .arg(fileName, table, field));
        m_index.insert(field, index);
        const qsizetype slot = m_columns.indexOf(index);
        m_slots.insert(field, slot >= 0 ? int(slot) : int(m_columns.size()));
        if (slot < 0)
            m_columns << index;
    }
    m_count = m_rs->RecordCount();
}

std::shared_ptr<Connection> TableCursor::connection() const
{
    return m_rs ? m_rs->connection() : nullptr;
}

void TableCursor::read(const QStringList &noted,
                       const std::function<void(int row, const QVariantList &values)> &note)
{
    if (!m_rs)
        return;
    QVariantList notedValues(noted.size());
    if (inMemory()) {
        for (int row = 0; row < m_count; ++row) {
            for (qsizetype i = 0; i < noted.size(); ++i)
                notedValues[i] = m_rs->valueAt(row, m_index.value(noted[i]));
            note(row, notedValues);
        }
    } else {
        QList<int> places;
        for (const QString &field : noted)
            places << m_slots.value(field);
        m_spool = std::make_unique<RowSpool>(m_count);
        // The values of a row are made when the layout reaches it, not as it is read: the read
        // holds off other programs' saves, and most of its time would go to making them.
        m_rs->readPackedFields(m_columns, [&](int row, QByteArrayView packed) {
            m_spool->add(row, packed);
            for (qsizetype i = 0; i < places.size(); ++i)
                notedValues[i] = m_rs->unpackField(m_columns, packed, places[i]);
            note(row, notedValues);
        });
        m_spool->finish();
    }
    // A table that is neither the detail's nor a list's shows its first row (a report header
    // with the name of the user whose copies it lists).
    m_position = -1;
    if (m_count > 0)
        moveTo(0);
}

void TableCursor::moveTo(int position)
{
    if (position == m_position)
        return;
    m_position = position;
    if (!m_spool)
        return;
    const QByteArrayView packed = m_spool->row(position);
    m_row = packed.isEmpty() ? QVariantList() : m_rs->unpackFields(m_columns, packed);
}

QVariant TableCursor::value(const QString &field) const
{
    if (!m_rs || m_position < 0)
        return {};
    if (inMemory())
        return m_rs->valueAt(m_position, m_index.value(field));
    return m_row.value(m_slots.value(field));
}

bool TableCursor::rowPresent() const
{
    return !m_spool || m_spool->contains(m_position);
}
