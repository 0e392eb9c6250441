#pragma once

#include <QDialog>
#include <QList>
#include <memory>

class Program;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class Recordset;

/// The report definition editor ("Report Configuration"): a definition's name, report file,
/// form number and description, the kind of data its report uses, and the windows that offer
/// it. Opened by the settings window's Reports page through ShowReport, modally.
class frmReporting : public QDialog
{
    Q_OBJECT
public:
    explicit frmReporting(Program &program, QWidget *parent = nullptr);

    /// Shows the definition `ReportID` of `rs` (the report definitions, open for update) and
    /// returns when the editor is closed: OK stores it in `rs`, Cancel leaves it.
    void ShowReport(qint32 ReportID, const std::shared_ptr<Recordset> &rs);

    /// Fills the editor with the definition `ReportID` of `rs`, which it keeps positioned on
    /// it, without showing it (ShowReport's first step). Throws DataError when `rs` has no
    /// such definition.
    void prepare(qint32 ReportID, const std::shared_ptr<Recordset> &rs);

    /// OK: stores the definition and closes the editor; an empty or blank name and a report
    /// location that names a folder are refused with a message, and a row the database refuses
    /// is told and not kept.
    void accept() override;

private:
    void buildControls();
    /// The kind of data chosen: its window boxes become usable, every box is cleared.
    void reportTypeChosen();
    /// "...": puts a report file into the database's folder and takes its name.
    void chooseReportFile();
    void store();

    Program &m_program;
    std::shared_ptr<Recordset> m_rs;
    bool m_busy = false;

    QLineEdit *txtReportName = nullptr;
    QTabWidget *SSTab1 = nullptr;
    QLineEdit *txtReportLocation = nullptr;
    QPushButton *Command1 = nullptr;
    QLineEdit *txtReportFormNumber = nullptr;
    QLineEdit *txtReportDescription = nullptr;
    QComboBox *Combo3 = nullptr;
    /// Check1(1) .. Check1(8) at 0 .. 7.
    QList<QCheckBox *> Check1;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command4 = nullptr;
};
