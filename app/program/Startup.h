#pragma once

class Program;

// The program's start (Main) and the choice of a database on the welcome screen. Its end and
// the unloading of windows are in ProgramEnd.h.

/// The program's start: removes the copies that the checks of programs that are gone left in
/// the temporary folder (CheckCopy::clearLeftBehind), shows the splash window, then, unless the
/// setting "ShowWelcome" of section "Settings" is exactly "Off", the empty main window and the
/// welcome screen; opens the database chosen there (without the screen: the last database,
/// "MRUFile") and leaves the main window up. The program then runs in the event loop.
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
