#include "app/common/ProgramEnd.h"

#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/files/ShareWait.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtDebug>
#include <chrono>

namespace {

/// The windows that UnloadOtherForms unloads.
QList<QWidget *> otherForms(const Program &program)
{
    QList<QWidget *> others;
    for (QObject *window : program.windows().windows()) {
        const QString name = window->objectName();
        auto *widget = qobject_cast<QWidget *>(window);
        if (widget && name != QLatin1String("frmPersonal") &&
            name != QLatin1String("frmAdministrator"))
            others << widget;
    }
    return others;
}

/// Hides `window` and unloads it without closing it.
void drop(Program &program, QObject *window)
{
    if (auto *widget = qobject_cast<QWidget *>(window))
        widget->hide();
    program.windows().unload(window);
}

/// Ends the program as ExitProgram does; without `asking` nothing is asked or told, and the
/// windows are unloaded without closing them.
void endProgram(Program &program, bool asking)
{
    if (program.exiting)
        return;
    program.exiting = true;
    // What a share that does not answer keeps waiting is told as the database's closing.
    const ShareWait::Step step(QStringLiteral("closing the database"));
    program.saveSetting(QStringLiteral("Settings"), QStringLiteral("MRUFile"),
                        program.cDatabasePath);
    const std::optional<DataError> unreachable = UnreachableDatabase(program);
    // The program ends whatever a window answers to its closing.
    for (QObject *window : program.windows().windows()) {
        if (auto *widget = qobject_cast<QWidget *>(window); widget && asking && !unreachable)
            widget->close();
        drop(program, window);
    }
    // The last report, and its preview, hold rows of the session.
    program.oReport.reset();
    if (program.oZAD) {
        program.oZAD->CloseSession();
        program.oZAD.reset();
    }
    // A loss told as it happened is not told again.
    if (unreachable && asking && !program.lossTold)
        program.messages().inform(ClosedUnreachable(*unreachable), MsgIcon::Exclamation);
    else if (unreachable)
        qWarning().noquote() << ClosedUnreachable(*unreachable);
    QCoreApplication::quit();
}

} // namespace

void ExitProgram(Program &program)
{
    endProgram(program, true);
}

void EndProgramOnRequest(Program &program)
{
    program.endRequested = true;
    // Nobody may be there to stop waiting for a share that does not answer.
    ShareWait::endWaiting();
    // A dialog, a menu or file work runs an event loop of its own, which the code that opened
    // it goes on from: dialogs and menus are closed, work is waited for, and the program ends
    // from its main event loop (the login dialog, closed, runs before it).
    if (QThread::currentThread()->loopLevel() > 1 || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget()) {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        else if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        QTimer::singleShot(std::chrono::milliseconds(100), &program.timers(),
                           [&program] { EndProgramOnRequest(program); });
        return;
    }
    endProgram(program, false);
}

void CheckExit(Program &program)
{
    for (QObject *window : program.windows().windows()) {
        const auto *widget = qobject_cast<QWidget *>(window);
        if (widget && widget->isVisible())
            return;
    }
    ExitProgram(program);
}

void UnloadOtherForms(Program &program)
{
    for (QWidget *window : otherForms(program))
        UnloadForm(program, window);
}

void DropOtherForms(Program &program)
{
    for (QWidget *window : otherForms(program))
        drop(program, window);
}

std::optional<DataError> UnreachableDatabase(Program &program)
{
    if (!program.oZAD || !program.oZAD->DataServer() || !program.oZAD->DataServer()->Connection())
        return std::nullopt;
    try {
        program.oZAD->DataServer()->Connection()->database()->requireReachable();
    } catch (const DataError &e) {
        if (e.number() == EngineError::Unreachable)
            return e;
    }
    return std::nullopt;
}

QString ClosedUnreachable(const DataError &unreachable)
{
    return unreachable.description() +
           QStringLiteral("\n\nIt was closed with its windows: what they held that was not "
                          "saved could not be stored.");
}

bool TellDatabaseLost(Program &program, const std::exception &error, QWidget *parent)
{
    const auto *lost = dynamic_cast<const DataError *>(&error);
    if (!lost || lost->number() != EngineError::Unreachable || !program.oZAD)
        return false;
    if (program.lossTold)
        return true;
    if (!UnreachableDatabase(program))
        return false;
    program.lossTold = true;
    // Nothing of the session reads or writes the file again: its marks go now, not once the
    // person has read the message and the windows have gone.
    program.oZAD->DataServer()->Connection()->database()->letGoOfFile();
    if (program.endRequested)
        qWarning().noquote() << ClosedUnreachable(*lost);
    else
        program.messages().inform(ClosedUnreachable(*lost), MsgIcon::Exclamation, parent);
    CloseDatabaseGivenUp(program);
    return true;
}

LossTelling::LossTelling(Program &program) : m_program(program)
{
    program.messages().setLossTeller([&program](const std::exception &error, QWidget *parent) {
        return TellDatabaseLost(program, error, parent);
    });
}

LossTelling::~LossTelling()
{
    m_program.messages().setLossTeller({});
}

void CloseDatabaseGivenUp(Program &program)
{
    // Never from inside the command that waited, which is still on its way out: a timer runs in
    // the main event loop once that command is over, or in the loop of a dialog it opened, which
    // is waited out.
    QTimer::singleShot(std::chrono::milliseconds(100), &program.timers(), [&program] {
        if (QThread::currentThread()->loopLevel() > 1 || QApplication::activeModalWidget() ||
            QApplication::activePopupWidget()) {
            CloseDatabaseGivenUp(program);
            return;
        }
        if (program.exiting || !program.oZAD || !UnreachableDatabase(program))
            return;
        QString none;
        DatabaseCommand(program, DatabaseCommands::Close, none);
    });
}

bool UnloadForm(Program &program, QWidget *window)
{
    if (!window->close())
        return false;
    program.windows().unload(window);
    return true;
}
