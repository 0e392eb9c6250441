#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <memory>

class Program;
class QComboBox;
class QLineEdit;
class QPushButton;
class Recordset;
class RecordsetGrid;

/// The find dialog of the list windows ("Find ..."): the user types a text, picks a column and
/// a kind of match, and steps to the previous or next row of the list's recordset that
/// matches; the grid over the recordset follows its current row. The text is always a value:
/// its quotes and pattern characters are found as they are. The dialog stays open between
/// searches until it is cancelled. Shown by ShowFind.
class frmFind : public QDialog
{
    Q_OBJECT
public:
    explicit frmFind(Program &program, QWidget *parent = nullptr);

    /// Offers the column `caption`, which shows the field `fieldName`, and chooses it when
    /// `selected`. A column without a field name or without a caption is not offered.
    void loadSearchField(const QString &fieldName, const QString &caption, bool selected);

    /// The recordset to search (ClientRecordset), held until the dialog goes.
    void setClientRecordset(std::shared_ptr<Recordset> recordset);

protected:
    /// Each time the dialog is shown: the first column when none is chosen, the match "if it
    /// contains the text", and the search text selected with the focus.
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    /// The search buttons: `index` 0 searches backward, 1 forward.
    void cmdFind_Click(int index);
    void txtSearchFor_Change();

    Program &m_program;
    std::shared_ptr<Recordset> m_client;
    QLineEdit *txtSearchFor = nullptr;
    QComboBox *comboColumns = nullptr;
    /// The field names of the columns of comboColumns, in the same order.
    QStringList listFieldNames;
    QComboBox *comboMatch = nullptr;
    QList<QPushButton *> cmdFind;
    QPushButton *cmdCancel = nullptr;
};

/// Shows the find dialog over `grid`, which shows `recordset`: every column of the grid, in
/// column order, is offered by its field name and caption, the grid's current column chosen.
/// Returns when the user closes the dialog.
void ShowFind(Program &program, std::shared_ptr<Recordset> recordset, RecordsetGrid &grid);
