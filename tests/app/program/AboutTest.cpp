/*
 * Tests the About box, the window icon, the system-information command, sending files to the trash
 * and the bitmap association, all on a ShellFixture program. withPath swaps PATH for a temporary
 * folder holding at most one script, so each test decides which system-information program can be
 * found. Expected messages and dialogs are registered on t before the call under test, and checked
 * with done() or shown() afterwards.
 */
#include "app/common/ProgramPicture.h"
#include "app/common/SystemUtilities.h"
#include "app/program/frmAbout.h"

#include "tests/app/program/ShellFixture.h"

#include <QSysInfo>
#include <QTest>

namespace {

class AboutTest : public ShellFixture
{
public:
    /// Runs `work` with PATH holding only a folder with the executable `name` running
    /// `script` (none when empty).
    void withPath(const QString &name, const QByteArray &script, const std::function<void()> &work)
    {
        // The folder and its script are removed when this goes out of scope, after PATH has been
        // put back.
        QTemporaryDir bin;
        if (!name.isEmpty()) {
            QFile file(bin.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(script);
            file.close();
            // The owner must have execute rights, or the shell cannot start the script even though
            // PATH finds it.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // PATH is saved here and restored after work returns, so later tests keep the real search
        // path.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8());
        work();
        qputenv("PATH", path);
    }

    static QString text(QDialog &dialog, const char *label)
    {
        return dialog.findChild<QLabel *>(label)->text();
    }
};

TEST_F(AboutTest, TheAboutBoxShowsTheUserAndTheDatabase)
{
    // This is set before the box is built, so the database label shows it while no user is logged
    // in.
    program().cDatabasePath = "/data/Last.tdb";
    {
        frmAbout about(program());
        EXPECT_EQ(about.windowTitle(), "About Tessivo");
        EXPECT_EQ(text(about, "lblTitle"), "Tessivo");
        EXPECT_EQ(text(about, "lblVersion"), "Version " + Program::version());
        EXPECT_EQ(text(about, "lblCurrentUser"), "No Current User");
        EXPECT_EQ(text(about, "lblDatabaseName"), "/data/Last.tdb");
        EXPECT_TRUE(about.findChild<QPushButton *>("cmdOK")->isDefault());
    }
    const QString database = newDatabase("Plant.tdb", "Ann Smith");
    t.login(ConnectionStringOf(database), "Ann Smith");
    frmAbout about(program());
    EXPECT_EQ(text(about, "lblCurrentUser"), "Ann Smith");
}

TEST_F(AboutTest, EveryWindowCarriesTheProgramsIconAndNamesItsDesktopEntry)
{
    // The icon is installed before the widget is created, so a plain QWidget must inherit it.
    useProgramIcon();

    const QWidget window;
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_TRUE(window.windowIcon().availableSizes().contains(QSize(48, 48)));
    EXPECT_EQ(QGuiApplication::desktopFileName(), "tessivo");
}

TEST_F(AboutTest, SystemInformationComesFromTheDesktopsProgramOrFromTheDialog)
{
    // No such program installed: the dialog.
    t.dialogs.expect("SystemInfoDialog", [](QDialog &dialog) {
        QStringList shown;
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            shown << label->text();
        EXPECT_TRUE(shown.contains(QSysInfo::prettyProductName()))
            << shown.join(" | ").toStdString();
        EXPECT_TRUE(shown.contains(Program::version()));
        return int(QDialog::Accepted);
    });
    // With an empty name, PATH holds no programs, so the command falls back to the
    // SystemInfoDialog expected above.
    withPath({}, {}, [&] { ShowSystemInformation(program(), nullptr); });
    EXPECT_TRUE(t.dialogs.done());

    // Installed: it is started. The wait stays inside, as the program must still be there
    // when its shell reads it.
    const QString started = dataPath("started");
    // The script writes the marker file. qWaitFor polls for it for up to 5000 ms, because the
    // program is started without waiting for it to finish.
    withPath("kinfocenter", "#!/bin/sh\necho started > '" + started.toUtf8() + "'\n", [&] {
        ShowSystemInformation(program(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(started); }, 5000));
    });

    // Installed but not startable.
    t.messages.expect("System Information Is Unavailable At This Time");
    // The interpreter line points nowhere, so the program is found but cannot start, and the
    // exclamation message is expected instead.
    withPath("hardinfo", "#!/no/such/interpreter\n",
             [&] { ShowSystemInformation(program(), nullptr); });
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Exclamation);
}

TEST_F(AboutTest, FilesGoToTheTrashAndAFailureIsTold)
{
    const QString a = dataPath("a.txt"), b = dataPath("b.txt");
    for (const QString &path : {a, b}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A return of 0 means both files were moved. Each file must be gone from its folder
    // afterwards.
    EXPECT_EQ(SendToRecycleBin(program(), {a, b}), 0);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));

    t.messages.expect("");
    // A missing file returns 1, and the test expects the failure to be reported with an
    // information icon.
    EXPECT_EQ(SendToRecycleBin(program(), {dataPath("missing.txt")}), 1);
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Information);
}

TEST_F(AboutTest, TheBitmapAssociationHasNothingToChange)
{
    t.messages.expect("no file association to change");
    AssociateBmpFiles(program(), nullptr);
}

} // namespace
