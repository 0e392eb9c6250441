/*
 * Tests of the program's start and end: Main run with the welcome screen and login window answered
 * by handlers, the user's own demonstration copy, ChooseDatabase, how frmWelcome stores whether it
 * comes again, its caption highlighting, and ExitProgram, CheckExit and UnloadOtherForms. Each
 * test queues handlers with dialogs.expect in the order the program shows those dialogs, then
 * calls the entry point, and checks the program's state and its "Settings" values (ShowWelcome,
 * MRUFile, DefaultLogin) afterwards. Tests that need a clean start build their own TestProgram on
 * the fixture's program folder.
 */
#include "app/program/Startup.h"
#include "app/common/ProgramEnd.h"
#include "app/common/WindowHelpers.h"
#include "app/program/frmWelcome.h"

#include "platform/ui/ReadableColours.h"
#include "tests/app/program/ShellFixture.h"
#include "tests/support/ui/Keyboard.h"

#include "platform/files/FileError.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <unistd.h>

namespace {

class StartupTest : public ShellFixture
{
public:
    /// The welcome screen's answer: button (or caption) `index` clicked, with `Check1` as
    /// `showAgain` says.
    static ScriptedDialogs::Handler choose(int index, bool caption = false, bool showAgain = true)
    {
        // Captures by value so the handler still holds its arguments after choose returns; it
        // shows the dialog first, like the fixture's other handlers, and returns dialog.result()
        // as the dialog's answer.
        return [=](QDialog &dialog) {
            dialog.show();
            // Set before the click, because the welcome screen stores ShowWelcome when a choice is
            // made, as TheWelcomeScreenStoresWhetherItComesAgain checks.
            dialog.findChild<QCheckBox *>("Check1")->setChecked(showAgain);
            // A QLabel has no click(), so a caption is clicked with a real mouse event on label_N;
            // otherwise the button Command1_N is clicked.
            if (caption)
                QTest::mouseClick(dialog.findChild<QLabel *>(QString("label_%1").arg(index)),
                                  Qt::LeftButton);
            else
                dialog.findChild<QPushButton *>(QString("Command1_%1").arg(index))->click();
            return dialog.result();
        };
    }

    QString demoPath() const { return programDir.filePath("Demo/Tessivo Demo.tdb"); }
};

TEST_F(StartupTest, TheDemoChoiceOpensTheDemonstrationDatabaseForPatSample)
{
    // Another name is stored first so the check inside the login handler proves the demo choice
    // overwrites DefaultLogin with "Pat Sample".
    program().saveSetting("Settings", "DefaultLogin", "Someone Else");
    // Runs while the welcome screen is up: the main window is already visible behind it and the
    // splash is hidden.
    t.dialogs.expect("frmWelcome", [&](QDialog &dialog) {
        // The empty main window stands behind the welcome screen.
        EXPECT_TRUE(mainWindow()->isVisible());
        EXPECT_EQ(statusText(1), "Ready - No Database Loaded");
        EXPECT_FALSE(qobject_cast<QWidget *>(program().windows().find("frmSplash"))->isVisible());
        return choose(0)(dialog);
    });
    t.dialogs.expect("frmLogin", [&](QDialog &dialog) {
        EXPECT_EQ(setting("DefaultLogin"), "Pat Sample");
        EXPECT_EQ(dialog.findChild<QLineEdit *>("Text1")->text(), "Pat Sample");
        EXPECT_EQ(dialog.findChild<QLabel *>("Label3")->text(),
                  "* * * Demo Database:  Please log in as Pat Sample with no password * * *");
        return logInAsFilled()(dialog);
    });

    Main(program());

    // Exactly one help call, "context 200", is recorded for the whole run.
    EXPECT_EQ(t.help.calls, QStringList{"context 200"});
    ASSERT_TRUE(program().oZAD);
    EXPECT_EQ(program().cDatabasePath, demoPath());
    // The folder is stored with a trailing slash, unlike cDatabasePath.
    EXPECT_EQ(program().cDatabaseFolder, programDir.path() + "/Demo/");
    EXPECT_EQ(setting("MRUFile"), demoPath());
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_EQ(mainWindow()->windowTitle(), "Tessivo - Personal Document");
    EXPECT_EQ(statusText(1), "Ready");
    EXPECT_EQ(statusText(2), "Pat Sample");
    EXPECT_FALSE(mainWindow()->findChild<QWidget *>("PanelNoDb")->isVisible());
    // The splash and the login window are gone.
    EXPECT_FALSE(IsFormLoaded(program(), "frmSplash"));
    EXPECT_FALSE(IsFormLoaded(program(), "frmLogin"));
    EXPECT_FALSE(IsFormLoaded(program(), "frmWelcome"));
}

TEST_F(StartupTest, F1OnTheWelcomeScreenAndTheLoginBoxShowsTheGeneralHelp)
{
    // Wraps another handler: the dialog is made active so keys reach it, F1 is pressed, then the
    // wrapped handler answers.
    const auto pressF1 = [](const ScriptedDialogs::Handler &then) {
        return [then](QDialog &dialog) {
            EXPECT_TRUE(activateForKeys(dialog));
            pressKey(dialog, Qt::Key_F1);
            return then(dialog);
        };
    };
    t.dialogs.expect("frmWelcome", pressF1(choose(0)));
    t.dialogs.expect("frmLogin", pressF1(logInAsFilled()));
    Main(program());
    // The demonstration database's topic shows once it is open, before the login.
    EXPECT_EQ(t.help.calls, QStringList({"context 24", "context 200", "context 24"}));
}

TEST_F(StartupTest, TheUsersDemoCopyIsMadeOnceWithTheLogoAndThenKeptAsTheUserLeftIt)
{
    const QString logo = programDir.filePath("Demo/Logo.BMP");
    QFile logoFile(logo);
    ASSERT_TRUE(logoFile.open(QIODevice::WriteOnly));
    logoFile.write("logo");
    logoFile.close();
    // Installed files may be read-only; the copy is the user's to change.
    ASSERT_TRUE(QFile::setPermissions(demoPath(), QFile::ReadOwner | QFile::ReadOther));
    const QByteArray shipped = contentOf(demoPath());

    // UserDemoDatabase copies the demo into userFolder/Demo, with Logo.BMP, and returns the copy's
    // path.
    const QString copy = UserDemoDatabase(demoPath(), dataDir.path());

    EXPECT_EQ(copy, dataPath("Demo/Tessivo Demo.tdb"));
    EXPECT_EQ(contentOf(copy), shipped);
    // The copy is writable by its owner even though the shipped file was made read-only.
    EXPECT_TRUE(QFileInfo(copy).permissions() & QFile::WriteOwner);
    EXPECT_EQ(contentOf(dataPath("Demo/Logo.BMP")), "logo");

    // The user's changes: a table added, the logo removed. The next tour keeps them.
    SqliteFile(copy).exec("CREATE TABLE Mine (Note TEXT)");
    ASSERT_TRUE(QFile::remove(dataPath("Demo/Logo.BMP")));
    // The second call returns the same path without copying again: the table Mine survives and the
    // removed logo stays removed.
    EXPECT_EQ(UserDemoDatabase(demoPath(), dataDir.path()), copy);
    EXPECT_EQ(SqliteFile(copy).value("SELECT COUNT(*) FROM Mine"), "0");
    EXPECT_FALSE(QFileInfo::exists(dataPath("Demo/Logo.BMP")));
    EXPECT_EQ(contentOf(demoPath()), shipped);
}

TEST_F(StartupTest, AUsersDemoCopyThatCannotBeMadeThrowsAndLeavesNoDatabase)
{
    struct Case
    {
        const char *name;
        QString demo;
        QString userFolder;
    };
    // A plain file used as the user's folder, so its Demo subfolder cannot be made.
    QFile blocker(dataPath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Case cases[] = {
        {"no demonstration database", programDir.filePath("Demo/Missing.tdb"), dataPath("user")},
        {"the user's folder is a file", demoPath(), dataPath("blocker")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(UserDemoDatabase(c.demo, c.userFolder), FileError);
        // For a folder that does not exist entryList returns an empty list, so each case checks no
        // partial copy is left.
        const QStringList left = QDir(c.userFolder + "/Demo").entryList(QDir::Files);
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
    }
}

TEST_F(StartupTest, FromADemoFolderTheUserMayNotWriteInTheTourOpensTheUsersOwnCopy)
{
    // Root ignores the permission bits, so the read-only demo folder would not stop it.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write in every folder";
    const QString userDemo =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/Demo";
    // Removed first so the tour starts with no copy and must make one.
    QDir(userDemo).removeRecursively();
    const QString copy = userDemo + "/Tessivo Demo.tdb";
    const QString demoFolder = programDir.filePath("Demo");
    const QFile::Permissions writable = QFileInfo(demoFolder).permissions();
    ASSERT_TRUE(
        QFile::setPermissions(demoFolder, writable & ~(QFile::WriteOwner | QFile::WriteUser |
                                                       QFile::WriteGroup | QFile::WriteOther)));
    // Puts the permissions back and removes the copy even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(demoFolder, writable);
        QDir(userDemo).removeRecursively();
    });
    const QByteArray shipped = contentOf(demoPath());

    t.dialogs.expect("frmWelcome", choose(0));
    t.dialogs.expect("frmLogin", logInAsFilled());
    Main(program());

    ASSERT_TRUE(program().oZAD);
    EXPECT_EQ(program().cDatabasePath, copy);
    EXPECT_EQ(statusText(2), "Pat Sample");
    ExitProgram(program());
    // ExitProgram stores the copy, not the shipped demo, as the last file.
    EXPECT_EQ(setting("MRUFile"), copy);
    EXPECT_EQ(contentOf(demoPath()), shipped);
    // A change only the copy has, so later starts show whether they reuse it or copy again.
    SqliteFile(copy).exec("CREATE TABLE Mine (Note TEXT)");

    // Later starts: the tour again, and a last database stored as the demonstration database
    // itself (by a start that could not open it), both open the same copy with the change.
    const std::function<void(TestProgram &)> nextStarts[] = {
        [](TestProgram &run) { run.dialogs.expect("frmWelcome", choose(0)); },
        [&](TestProgram &run) {
            run.program().saveSetting("Settings", "ShowWelcome", "Off");
            run.program().saveSetting("Settings", "MRUFile", demoPath());
        },
    };
    // Each script prepares one more start on a fresh TestProgram; both must reach the same copy
    // with its table Mine.
    for (const auto &script : nextStarts) {
        TestProgram run(programDir.path());
        script(run);
        run.dialogs.expect("frmLogin", logInAsFilled());
        Main(run.program());
        ASSERT_TRUE(run.program().oZAD);
        EXPECT_EQ(run.program().cDatabasePath, copy);
        EXPECT_EQ(SqliteFile(copy).value("SELECT COUNT(*) FROM Mine"), "0");
        ExitProgram(run.program());
    }
}

TEST_F(StartupTest, WithoutTheWelcomeScreenTheLastDatabaseIsOpened)
{
    const QString last = newDatabase("Last.tdb");
    program().saveSetting("Settings", "ShowWelcome", "Off");
    program().saveSetting("Settings", "MRUFile", last);
    program().saveSetting("Settings", "DefaultLogin", "Ann");
    t.dialogs.expect("frmLogin", logInAsFilled());

    Main(program());

    ASSERT_TRUE(program().oZAD);
    EXPECT_EQ(program().cDatabasePath, last);
    EXPECT_EQ(statusText(2), "Ann");
    // Only the login window ran: with ShowWelcome "Off" the welcome screen never shows.
    EXPECT_EQ(t.dialogs.run(), QStringList{"frmLogin"});
}

TEST_F(StartupTest, NothingToOpenLeavesTheMainWindowWithoutADatabase)
{
    struct Case
    {
        const char *name;
        const char *showWelcome;
        const char *lastFile;
        std::function<void(TestProgram &)> script;
        /// cDatabasePath afterwards, and "MRUFile" when the program has ended.
        const char *path;
    };
    // path is both cDatabasePath after Main and the MRUFile stored at exit; "False" as last file
    // is kept as it stands, and the cancelled browse clears "/somewhere/Old.tdb" to "".
    const Case cases[] = {
        {"no welcome screen, no last file", "Off", "", [](TestProgram &) {}, ""},
        {"\"False\" as last file", "Off", "False", [](TestProgram &) {}, "False"},
        {"\"off\" shows the screen; closed, it means the last file", "off", "",
         [](TestProgram &run) { run.dialogs.expect("frmWelcome", closeBox()); }, ""},
        {"browsing cancelled", "On", "/somewhere/Old.tdb",
         [](TestProgram &run) {
             run.dialogs.expect("frmWelcome", choose(2));
             // An empty answer to the file dialog stands for browsing cancelled.
             run.files.answer("");
         },
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram run(programDir.path());
        run.program().saveSetting("Settings", "ShowWelcome", c.showWelcome);
        run.program().saveSetting("Settings", "MRUFile", c.lastFile);
        c.script(run);

        Main(run.program());

        EXPECT_FALSE(run.program().oZAD);
        const frmPersonal *main = frmPersonal::loaded(run.program());
        ASSERT_TRUE(main);
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(main->statusPanels()->text(1), "Ready - No Database Loaded");
        EXPECT_TRUE(main->findChild<QWidget *>("PanelNoDb")->isVisible());
        EXPECT_FALSE(IsFormLoaded(run.program(), "frmSplash"));
        EXPECT_EQ(run.program().cDatabasePath, c.path);
        ExitProgram(run.program());
        // The default "unset" tells a missing key apart from one stored empty.
        EXPECT_EQ(run.program().getSetting("Settings", "MRUFile", "unset"), c.path);
    }
}

TEST_F(StartupTest, ChooseDatabaseLeavesTheCurrentPathAndOpensTheDemoForAnEmptyLastFile)
{
    // A path set beforehand, to show that neither closing the welcome screen nor a cancelled login
    // changes it.
    program().cDatabasePath = "/data/Current.tdb";
    // Closed: nothing happens.
    t.dialogs.expect("frmWelcome", closeBox());
    ChooseDatabase(program());
    // The last database, none stored: the demonstration database; its login is cancelled.
    t.dialogs.expect("frmWelcome", choose(3));
    t.dialogs.expect("frmLogin", [](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit *>("Text1")->text(), "Pat Sample");
        return cancel()(dialog);
    });
    ChooseDatabase(program());

    EXPECT_EQ(program().cDatabasePath, "/data/Current.tdb");
    EXPECT_FALSE(program().oZAD);
    // Every queued handler was used, so both welcome screens and the login window were shown.
    EXPECT_TRUE(t.dialogs.done());
}

TEST_F(StartupTest, TheWelcomeScreenStoresWhetherItComesAgain)
{
    struct Case
    {
        const char *name;
        const char *stored;
        bool ticked;
        std::function<void(frmWelcome &)> act;
        const char *after;
        qint16 options;
    };
    const auto button = [](int i) {
        return [i](frmWelcome &w) {
            w.findChild<QPushButton *>(QString("Command1_%1").arg(i))->click();
        };
    };
    const auto caption = [](int i) {
        return [i](frmWelcome &w) {
            QTest::mouseClick(w.findChild<QLabel *>(QString("label_%1").arg(i)), Qt::LeftButton);
        };
    };
    const auto close = [](frmWelcome &w) { w.close(); };
    // A clear box always stores "Off"; a ticked box stores "On" after a caption or the close box,
    // while after a button a stored "Off" stays. options is the choice's index plus one, for
    // example button(1) gives 2 and caption(3) gives 4, and the close box gives 0.
    const Case cases[] = {
        {"button, box ticked: a stored Off stays", "Off", true, button(0), "Off", 1},
        {"button, box clear", "On", false, button(1), "Off", 2},
        {"caption, box ticked", "Off", true, caption(2), "On", 3},
        {"caption, box clear", "On", false, caption(3), "Off", 4},
        {"close box, box ticked", "Off", true, close, "On", 0},
        {"close box, box clear", "On", false, close, "Off", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        program().saveSetting("Settings", "ShowWelcome", c.stored);
        frmWelcome welcome(program());
        // The box starts ticked only when the stored value is exactly "On".
        EXPECT_EQ(welcome.findChild<QCheckBox *>("Check1")->isChecked(), QString(c.stored) == "On");
        welcome.show();
        welcome.findChild<QCheckBox *>("Check1")->setChecked(c.ticked);
        c.act(welcome);
        EXPECT_FALSE(welcome.isVisible());
        EXPECT_EQ(welcome.options, c.options);
        EXPECT_EQ(setting("ShowWelcome"), c.after);
    }
}

TEST_F(StartupTest, PointingAtAChoiceUnderlinesItsCaptionInRed)
{
    frmWelcome welcome(program());
    welcome.show();
    // Dark red at rest; pointed at, a red as bright as can be read on the window.
    const auto captionState = [&](int i) {
        const QLabel *caption = welcome.findChild<QLabel *>(QString("label_%1").arg(i));
        const QColor colour = caption->palette().color(QPalette::WindowText);
        const bool readable =
            contrastRatio(colour, caption->palette().color(QPalette::Window)) >= 4.5;
        const QString shown =
            colour == QColor(128, 0, 0) ? "dark red"
            : colour.green() == 0 && colour.blue() == 0 && colour.red() > 160 && readable
                ? "red"
                : colour.name();
        return std::make_pair(caption->font().underline(), shown);
    };
    const auto pointAt = [](QWidget *widget) {
        // An enter event sent straight to the widget, so no real pointer position is needed.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(widget, &enter);
    };
    EXPECT_EQ(captionState(1), std::make_pair(false, QString("dark red")));
    // Pointing at button 1 highlights caption 1; pointing at label_2 highlights that caption
    // itself.
    pointAt(welcome.findChild<QPushButton *>("Command1_1"));
    EXPECT_EQ(captionState(1), std::make_pair(true, QString("red")));
    pointAt(welcome.findChild<QLabel *>("label_2"));
    EXPECT_EQ(captionState(2), std::make_pair(true, QString("red")));
    // A move onto a point of the window itself returns all four captions to rest.
    QTest::mouseMove(&welcome, QPoint(2, 2));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(captionState(i), std::make_pair(false, QString("dark red"))) << i;
}

TEST_F(StartupTest, ExitProgramStoresTheLastFileUnloadsEveryWindowAndClosesTheSession)
{
    const QString database = newDatabase("Plant.tdb");
    t.login(ConnectionStringOf(database), "Ann");
    program().cDatabasePath = database;
    frmPersonal::instance(program()).Setup();
    auto *list = new QWidget;
    list->setObjectName("frmMasterList");
    program().windows().add(list);
    // Minimised, the window still counts as up, so closing the main window must not end the
    // program.
    list->showMinimized();

    // Closing the main window leaves the program running while another window is up, even
    // minimised.
    mainWindow()->close();
    EXPECT_TRUE(program().oZAD);
    EXPECT_TRUE(IsFormLoaded(program(), "frmPersonal"));

    // The last window hides and asks: the program ends.
    list->hide();
    // With the last other window hidden, CheckExit ends the program: the session goes, every
    // window is unloaded and MRUFile is stored.
    CheckExit(program());
    EXPECT_FALSE(program().oZAD);
    EXPECT_TRUE(program().windows().windows().isEmpty());
    EXPECT_EQ(setting("MRUFile"), database);
    // The session was closed: the file can be compacted.
    EXPECT_NO_THROW(vuvIVUDataBase().Compact(database));
}

TEST_F(StartupTest, UnloadOtherFormsKeepsTheMainAndSettingsWindows)
{
    frmPersonal::instance(program());
    for (const char *name : {"frmAdministrator", "frmMasterList", "frmLogin"}) {
        auto *window = new QWidget;
        window->setObjectName(name);
        program().windows().add(window);
        window->show();
    }

    // frmPersonal and frmAdministrator stay loaded; frmMasterList and frmLogin are unloaded.
    UnloadOtherForms(program());

    EXPECT_TRUE(IsFormLoaded(program(), "frmPersonal"));
    EXPECT_TRUE(IsFormLoaded(program(), "frmAdministrator"));
    EXPECT_FALSE(IsFormLoaded(program(), "frmMasterList"));
    EXPECT_FALSE(IsFormLoaded(program(), "frmLogin"));
}

} // namespace
