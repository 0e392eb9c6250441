#pragma once

#include "app/common/Openers.h"

#include <QString>

class Program;

// Opening, creating, closing, repairing and compacting database files: every database command
// of the program passes through DatabaseCommand (declared with the openers, which every window
// may call; defined in DatabaseCommands.cpp).

/// Opens the database file `path` for a user who logs in. An empty path is replaced by the
/// file chosen in the open dialog (nothing happens on Cancel). A version-1 file is converted
/// and an older version-2 file updated when the user agrees; a file of neither kind is refused
/// ("That file is not recognized as a Tessivo Database").
///
/// The login window returns until a login succeeds or is cancelled; a cancelled opening
/// leaves the open database, its windows and cDatabasePath as they were. After a login the
/// old database is closed, the new session becomes the program's, its path is stored
/// ("MRUFile", and the user's name as "DefaultLogin"), the other windows are unloaded, the
/// report files of a database just created or converted are recorded, and the main window is
/// set up. A report list that never held a definition (the program ended between the creation
/// or conversion and that first login) is filled at the login of a super user or
/// administrator, the program's report files copied beside the database first where they are
/// missing. A super user is then told what a compaction or repair could not tell before the
/// program ended (TellMaintenanceNotes). A step after the login that fails is shown; the steps
/// after it still run.
void OpenDatabaseFile(Program &program, QString &path);

/// Closes the open database: unloads the other windows, closes the session and sets the main
/// window up without a database. cDatabasePath keeps the closed file. A database that cannot be
/// reached any more (UnreachableDatabase: its share dropped) is closed all the same: its
/// windows are unloaded without storing or asking anything (DropOtherForms), and that is told
/// once, unless it was told already (Program::lossTold).
void CloseDatabase(Program &program);

/// What the version tests make of a file.
enum class DatabaseKind { Version2, Version1, None };

/// Which kind of database the file at `path` is. A test that fails for another reason than a
/// missing table shows its error, and the file counts as none; a file of neither kind is
/// refused with "That file is not recognized as a Tessivo Database". One message at most.
DatabaseKind RecognizeDatabase(Program &program, const QString &path);

/// True when `path` is a version-2 database (of any layout). False, without a message, when
/// there is no file at the path; `errorNumber` receives the error of the test (0 when it ran
/// clean).
bool IsVersion2Database(Program &program, const QString &path, qint32 &errorNumber);

/// True when `path` is a version-1 database. False, without a message, when there is no file
/// at the path or it has no version-1 table (`errorNumber` 3078); any other failure of the
/// test is shown and its number left in `errorNumber`.
bool IsVersion1Database(Program &program, const QString &path, qint32 &errorNumber);

/// The connection string of the database file `path`.
QString ConnectionStringOf(const QString &path);

/// The demonstration database: "Demo/Tessivo Demo.tdb" in the program's folder.
QString DemoDatabasePath(const Program &program);

/// The user's own copy of the demonstration database `demoPath`, for a user who may not write
/// in its folder (an install by root), where its lock file would go: "Demo/" in
/// `userDataFolder` with the file's name. The first call copies the file there, with the report
/// logo (ReportLogoIn) when one lies beside it; later calls keep the copy as the user left it.
/// Throws FileError when the copy cannot be made; no part-made database is left.
QString UserDemoDatabase(const QString &demoPath, const QString &userDataFolder);

/// True when `path` names the demonstration database by its file name, "Tessivo Demo.tdb" in
/// any letter case.
bool IsDemoDatabase(const QString &path);
