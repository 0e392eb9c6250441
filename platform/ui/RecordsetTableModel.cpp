/*
 * Implements the table model over a Recordset. setRecordset resets the columns to the recordset's
 * fields and connects its signals, which then drive row inserts, removals, changes and
 * currentRowChanged. Cells are read by row through valueAt; edits go through moveTo, then setValue
 * and Update. Recordset errors become dataError or an empty cell, and a locked read starts a
 * one-second timer that makes the views read every cell again.
 */
#include "platform/ui/RecordsetTableModel.h"

#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"

#include <optional>

namespace {

/// Runs `work`; an error it throws comes back as its description.
template <typename Work> std::optional<QString> failureOf(Work work)
{
    try {
        work();
        return std::nullopt;
    } catch (const DataError &error) {
        return error.description();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

} // namespace

RecordsetTableModel::RecordsetTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_readAgain.setSingleShot(true);
    m_readAgain.setInterval(1000);
    connect(&m_readAgain, &QTimer::timeout, this, &RecordsetTableModel::readAgain);
}

void RecordsetTableModel::setRecordset(std::shared_ptr<Recordset> recordset)
{
    // The old recordset is disconnected before it is replaced, so that its row signals can no
    // longer change m_rows for the new one.
    beginResetModel();
    if (m_recordset)
        disconnect(m_recordset.get(), nullptr, this, nullptr);
    m_recordset = std::move(recordset);
    m_fields.clear();
    m_captions.clear();
    m_rows = 0;
    std::optional<QString> failure;
    if (m_recordset) {
        // A failing RecordCount leaves m_rows at 0: the columns show with no rows. The error is
        // emitted after endResetModel, so views already see the reset model.
        failure = failureOf([this] { m_rows = m_recordset->RecordCount(); });
        for (int i = 0; i < m_recordset->FieldCount(); ++i) {
            m_fields << i;
            m_captions << m_recordset->fieldInfo(i).name;
        }
        Recordset *rs = m_recordset.get();
        connect(rs, &Recordset::rowInserted, this, &RecordsetTableModel::rowInserted);
        connect(rs, &Recordset::rowRemoved, this, &RecordsetTableModel::rowRemoved);
        connect(rs, &Recordset::rowChanged, this, &RecordsetTableModel::rowChanged);
        connect(rs, &Recordset::currentChanged, this, &RecordsetTableModel::currentChanged);
    }
    endResetModel();
    if (failure)
        emit dataError(*failure);
}

int RecordsetTableModel::column(const QString &field) const
{
    for (int c = 0; c < m_fields.size(); ++c) {
        // Matches the field's own name, not the caption, so setHeaderData never changes which
        // column a name finds; the first match wins.
        if (this->field(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QString RecordsetTableModel::field(int column) const
{
    // Needs a recordset and a column in 0..columnCount()-1.
    return m_recordset->fieldInfo(m_fields.at(column)).name;
}

void RecordsetTableModel::removeField(const QString &field)
{
    const int c = column(field);
    if (c < 0)
        return;
    // Removes the single column c from every view before the two lists drop it.
    beginRemoveColumns({}, c, c);
    m_fields.removeAt(c);
    m_captions.removeAt(c);
    endRemoveColumns();
}

void RecordsetTableModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

bool RecordsetTableModel::moveTo(int row)
{
    if (!m_recordset)
        return false;
    const std::optional<QString> failure = failureOf([this, row] {
        Recordset &rs = *m_recordset;
        // The position uses the same numbering as the grid's rows, -1 when the recordset stands on
        // no row.
        const int at = rs.position();
        if (at == row)
            return;
        // From no row the move is counted from the first row, e.g. row 5 is MoveFirst then
        // Move(5); otherwise it is relative, e.g. from 3 to 7 is Move(4).
        if (at < 0) {
            rs.MoveFirst();
            rs.Move(row);
        } else {
            rs.Move(row - at);
        }
    });
    if (failure)
        emit dataError(*failure);
    return !failure;
}

int RecordsetTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int RecordsetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant RecordsetTableModel::data(const QModelIndex &index, int role) const
{
    // With no recordset rowCount is 0, so no index is valid and valueAt is never reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    try {
        return fieldText(m_recordset->valueAt(index.row(), m_fields.at(index.column())));
    } catch (const DataError &error) {
        // Only the display role gets the "#Deleted" text; an editor gets an empty value.
        if (error.number() == EngineError::RecordDeleted && role == Qt::DisplayRole)
            return QStringLiteral("#Deleted");
        // The timer starts only when idle, so all the locked cells of one paint share one
        // read-again a second later instead of pushing it back each time.
        if (error.number() == EngineError::Locked && !m_readAgain.isActive())
            m_readAgain.start();
    } catch (const std::exception &) {
        // A recordset closed under the view: its cells show nothing.
    }
    return {};
}

bool RecordsetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A move the recordset refuses has already been reported by moveTo.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !moveTo(index.row()))
        return false;
    Recordset &rs = *m_recordset;
    const QString text = value.toString();
    const std::optional<QString> failure = failureOf([&] {
        rs.setValue(m_fields.at(index.column()), textOrNull(text));
        rs.Update();
    });
    if (!failure)
        return true;
    // A refused Update can leave the row in edit; cancelling it keeps that pending edit from
    // refusing later moves.
    if (rs.isEditing())
        rs.CancelUpdate();
    emit dataError(*failure);
    return false;
}

Qt::ItemFlags RecordsetTableModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // A counter field is never editable.
    if (!m_readOnly && m_recordset->isUpdatable() &&
        !m_recordset->fieldInfo(m_fields.at(index.column())).isCounter())
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant RecordsetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_captions.size())
        return m_captions.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool RecordsetTableModel::setHeaderData(int section, Qt::Orientation orientation,
                                        const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) ||
        section < 0 || section >= m_captions.size())
        return false;
    m_captions[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void RecordsetTableModel::rowInserted(int position)
{
    // position equal to m_rows is allowed: a row added after the last one.
    if (position < 0 || position > m_rows)
        return;
    beginInsertRows({}, position, position);
    ++m_rows;
    endInsertRows();
}

void RecordsetTableModel::rowRemoved(int position)
{
    if (position < 0 || position >= m_rows)
        return;
    beginRemoveRows({}, position, position);
    --m_rows;
    endRemoveRows();
}

void RecordsetTableModel::rowChanged(int position)
{
    // One dataChanged covers every column of the row.
    if (position >= 0 && position < m_rows && !m_fields.isEmpty())
        emit dataChanged(index(position, 0), index(position, int(m_fields.size()) - 1));
}

void RecordsetTableModel::currentChanged()
{
    // Reports -1 when the recordset stands on no row.
    emit currentRowChanged(m_recordset->position());
}

void RecordsetTableModel::readAgain()
{
    // Covers every cell, so each view reads again what it shows, including the cells that met the
    // lock.
    if (m_rows > 0 && !m_fields.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_fields.size()) - 1));
}
