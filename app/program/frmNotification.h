#pragma once

#include <QMainWindow>
#include <memory>

class CommandBar;
class Program;
class QAction;
class Recordset;
class RecordsetGrid;
class StatusPanels;

/// The notices that the action system holds for the logged-in user in the open database, one
/// line each, to be acknowledged one at a time. Acknowledging completes and closes the notice;
/// when none is left the window closes, and so does the main window's notices picture.
///
/// Ctrl+Return acknowledges the notice of the current row; Escape closes the window.
///
/// There is one at a time, opened by ShowNotification. When the action system cannot list or
/// complete the notices, the error is shown and the window is not opened, or not kept.
class frmNotification : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmNotification(Program &program, QWidget *parent = nullptr);

    /// Lists the logged-in user's open notices. Raises the data server's error when the action
    /// system cannot list them.
    void LoadActions();

protected:
    void closeEvent(QCloseEvent *event) override;
    /// Escape closes the window.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void runTool(const QString &band, const QString &tool, QAction *action);
    void Acknowledge();
    /// Shows `actions` in the grid, reduced to the notice text.
    void showActions(std::shared_ptr<Recordset> actions);
    /// The open notices of the logged-in user.
    std::shared_ptr<Recordset> openActions() const;

    Program &m_program;
    CommandBar *barMain = nullptr;
    RecordsetGrid *gridactions = nullptr;
    /// The notices shown.
    std::shared_ptr<Recordset> data1;
    StatusPanels *StatusBar1 = nullptr;
    bool bActionBusy = false;
};

/// Shows the notices window for the logged-in user: the one already open, or a new one. When
/// the notices cannot be listed, the error is shown with the program's title and no window
/// opens.
void ShowNotification(Program &program);
