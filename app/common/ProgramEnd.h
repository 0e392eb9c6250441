#pragma once

#include "platform/data/DataError.h"

#include <exception>
#include <optional>

class Program;
class QWidget;

// The unloading of windows and the program's end, which every window may cause: the last
// window hidden ends the program.

/// Ends the program: stores cDatabasePath as "MRUFile", unloads every window, closes the
/// session and leaves the event loop. A second call while it runs (a window it unloads calls
/// CheckExit) does nothing. While the session's database cannot be reached
/// (UnreachableDatabase) the windows are unloaded without closing them, and that is told once.
void ExitProgram(Program &program);

/// Ends the program when the system asks it to (a logout or a shutdown: EndRequests), as
/// ExitProgram does, the database closed and the marks that keep others off it deleted; but
/// nothing is asked or told, since nobody may be there to answer: the windows are unloaded
/// without closing them. A dialog or menu open then is closed first, file work in progress
/// (RunFileWork) is asked to stop where it can and waited for, so that the program ends from its
/// main event loop; a call that waits for a share is given up after a moment
/// (ShareWait::endWaiting). What the program shows from then on closes unseen
/// (Program::endRequested).
void EndProgramOnRequest(Program &program);

/// Ends the program (ExitProgram) when none of its loaded windows is visible; a minimised
/// window counts as visible. Windows call it when they have hidden themselves on closing.
void CheckExit(Program &program);

/// Unloads every loaded window but the main window ("frmPersonal") and the database settings
/// window ("frmAdministrator").
void UnloadOtherForms(Program &program);

/// Unloads the windows that UnloadOtherForms unloads without closing them: none of their close
/// handlers, which store what the windows hold and ask about what they could not store, runs.
/// For a session whose database cannot be reached, which can store nothing.
void DropOtherForms(Program &program);

/// The refusal of the session's database while it cannot be reached any more: the share that
/// holds it dropped, or the file was moved away (Connection::requireReachable()). None while it
/// can be, or without a session.
std::optional<DataError> UnreachableDatabase(Program &program);

/// What is told once when the session of `unreachable`'s database ends: that error, and that
/// what its windows held unsaved could not be stored.
QString ClosedUnreachable(const DataError &unreachable);

/// The program's loss teller (MessageService::setLossTeller): given `error` (EngineError::
/// Unreachable) while the session's database cannot be reached any more (UnreachableDatabase),
/// it lets go of the database's lock file and marks at once, so that other programs need not
/// wait for anybody to answer (Connection::letGoOfFile), tells once over `parent` the error and
/// that the database was closed with its windows (ClosedUnreachable), and has the session closed
/// with its windows once the step is over (CloseDatabaseGivenUp), without telling it again.
/// Where that was told already it tells nothing. True in both cases; false for any other error,
/// which its caller tells.
bool TellDatabaseLost(Program &program, const std::exception &error, QWidget *parent);

/// Makes TellDatabaseLost the loss teller of the program's messages while it lives.
class LossTelling
{
public:
    explicit LossTelling(Program &program);
    ~LossTelling();
    LossTelling(const LossTelling &) = delete;
    LossTelling &operator=(const LossTelling &) = delete;

private:
    Program &m_program;
};

/// Closes the open database (CloseDatabase) once it is lost: after the person stopped waiting
/// for the share that holds it (WindowWaiter) or its loss was told (TellDatabaseLost). Later,
/// once control is back in the program's main event loop, where no command of a window runs any
/// more: its file is lost and its windows can store nothing more. Nothing when no database is
/// open then or it can still be reached (the call given up concerned another file of another
/// share).
void CloseDatabaseGivenUp(Program &program);

/// Unloads `window` as the program does: closes it (its close handler runs and may refuse)
/// and, when it closed, deletes it once control is back in the event loop. True when it was
/// unloaded.
bool UnloadForm(Program &program, QWidget *window);
