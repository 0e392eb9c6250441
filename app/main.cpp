// The program Tessivo. Its folder holds what it reads besides the database: Demo/,
// Reporting/ and help/.
#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "app/common/ProgramPicture.h"
#include "app/program/DatabaseCommands.h"
#include "app/program/DesktopServices.h"
#include "app/program/Startup.h"
#include "platform/ui/CommandApplication.h"
#include "platform/ui/EndRequests.h"
#include "platform/ui/FocusMarks.h"
#include "platform/ui/KeyboardRules.h"
#include "platform/ui/ReadableColours.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/SingleLineFields.h"
#include "platform/ui/VisibleScrollHandles.h"
#include "platform/ui/WindowWaiter.h"
#include "platform/ui/WindowsWithinScreen.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <memory>

int main(int argc, char **argv)
{
    // With TZ unset the C library reads the zone file again for every local time it makes;
    // naming the file once keeps the same zone at a fraction of the cost.
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");

    CommandApplication app(argc, argv);
    useVisibleScrollHandles();
    useFocusMarks();
    useReadablePalette();
    InstallReaderEvents();
    InstallControlReading();
    QApplication::setOrganizationName(Program::title());
    QApplication::setApplicationName(Program::title());
    QApplication::setApplicationVersion(Program::version());
    useProgramIcon();
    // The program ends through ExitProgram, which stores the last database and closes the
    // session, when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    const QString programFolder = QApplication::applicationDirPath();
    auto settings = std::make_unique<QSettings>();
    DesktopServices desktop(programFolder, *settings);
    Program program(desktop.services(), programFolder, std::move(settings));
    // No command ends the program: what a handler lets out is told in the program's words.
    const CommandApplication::ErrorMessages errorMessages(program.messages());
    KeyboardRules keys(app, program.messages());
    WindowsWithinScreen withinScreen(app);
    SingleLineFields singleLines(app);
    LabelNames labelNames(app);
    CurrentRows currentRows(app);
    // Calls that may wait for a share are made away from the windows, which paint meanwhile and
    // let the person stop waiting, which closes a database whose share does not answer. A
    // database lost so, or with its share, is told once, as the step it ended fails.
    WindowWaiter waiter([&program] { CloseDatabaseGivenUp(program); });
    const LossTelling lossTelling(program);
    const ShareWait::Installed waits(&waiter);
    // A logout or a shutdown ends the program as Exit does, its database closed.
    const EndRequests endRequests;
    QObject::connect(&endRequests, &EndRequests::requested, &app,
                     [&program] { EndProgramOnRequest(program); });
    Main(program);
    if (program.exiting)
        return 0;
    return QApplication::exec();
}
