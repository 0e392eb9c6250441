#pragma once

#include <QString>

class Program;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class QCloseEvent;
class StatusPanels;

// Small procedures every window uses: its placement between runs, progress texts in its
// status bar, whether a window is loaded, and two control helpers.

/// Moves and sizes `window` to the placement stored for its class: the section named after
/// the window ("frmDocument_Settings") with "left", "top", "width" and "height" in twips. A
/// value not stored, or not a whole number, keeps the window's own. Stored values are applied
/// as they are, also when they lie off the present screen; the window is brought within the
/// screen when it is shown (WindowsWithinScreen).
void LoadFormPosition(Program &program, QWidget *window);

/// Stores the placement of `window` for its class, only when it is in its normal state:
/// nothing is written for a minimised, maximised or full-screen window.
void SaveFormPosition(Program &program, QWidget *window);

/// Centres `window` over the loaded window named `over` when it is visible, else on the screen
/// (Utilities::CenterForm).
void CenterOver(const Program &program, QWidget *window, const QString &over);

/// Centres `window` over the main window when it is loaded and visible, else on the screen.
void CenterOverMainWindow(const Program &program, QWidget *window);

/// Sets the text of panel `panel` of `statusBar` and lets the pending events be processed
/// once, so that the text is painted during a long operation. User input waits for the
/// operation to end, so no command starts inside another. A text the panel already shows is
/// left alone and lets no events run, since each run may paint the whole window again.
void SetStatusText(StatusPanels *statusBar, const QString &text, int panel);

/// Shows `window` in front of the others, active, and brought back where the user minimised
/// it: what a command that opens a window does when the window is already loaded.
void ShowInFront(QWidget &window);

/// Gives `window` its help topic: F1 in the window shows the topic `context`, unless a tool
/// of the window already runs on F1 (its Help tool, which shows the same topic).
void SetHelpContext(Program &program, QWidget *window, int context);

/// What a window does when it is loaded: it joins the program's loaded windows, F1 shows its
/// help topic `helpContext` (SetHelpContext), and it is centred on the screen and then moved to the
/// placement stored for it (LoadFormPosition), so a stored place wins.
void LoadForm(Program &program, QWidget *window, int helpContext);

/// True when a loaded window is named exactly `name` (letter case counts).
bool IsFormLoaded(const Program &program, const QString &name);

/// Enables or disables `control` with a matching background: white when enabled, light grey
/// (0xC0C0C0) when disabled. The text of a disabled control stays readable on the grey.
void EnableControl(QWidget *control, bool enabled);

/// Selects the whole text of `control` (a line edit, a text edit, an editable combo box or a
/// spin box) and gives it the focus; any other control only gets the focus.
void SelectAllText(QWidget *control);

/// Shows `text` in a record window's field, setting it (and so raising its change signal and
/// moving its caret) only when it shows another text: a field the user is typing in stays as
/// it is.
void ShowFieldText(QLineEdit *box, const QString &text);
void ShowFieldText(QPlainTextEdit *box, const QString &text);
void ShowFieldText(QComboBox *combo, const QString &text);

/// The end of a record window's close handler, once its record is saved: stores its placement
/// (a failure is told), lets it close, hides it and, when it was shown, lets the program end
/// if no window is left (CheckExit).
void CloseRecordWindow(Program &program, QWidget *window, QCloseEvent *event);

/// The OK and Cancel buttons at the foot of `dialog`: "cmdOK", the default, runs the dialog's
/// accept() and "cmdCancel" its reject().
QDialogButtonBox *OkCancelButtons(QDialog &dialog);
