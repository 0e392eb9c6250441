#pragma once

#include <QMainWindow>

class Program;
class QFrame;
class QLabel;
class StatusPanels;

/// The program's main window. For now it is the frame alone: its title and its status bar
/// (panel 1 the state, panel 2 the logged-in user, panel 3 for the open-actions picture),
/// and, while no database is open, a panel that says so.
class frmPersonal : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmPersonal(Program &program);

    /// The main window, loaded on first use.
    static frmPersonal &instance(Program &program);
    /// The main window when it is loaded, else null.
    static frmPersonal *loaded(const Program &program);

    /// Brings the window into the state that matches the program's session, an open database
    /// ("Ready", the user's name) or none ("Ready - No Database Loaded"), and shows it.
    void Setup();

    StatusPanels *statusPanels() const { return StatusBar; }

protected:
    /// Stores the window's placement, hides it and ends the program when no window is left.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();

    Program &m_program;
    QFrame *PanelNoDb = nullptr;
    QLabel *Label1 = nullptr;
    StatusPanels *StatusBar = nullptr;
};
