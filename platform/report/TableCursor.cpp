#include "platform/report/TableCursor.h"

#include "platform/report/ReportError.h"

TableCursor::TableCursor(std::shared_ptr<Recordset> rs, const QString &table,
                         const QStringList &fields, const QString &fileName)
    : m_rs(std::move(rs))
{
    if (!m_rs)
        return;
    m_saved = m_rs->position();
    for (const QString &field : fields) {
        const int index = m_rs->indexOf(field);
        if (index < 0)
            throw ReportError::error(
                ReportError::MissingField,
                QStringLiteral("%1: the data for the table \"%2\" has no field \"%3\"")
                    .arg(fileName, table, field));
        m_index.insert(field, index);
        if (!m_slots.contains(index)) {
            m_slots.insert(index, int(m_columns.size()));
            m_columns << index;
        }
    }
    m_count = m_rs->RecordCount();
    if (m_count > 0)
        moveTo(0);
}

void TableCursor::moveTo(int position)
{
    const int current = m_rs->position();
    if (current < 0) {
        m_rs->MoveFirst();
        m_rs->Move(position);
    } else if (position != current) {
        m_rs->Move(position - current);
    }
}

QVariant TableCursor::value(const QString &field) const
{
    if (!m_rs || m_rs->position() < 0)
        return {};
    const int index = m_index.value(field);
    if (const QVariantList *pinned = pinnedRow())
        return pinned->at(m_slots.value(index));
    return m_rs->value(index);
}

void TableCursor::pin()
{
    if (!m_rs || m_rs->position() < 0)
        return;
    QVariantList values;
    values.reserve(m_slots.size());
    for (const int index : std::as_const(m_columns))
        values << m_rs->value(index);
    m_pinned.insert(m_rs->position(), std::move(values));
}

void TableCursor::readField(const QString &field,
                            const std::function<void(int row, const QVariant &value)> &take) const
{
    if (m_rs)
        m_rs->readFields({m_index.value(field)}, [&take](int row, const QVariantList &values) {
            take(row, values.first());
        });
}

void TableCursor::restore()
{
    if (m_rs && m_saved >= 0 && m_saved < m_rs->RecordCount())
        moveTo(m_saved);
}

const QVariantList *TableCursor::pinnedRow() const
{
    const int position = m_rs->position();
    for (const QHash<int, QVariantList> *rows : {&m_pinned, &m_kept}) {
        if (const auto it = rows->constFind(position); it != rows->cend())
            return &*it;
    }
    return nullptr;
}
