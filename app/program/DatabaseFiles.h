#pragma once

#include <QString>
#include <QStringList>

class Program;

// The program's work on whole database files: a new database, the
// conversion of a version-1 file, the update of an older version-2 file, compaction and
// repair. Vantry (vuvIVUDataBase) does the file work; these say what the user is asked and
// told. The long work runs through RunFileWork.

/// Creates a new database file with its first user and returns its path; empty when nothing
/// was created. The user chooses the file and, in the login window, the first user's login
/// name (stored as "DefaultLogin") and password. Cancel or the close box at any question
/// creates nothing and moves nothing. A file at the chosen path is replaced only when the user
/// agrees and no program has it open (told as Compact tells it, when it is chosen and again
/// when it would be replaced): it goes to the trash only once the new file is complete. Where
/// the trash cannot take it, the user is told why and chooses: keep it beside the new file under
/// its backup name (vuvIVUDataBase::GetBackupFileName), delete it for good, or create nothing
/// and leave it as it is. The program's report files are copied beside the new file, whose reports
/// are recorded at the first login.
QString CreateNewDatabase(Program &program);

/// Converts the version-1 file `path` into a current database when the user agrees, with the
/// name and password given in the login window for the converting user, whose name is then
/// stored as "DefaultLogin". The old file is kept under the backup name the notice gives. False
/// when declined, cancelled or failed (the failure is shown); the file is then as it was.
bool ConvertToVersion2(Program &program, QString &path);

/// Rebuilds `path`, a database of an older layout, in the current layout when the user
/// agrees. False when declined (with a notice that the file needs converting) or failed (the
/// failure is shown, the original file is kept as it was).
bool UpdateDatabaseFile(Program &program, QString &path);

/// Compacts a database file the user chooses. The file this program has open is closed first
/// and opened again afterwards (with a login), unless its share did not answer or the program
/// ends; a file another session holds is refused. True when the file was compacted, which is
/// told ("Compaction Completed") before the login; a failure is shown.
///
/// The work's window shows how far it got and has Cancel; a request to end the program (a
/// logout) stops it too, and a call that waits for a share shows the wait window with Stop
/// Waiting (RunFileWork). A step stopped, failed or given up leaves the database as it was (or,
/// given up while its new file was being put in place, either way) and is told so in one
/// sentence, the engine's own words in the message's details; one a logout stopped is told at
/// the next login of a super user (StoppedStep). So it is for every maintenance step below.
bool CompactDatabase(Program &program);

/// Repairs a database file the user chooses, as CompactDatabase compacts one. A sound file is
/// left as it is. True when the file was checked and, if damaged, repaired; the user is then
/// told "Repair Completed" with how many documents, revisions, manuals and users the repaired
/// file holds, each table that lost rows (by what it holds, its name and the rows lost), the
/// users left without a workgroup with what to do for them (usersWithoutWorkgroupText), and
/// where the damaged original was kept; or that the file has no damage. Lost rows, and a
/// repaired file left with no user, which nobody can log in to, are told with a warning; long
/// lists are named in full in the message's details. The result is told before the file is
/// opened again.
///
/// A compaction or repair keeps what it tells in the file it makes (MaintenanceNote), which is
/// deleted once it was told; a program ended by a logout before it told it leaves it for the
/// next login of a super user (TellMaintenanceNotes).
bool RepairDatabase(Program &program);

/// Tells a super user who just logged in what each compaction or repair of the database
/// left to tell when the program ended before it could (MaintenanceNote): the whole report of
/// a repair, as RepairDatabase tells it, with when it ran; then each maintenance step that the
/// program's end stopped before it was done (StoppedStep: a logout, or a program killed). Each
/// note told is deleted, unless the program is ending on a request, when nobody saw it. True
/// when a repair was told.
bool TellMaintenanceNotes(Program &program);

/// Checks the database at `path` before its login when this account opens it at that place for
/// the first time (CheckedPlaces: a folder copied, moved or put back), with the engine's quick
/// check (vuvIVUDataBase::QuickCheck), as long file work whose bar moves with the pages read. A
/// sound file is remembered at its place and not checked there again. Damage is told with what
/// the check found, and a repair offered: Yes repairs the file (told as RepairDatabase tells it)
/// and the opening goes on with the repaired file, No opens it as it is (it is checked again at
/// its next opening), Cancel opens nothing. On a share that may show a copy behind the server's
/// file, damage is told as that (WorkstationLock::shownStale) and no repair is offered. A check
/// stopped (its Cancel, Escape, its close box, a request to end the program) or failed asks
/// whether to open the file without it; it is then checked at its next opening. A share that
/// cannot be reached, and a file another program holds, are told and nothing opens. True when
/// the opening goes on.
bool CheckNewPlace(Program &program, const QString &path);

/// What users are told of the users of a database whose workgroup it lacks.
struct UsersWithoutWorkgroup
{
    /// The users (the first few by name), what that means for them and what a super user
    /// does about it; empty for no users.
    QString text;
    /// Every one of them by name when the text names only some (Message::details).
    QString details;
};

/// Tells the users `names`, whose workgroup the database lacks (a repair may have lost it).
UsersWithoutWorkgroup usersWithoutWorkgroupText(const QStringList &names);
