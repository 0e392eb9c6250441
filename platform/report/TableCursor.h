#pragma once

#include "platform/data/Recordset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>

// Internal to the report engine: the layout's reading of a table's rows.

/// The rows of one table's recordset, reached by position.
class TableCursor
{
public:
    TableCursor() = default;
    TableCursor(std::shared_ptr<Recordset> rs, const QString &table, const QStringList &fields,
                const QString &fileName);

    int count() const { return m_count; }

    void moveTo(int position);

    int position() const { return m_rs ? m_rs->position() : -1; }

    QVariant value(const QString &field) const;

    /// False when another session deleted the current row after the recordset was opened, as
    /// the recordset reads it now.
    bool rowPresent() const { return !m_rs || !m_rs->isDeleted(); }

    /// Keeps the values of the current row's fields as they are read now: value() gives them
    /// until the pins are dropped, whatever the recordset reads later.
    void pin();

    /// Drops the rows pinned since the last call to keepPinned(): they are to be read again.
    void dropPinned() { m_pinned.clear(); }
    /// Keeps the rows pinned so far until the next call, and lets the rows kept before go.
    void keepPinned() { m_kept = std::exchange(m_pinned, {}); }

    /// Hands `take` the value of `field` in every row, in no set order (Recordset::readFields).
    void readField(const QString &field,
                   const std::function<void(int row, const QVariant &value)> &take) const;

    /// Puts the recordset back on the row it was on.
    void restore();

private:
    const QVariantList *pinnedRow() const;

    std::shared_ptr<Recordset> m_rs;
    QHash<QString, int> m_index;
    /// The columns of the fields shown, and the place of each column among them.
    QList<int> m_columns;
    QHash<int, int> m_slots;
    /// The rows pinned (pin()) by their positions, and those kept from before (keepPinned()).
    QHash<int, QVariantList> m_pinned;
    QHash<int, QVariantList> m_kept;
    int m_count = 0;
    int m_saved = -1;
};
