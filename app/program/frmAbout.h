#pragma once

#include <QDialog>

class Program;
class QLabel;
class QPushButton;

/// The about box: the program's title, version and legal notice, the logged-in user and the
/// current database file, and a button for the system information.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(Program &program, QWidget *parent = nullptr);

private:
    void buildControls();

    Program &m_program;
    QLabel *Picture4 = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *lblCurrentUser = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblDatabaseName = nullptr;
    QLabel *lblCopyright = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;
};
