#pragma once

#include <QString>
#include <memory>

class Program;
class QWidget;
class Recordset;
class RecordsetGrid;

// Every window opens the others, and creates documents, manuals and users, through these
// procedures. They hand the window what it needs (its caller, the recordset to browse, the
// record's identifier) before showing it. Only the program's top knows every window, so they
// are defined there (app/program/Openers.cpp; DatabaseCommand in DatabaseCommands.cpp) and
// the windows that call them need not include each other. No procedure catches errors: an error of
// a window or of the data server reaches the calling window's own handling (its CommandScope).
//
// A caller passed for pick mode is a window that implements the pick callbacks it accepts
// (PickCallbacks.h); with an empty caption the list opens for browsing.

/// The document list; `caption` non-empty puts it into pick mode for `caller`.
void ShowMasterList(Program &program, QWidget *caller, const QString &caption);
/// The manual list; `caption` non-empty puts it into pick mode for `caller`.
void ShowManualList(Program &program, QWidget *caller, const QString &caption);
/// The user list; `caption` non-empty puts it into pick mode for `caller`. Opening it again
/// keeps the rows it shows.
void ShowUserList(Program &program, QWidget *caller, const QString &caption);
/// The main window, set up for the open database.
void ShowPersonal(Program &program);

/// A new document window on `DocumentID`, browsing `rs` (positioned on the document when it
/// holds it); `parenthwnd` names the list window that opened it (0: none).
void ShowDocument(Program &program, const QString &DocumentID, std::shared_ptr<Recordset> rs,
                  qintptr parenthwnd);
/// Closes every document window that the list window `parenthwnd` opened (see ShowDocument):
/// they browse the list's rows, which the list is about to replace or has changed.
void UnloadDocumentWindows(Program &program, qintptr parenthwnd);
/// A new revision window on the revision `RevisionID` (a whole number as text), for the
/// document window `DocForm` (a window that implements DocumentForm; the revision window tells
/// it when to reload).
void ShowRevision(Program &program, QWidget *DocForm, const QString &RevisionID);
/// Runs the new-revision wizard for the document `DocumentID`; the RevisionID of the revision
/// it made, 0 when it was cancelled.
qint32 ShowNewRevisionWizard(Program &program, const QString &DocumentID);
/// A new manual window on `ManualID`, browsing `rs`.
void ShowManual(Program &program, const QString &ManualID, std::shared_ptr<Recordset> rs);
/// Closes every manual window: they browse the manual list's rows, which the list is about to
/// replace.
void UnloadManualWindows(Program &program);
/// The user window on `UserID`, browsing `rs`.
void ShowUserMaintenance(Program &program, const QString &UserID, std::shared_ptr<Recordset> rs);

/// Creates a document (through its wizard when the user's option says so, else directly,
/// owned by the logged-in user) added to `rs`, and opens it. Nothing happens when the wizard
/// is cancelled.
void NewDocument(Program &program, std::shared_ptr<Recordset> rs);
/// Creates a manual (through its wizard when the user's option says so) and opens it.
void NewManual(Program &program, std::shared_ptr<Recordset> rs);
/// Creates a user (through its wizard when the user's option says so) in `rs` and opens it.
/// Nothing happens when the wizard is cancelled; without the right to create users the wizard
/// is refused (LoginProfile::AccessDenied) before it shows.
void NewUser(Program &program, std::shared_ptr<Recordset> rs);

/// Asks `question` (Yes/No, No the default button), with `details` below it when given
/// (Message::details), when the user's option to verify deletions is on; true for Yes, and
/// true without asking when the option is off.
bool ConfirmDelete(Program &program, const QString &question, const QString &details = {});
/// Whether `value` may be added to the keyword list `listName`: never without the right to
/// add keywords; always when the user's option to add them automatically is on; otherwise
/// as the user answers, when the option to ask is on.
bool AskAddToList(Program &program, const QString &value, const QString &listName);

/// The modal dialogs, each made for its showing and gone afterwards.
void ShowAbout(Program &program);
/// The user preferences dialog (frmUserOptions.cpp).
void ShowUserOptions(Program &program);
/// The database settings window, only for a super user or administrator of the open database
/// (anyone else is told so): every other window but the main window is unloaded first, the
/// window is shown modally and unloaded when it closes.
void ShowAdministrator(Program &program);
/// The workgroup window; refused (LoginProfile::AccessDenied) unless the logged-in user is a
/// super user or administrator.
void ShowWorkGroupMaintenance(Program &program);
/// The dialog that changes the logged-in user's own password; refused
/// (LoginProfile::AccessDenied) without the right to change it.
void ShowChangePassword(Program &program);
/// The report wizard, shown until it ends; one at a time (asked again, the one open comes to
/// the front).
void ShowReportWizard(Program &program);
/// The database settings window as ShowAdministrator shows it, but over the windows that are
/// open (ShowAdministrator closes them first).
void ShowDatabaseSettings(Program &program);
/// The document query writer, modeless and in front, on the stored query `QueryID` (0: the
/// query it shows); Apply and OK hand the query to the document list (its QueryTarget).
void ShowDocumentQuery(Program &program, qint32 QueryID);
/// The manual query writer, modeless and in front, on the stored query `QueryID`; for 0 it
/// shows the query it shows or has chosen, whose identifier `QueryID` receives. Apply and OK
/// hand the query to the manual list (its QueryTarget).
void ShowManualQuery(Program &program, qint32 &QueryID);
/// The user query writer, modeless and in front, for `opener` (a UserQueryTarget, which Apply
/// hands the query to). A writer already loaded only takes the new opener; a new one shows the
/// query `QueryID` when it is 1 or more.
void ShowUserQuery(Program &program, QWidget *opener, qint32 QueryID);
/// The printer set-up dialog; the printer and page chosen there are kept for the program's
/// later printing (ReportWindows::pageSetup).
void PrinterSetup(Program &program);

/// The commands of DatabaseCommand.
namespace DatabaseCommands {
constexpr qint16 Open = 1;
constexpr qint16 New = 2;
constexpr qint16 Close = 3;
constexpr qint16 Repair = 4;
constexpr qint16 Compact = 5;
} // namespace DatabaseCommands

/// Runs database command `command` (DatabaseCommands): Open opens `path` (OpenDatabaseFile;
/// an empty path asks for a file), New creates a database (CreateNewDatabase) and opens it,
/// Close closes the open database, Repair and Compact ask for a file and work on it. The
/// result is that of Repair and Compact (true when the work was done); false for the others.
bool DatabaseCommand(Program &program, qint16 command, QString &path);
