#include "app/common/ProgramEnd.h"

#include "app/common/Program.h"
#include "dataserver/vuvIVU.h"

#include <QCoreApplication>
#include <QWidget>

void ExitProgram(Program &program)
{
    if (program.exiting)
        return;
    program.exiting = true;
    program.saveSetting(QStringLiteral("Settings"), QStringLiteral("MRUFile"),
                        program.cDatabasePath);
    // The program ends whatever a window answers to its closing.
    for (QObject *window : program.windows().windows()) {
        if (auto *widget = qobject_cast<QWidget *>(window))
            widget->close();
        program.windows().unload(window);
    }
    // The last report, and its preview, hold rows of the session.
    program.oReport.reset();
    if (program.oZAD) {
        program.oZAD->CloseSession();
        program.oZAD.reset();
    }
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
    for (QObject *window : program.windows().windows()) {
        const QString name = window->objectName();
        auto *widget = qobject_cast<QWidget *>(window);
        if (widget && name != QLatin1String("frmPersonal") &&
            name != QLatin1String("frmAdministrator"))
            UnloadForm(program, widget);
    }
}

bool UnloadForm(Program &program, QWidget *window)
{
    if (!window->close())
        return false;
    program.windows().unload(window);
    return true;
}
