#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <memory>

class Recordset;

/// A table model over a Recordset, for QTableView.
///
/// The rows are the recordset's rows: rowCount() is its RecordCount, known at open, and each
/// shown cell is read through Recordset::valueAt, so only the pages of rows a view shows are
/// read and the recordset's current row never moves for a read. The columns are the
/// recordset's fields in order, captioned with the field names, until columns are removed or
/// captioned otherwise.
///
/// Cells show a value as text (see fieldText); a row another session deleted shows
/// "#Deleted". A cell that cannot be read because another session is saving, or because the
/// program waits for the share that holds the database (a repaint then reads no rows), shows
/// nothing for the moment: a second later the model tells its views that every row changed, so that
/// they read what they show again, and so on until the save is over. Where the recordset is
/// updatable (and the model not set read-only), cells are editable: an edit moves the recordset to
/// the row, sets the field from the text (the empty text as Null) and stores the row; a refused
/// edit is cancelled and reported through dataError. No exception leaves a model call.
///
/// The model follows the recordset's signals (rows changed, added, removed) and reports its
/// current row through currentRowChanged.
class RecordsetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RecordsetTableModel(QObject *parent = nullptr);

    /// Shows `recordset` (null for none), one column per field.
    void setRecordset(std::shared_ptr<Recordset> recordset);
    const std::shared_ptr<Recordset> &recordset() const { return m_recordset; }

    /// The column that shows `field` (letter case ignored), -1 when none does.
    int column(const QString &field) const;
    /// The field a column shows.
    QString field(int column) const;
    /// Takes the column of `field` out of the model (the recordset keeps the field).
    void removeField(const QString &field);

    /// No cell is editable, whatever the recordset allows.
    void setReadOnly(bool readOnly);

    /// Makes `row` the recordset's current row; false (reported through dataError) when the
    /// recordset refuses, for instance because a pending edit cannot be stored.
    bool moveTo(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    /// Sets a column's caption.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

signals:
    /// The recordset's current row is now `row` (-1 when it stands on no row).
    void currentRowChanged(int row);
    /// The recordset refused an edit or a move; `description` says why.
    void dataError(const QString &description);

private:
    void rowInserted(int position);
    void rowRemoved(int position);
    void rowChanged(int position);
    void currentChanged();
    void readAgain();

    std::shared_ptr<Recordset> m_recordset;
    /// The field index each column shows, and its caption.
    QList<int> m_fields;
    QStringList m_captions;
    /// The row count the views know: the recordset's, kept in step with its signals, so that
    /// a view never sees the count change outside an insert or remove.
    int m_rows = 0;
    bool m_readOnly = false;
    /// Runs readAgain once a read met another session's save.
    mutable QTimer m_readAgain;
};
