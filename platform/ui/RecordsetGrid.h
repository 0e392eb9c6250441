#pragma once

#include <QTableView>
#include <memory>

class Recordset;
class RecordsetTableModel;

/// A grid over a Recordset: a QTableView on a RecordsetTableModel that follows the
/// recordset's current row and makes the row the user moves to the recordset's current row.
/// The current row is drawn highlighted; when the recordset moves by other means than the grid,
/// the cells selected in other rows are no longer selected (whole columns stay). Columns are found,
/// hidden and removed by field name; they can be moved and resized by the user, and all rows share
/// one height.
///
/// After each recordset is shown (and a layout applied to it by its list), when the grid is
/// first shown, and when a row is added or changed, a column whose texts are cut grows into
/// the empty space beside the last column, in display order, as far as that space goes; no
/// column narrows.
/// Tab leaves the grid for the window's next control, as in any other control. A click on a
/// heading selects its column, also where only one cell at a time may be selected. From the
/// keyboard, Ctrl+Space selects the current cell's column (as a click on its heading does) and
/// Ctrl+Shift+Space adds it to the columns already selected; either is told to a screen reader
/// (Announce), which reads only the current cell. Enter on a cell that cannot be
/// edited answers as a double click on it does (doubleClicked).
/// The cells of one paint wait for another session's save together and briefly; those that
/// could not be read are read again a moment later (RecordsetTableModel), and the rows read
/// before stay as they were shown.
class RecordsetGrid : public QTableView
{
    Q_OBJECT
public:
    explicit RecordsetGrid(QWidget *parent = nullptr);

    /// Shows `recordset` (null for none) with one visible column per field.
    void setRecordset(std::shared_ptr<Recordset> recordset);
    const std::shared_ptr<Recordset> &recordset() const;
    RecordsetTableModel *recordsetModel() const { return m_model; }

    /// The column of `field` (letter case ignored), -1 when none shows it.
    int column(const QString &field) const;
    using QTableView::hideColumn;
    /// Hides the column of `field`; nothing when none shows it.
    void hideColumn(const QString &field);
    /// Takes the column of `field` out of the grid; nothing when none shows it.
    void removeColumn(const QString &field);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followRecordset(int row);
    void keepWholeColumnsSelected();
    void updateRow(int row);
    void widenCutColumnsLater();
    void widenCutColumns();
    void selectCurrentColumn(bool adding);
    void selectWholeColumn(int column, bool adding);

    RecordsetTableModel *m_model;
    bool m_following = false;
    /// The grid is moving the recordset to the row the user chose.
    bool m_moving = false;
    bool m_widenPending = false;
};
