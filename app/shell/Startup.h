#pragma once

class Program;
class QWidget;

// The program's life: its start (Main), the choice of a database on the welcome screen, and
// its end.

/// The program's start: shows the splash window, then, unless the setting "ShowWelcome" of
/// section "Settings" is exactly "Off", the empty main window and the welcome screen; opens
/// the database chosen there (without the screen: the last database, "MRUFile") and leaves
/// the main window up. The program then runs in the event loop.
///
/// The demonstration database is "Demo/Tessivo Demo.tdb" in the program's folder; choosing
/// it stores "Pat Sample" as "DefaultLogin" and shows help topic 200. Where the user may not
/// write in that folder (an install by root), the tour, and a last database that is the
/// demonstration database, open the user's own copy of it instead (UserDemoDatabase, in the
/// user's data folder). The path chosen (demo, browsed or last) becomes cDatabasePath before
/// it is opened.
void Main(Program &program);

/// The welcome screen again, from the main window: the choice is acted on as at the start,
/// but cDatabasePath is left alone, closing the screen opens nothing, and an empty "MRUFile"
/// means the demonstration database.
void ChooseDatabase(Program &program);

/// Ends the program: stores cDatabasePath as "MRUFile", unloads every window, closes the
/// session and leaves the event loop. A second call while it runs (a window it unloads calls
/// CheckExit) does nothing.
void ExitProgram(Program &program);

/// Ends the program (ExitProgram) when none of its loaded windows is visible; a minimised
/// window counts as visible. Windows call it when they have hidden themselves on closing.
void CheckExit(Program &program);

/// Unloads every loaded window but the main window ("frmPersonal") and the database settings
/// window ("frmAdministrator").
void UnloadOtherForms(Program &program);

/// Unloads `window` as the program does: closes it (its close handler runs and may refuse)
/// and, when it closed, deletes it once control is back in the event loop. True when it was
/// unloaded.
bool UnloadForm(Program &program, QWidget *window);
