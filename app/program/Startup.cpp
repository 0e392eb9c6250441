#include "app/program/Startup.h"

#include "app/common/DesktopCommands.h"
#include "app/common/FileChoosers.h"
#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "app/program/DatabaseCommands.h"
#include "app/program/frmPersonal.h"
#include "app/program/frmSplash.h"
#include "app/program/frmWelcome.h"
#include "dataserver/vuvIVU.h"
#include "dbadmin/CheckCopy.h"
#include "platform/files/FileError.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString settings = QStringLiteral("Settings");
constexpr int demoHelpTopic = 200;

/// Shows the welcome screen modally and returns its choice (0 when it was closed).
qint16 askWelcome(Program &program)
{
    auto *welcome = new frmWelcome(program);
    program.windows().add(welcome);
    program.services().dialogs.exec(*welcome);
    const qint16 choice = welcome->options;
    UnloadForm(program, welcome);
    return choice;
}

/// The database the tour opens: the demonstration database, or, when the user may not write
/// in its folder, where its lock file goes, the user's own copy of it (UserDemoDatabase). Empty
/// when that copy cannot be made; the failure is shown.
QString tourDatabase(Program &program)
{
    const QString demo = DemoDatabasePath(program);
    if (QFileInfo(QFileInfo(demo).absolutePath()).isWritable())
        return demo;
    try {
        return UserDemoDatabase(demo,
                                QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    } catch (const FileError &e) {
        program.messages().inform(e.description(), MsgIcon::Critical);
        return {};
    }
}

/// Acts on the welcome screen's `choice` as far as it names a file: returns the path of the
/// demonstration, browsed or last database (`lastDefault` when "MRUFile" is not stored). A new
/// database is created and opened here, and the result is then empty.
QString pathOfChoice(Program &program, qint16 choice, const QString &lastDefault)
{
    switch (choice) {
    case frmWelcome::DemoDatabase:
        program.saveSetting(settings, QStringLiteral("DefaultLogin"), QStringLiteral("Pat Sample"));
        ShowHelpContext(program, &frmPersonal::instance(program), demoHelpTopic);
        return tourDatabase(program);
    case frmWelcome::NewDatabase: {
        QString path;
        DatabaseCommand(program, DatabaseCommands::New, path);
        return {};
    }
    case frmWelcome::OpenDatabase:
        return BrowseOpenFile(program, DatabaseFilter());
    default: {
        const QString last = program.getSetting(settings, QStringLiteral("MRUFile"), lastDefault);
        return last == DemoDatabasePath(program) ? tourDatabase(program) : last;
    }
    }
}

/// Opens `path` unless it is empty or the text "False".
void openChosen(Program &program, QString path)
{
    if (!path.isEmpty() && path != QLatin1String("False"))
        DatabaseCommand(program, DatabaseCommands::Open, path);
}

} // namespace

void Main(Program &program)
{
    // The private copies that checks of programs killed or ended before them left in the
    // temporary folder hold the company's data: they go.
    CheckCopy::clearLeftBehind();
    auto *splash = new frmSplash;
    program.windows().add(splash);
    splash->show();
    QCoreApplication::processEvents();

    qint16 choice = frmWelcome::LastDatabase;
    if (program.getSetting(settings, QStringLiteral("ShowWelcome"), QStringLiteral("On")) !=
        QLatin1String("Off")) {
        frmPersonal &main = frmPersonal::instance(program);
        main.Setup();
        main.lower();
        splash->hide();
        choice = askWelcome(program);
        if (choice == frmWelcome::NoChoice)
            choice = frmWelcome::LastDatabase;
    }

    const QString path = pathOfChoice(program, choice, QString());
    if (choice != frmWelcome::NewDatabase) {
        // Stored before the opening: a file whose login is cancelled is still the last one.
        program.cDatabasePath = path;
        openChosen(program, path);
    }

    frmPersonal &main = frmPersonal::instance(program);
    if (!main.isVisible())
        main.Setup();
    // An opening may have unloaded the splash window already.
    if (auto *loaded = qobject_cast<QWidget *>(program.windows().find(QStringLiteral("frmSplash"))))
        UnloadForm(program, loaded);
}

void ChooseDatabase(Program &program)
{
    const qint16 choice = askWelcome(program);
    if (choice == frmWelcome::NoChoice)
        return;
    openChosen(program, pathOfChoice(program, choice, DemoDatabasePath(program)));
}
