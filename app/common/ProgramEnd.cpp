#include "app/common/ProgramEnd.h"

#include "app/common/Program.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QWidget>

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

} // namespace

void ExitProgram(Program &program)
{
    if (program.exiting)
        return;
    program.exiting = true;
    program.saveSetting(QStringLiteral("Settings"), QStringLiteral("MRUFile"),
                        program.cDatabasePath);
    const std::optional<DataError> unreachable = UnreachableDatabase(program);
    // The program ends whatever a window answers to its closing.
    for (QObject *window : program.windows().windows()) {
        if (auto *widget = qobject_cast<QWidget *>(window); widget && !unreachable)
            widget->close();
        drop(program, window);
    }
    // The last report, and its preview, hold rows of the session.
    program.oReport.reset();
    if (program.oZAD) {
        program.oZAD->CloseSession();
        program.oZAD.reset();
    }
    if (unreachable)
        program.messages().inform(ClosedUnreachable(*unreachable), MsgIcon::Exclamation);
    QCoreApplication::quit();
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

bool UnloadForm(Program &program, QWidget *window)
{
    if (!window->close())
        return false;
    program.windows().unload(window);
    return true;
}
