#pragma once

#include <QDialog>

class Program;
class QLabel;
class QPushButton;

/// The warning shown before the users of this database are taken from another database
/// ("Warning - About to Change System"): what such a switch does, and whether to go on.
class frmWarnAgainst : public QDialog
{
    Q_OBJECT
public:
    explicit frmWarnAgainst(Program &program, QWidget *parent = nullptr);

    /// Shows the warning modally; true when the user chose Continue, false after Cancel or the
    /// close box. The dialog is hidden afterwards and may be asked again.
    bool Go();

    /// Set when the last Go ended with Cancel or the close box.
    bool bCancel = false;

private:
    void buildControls();

    Program &m_program;
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *cmdContinue = nullptr;
    QPushButton *cmdCancel = nullptr;
};
