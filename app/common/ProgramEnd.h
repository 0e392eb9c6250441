#pragma once

class Program;
class QWidget;

// The unloading of windows and the program's end, which every window may cause: the last
// window hidden ends the program.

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
