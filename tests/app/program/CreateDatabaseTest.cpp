#include "app/common/WindowHelpers.h"
#include "app/program/DatabaseFiles.h"
#include "platform/data/Connection.h"

#include "tests/app/program/ShellFixture.h"
#include "tests/support/ShareView.h"

#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const char *const creationNotice = "Tessivo will now create a new database file.";

class CreateDatabaseTest : public ShellFixture
{
public:
    QString create()
    {
        QString path;
        DatabaseCommand(program(), DatabaseCommands::New, path);
        return path;
    }

    /// Runs New Database over `chosen`, agreeing to replace it, while another program has the
    /// file open: `openIt` opens it before the file is chosen, or, when `openedMeanwhile`, at the
    /// question for the first user. Expects the refusal, naming the file as the user chose it.
    void createOverAFileInUse(const QString &chosen, bool openedMeanwhile,
                              const std::function<void()> &openIt)
    {
        // On a share whose locks do not travel the refusal goes on with who has the file.
        const QString inUse = "Could not use '" + chosen + "'; file already in use";
        if (!openedMeanwhile)
            openIt();
        t.messages.expect(creationNotice);
        t.files.answer(chosen);
        t.messages.expect("Replace the file " + chosen + "?", MsgAnswer::Yes);
        if (openedMeanwhile) {
            t.dialogs.expect("frmLogin", [&](QDialog &dialog) {
                openIt();
                return logIn("Ann")(dialog);
            });
            t.messages.expect(inUse);
        } else {
            t.messages.expect(inUse);
            t.files.answer("");
        }
        EXPECT_EQ(CreateNewDatabase(program()), "");
        EXPECT_TRUE(t.messages.done());
    }
};

TEST_F(CreateDatabaseTest, ANewDatabaseIsCreatedOpenedAndItsReportsRecordedOnce)
{
    const QString file = dataPath("Plant.tdb");
    frmPersonal::instance(program()).Setup();
    t.messages.expect(creationNotice);
    t.files.answer(dataPath("Plant")); // the extension is added
    t.dialogs.expect("frmLogin", [&](QDialog &dialog) {
        EXPECT_EQ(statusText(1), "Creating New Database . . .");
        EXPECT_EQ(dialog.findChild<QLineEdit *>("Text1")->text(), "");
        return logIn("Ann", "first pass")(dialog);
    });
    // The opening that follows offers the name just given.
    t.dialogs.expect("frmLogin", [](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit *>("Text1")->text(), "Ann");
        return logIn("Ann", "first pass")(dialog);
    });

    create();

    ASSERT_TRUE(program().oZAD);
    EXPECT_EQ(program().cDatabasePath, file);
    EXPECT_EQ(setting("DefaultLogin"), "Ann");
    EXPECT_EQ(statusText(1), "Ready");
    EXPECT_EQ(t.files.calls().first().filter, "Tessivo Database (*.tdb)");
    EXPECT_TRUE(t.files.calls().first().save);
    EXPECT_EQ(reportRows(file), shippedReports());
    EXPECT_TRUE(QFile::exists(dataPath("Document List.rpt")));
    EXPECT_EQ(t.help.calls, QStringList{"context 500"});
    EXPECT_FALSE(contentOf(t.settingsFile()).contains("first pass"));

    // Logging in again records nothing more.
    t.dialogs.expect("frmLogin", logIn("Ann", "first pass"));
    QString again = file;
    OpenDatabaseFile(program(), again);
    EXPECT_EQ(reportRows(file), shippedReports());
    EXPECT_EQ(t.help.calls.size(), 1);
}

TEST_F(CreateDatabaseTest, CancelAtEveryQuestionCreatesNothing)
{
    struct Case
    {
        const char *name;
        std::function<void(CreateDatabaseTest &)> script;
    };
    const Case cases[] = {
        {"file chooser cancelled", [](CreateDatabaseTest &s) { s.t.files.answer(""); }},
        {"replacing declined, then cancelled",
         [](CreateDatabaseTest &s) {
             s.t.files.answer(s.dataPath("Existing.tdb"));
             s.t.messages.pressEnter("Replace the file " + s.dataPath("Existing.tdb") + "?");
             s.t.files.answer("");
         }},
        {"login cancelled with a name typed",
         [](CreateDatabaseTest &s) {
             s.t.files.answer(s.dataPath("New.tdb"));
             s.t.dialogs.expect("frmLogin", [](QDialog &dialog) {
                 dialog.findChild<QLineEdit *>("Text1")->setText("Ann");
                 return cancel()(dialog);
             });
         }},
        {"login closed",
         [](CreateDatabaseTest &s) {
             s.t.files.answer(s.dataPath("New.tdb"));
             s.t.dialogs.expect("frmLogin", closeBox());
         }},
        // The file to be replaced stays until the new one is made.
        {"replacing agreed, then login cancelled",
         [](CreateDatabaseTest &s) {
             s.t.files.answer(s.dataPath("Existing.tdb"));
             s.t.messages.expect("Replace the file " + s.dataPath("Existing.tdb") + "?",
                                 MsgAnswer::Yes);
             s.t.dialogs.expect("frmLogin", cancel());
         }},
        {"no name",
         [](CreateDatabaseTest &s) {
             s.t.files.answer(s.dataPath("New.tdb"));
             s.t.dialogs.expect("frmLogin", logIn(" ", "pw"));
         }},
    };
    const QString existing = newDatabase("Existing.tdb");
    const QByteArray original = contentOf(existing);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        t.messages.expect(creationNotice);
        c.script(*this);
        EXPECT_EQ(CreateNewDatabase(program()), "");
        EXPECT_TRUE(t.messages.done());
        EXPECT_TRUE(t.dialogs.done());
        EXPECT_EQ(databaseFiles(), QStringList{"Existing.tdb"});
        EXPECT_EQ(contentOf(existing), original);
        EXPECT_FALSE(program().bNewDatabase);
        EXPECT_EQ(setting("DefaultLogin"), "");
    }
}

TEST_F(CreateDatabaseTest, AnExistingFileGoesToTheTrashWhenTheUserAgrees)
{
    const QString existing = newDatabase("Plant.tdb", "Old Owner");
    t.messages.expect(creationNotice);
    t.files.answer(existing);
    t.messages.expect("Replace the file " + existing + "?", MsgAnswer::Yes);
    t.dialogs.expect("frmLogin", logIn("Ann"));

    EXPECT_EQ(CreateNewDatabase(program()), existing);

    EXPECT_EQ(SqliteFile(existing).value("SELECT UserName FROM Users"), "Ann");
    EXPECT_TRUE(program().bNewDatabase);
    EXPECT_EQ(program().newDatabasePath, existing);
}

// The trash cannot take the file replaced (its folder of information files takes no file, as a
// share that refuses them): New Database ends at once with the reason, and the old database is
// kept aside, deleted or left as it was, as the user chooses. Nothing of the new file's making
// is left.
TEST_F(CreateDatabaseTest, AFileTheTrashCannotTakeIsKeptOrDeletedAsTheUserChooses)
{
    // The desktop's trash of a home of the test's own, with a file where its folder should be.
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    ASSERT_TRUE(trash.startsWith(home.path()));
    ASSERT_TRUE(QDir().mkpath(trash));
    QFile info(trash + "/info");
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.close();

    struct Case
    {
        const char *name;
        MsgAnswer answer;
        QStringList files;
        const char *owner;
    };
    const Case cases[] = {
        {"kept aside", MsgAnswer::Yes, {"Plant.000", "Plant.tdb"}, "Ann"},
        {"deleted", MsgAnswer::No, {"Plant.tdb"}, "Ann"},
        {"cancelled", MsgAnswer::Cancel, {"Plant.tdb"}, "Old Owner"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dataPath("Plant.000"));
        QFile::remove(dataPath("Plant.tdb"));
        const QString existing = newDatabase("Plant.tdb", "Old Owner");
        const QByteArray original = contentOf(existing);
        t.messages.expect(creationNotice);
        t.files.answer(existing);
        t.messages.expect("Replace the file " + existing + "?", MsgAnswer::Yes);
        t.dialogs.expect("frmLogin", logIn("Ann"));
        t.messages.expect("Cannot move \"" + existing + "\" to the trash: the trash folder \"" +
                              trash +
                              "/info\" cannot be made (Not a directory).\n\nKeep the "
                              "old database beside the new one as \"" +
                              dataPath("Plant.000") + "\"?",
                          c.answer);

        EXPECT_EQ(CreateNewDatabase(program()), c.answer == MsgAnswer::Cancel ? "" : existing);

        EXPECT_TRUE(t.messages.done());
        EXPECT_EQ(t.messages.shown().last().buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(QDir(dataDir.path()).entryList({"*.new*"}, QDir::Files), QStringList());
        EXPECT_EQ(databaseFiles(), c.files);
        EXPECT_EQ(SqliteFile(existing).value("SELECT UserName FROM Users"), c.owner);
        if (c.answer == MsgAnswer::Yes) {
            EXPECT_EQ(contentOf(dataPath("Plant.000")), original);
        }
        program().bNewDatabase = false;
    }
    qputenv("HOME", savedHome);
}

// A file that another program has open is neither replaced nor moved: told when it is chosen
// (the chooser comes back), or, when that program opened it while the questions were asked, when
// it would be replaced. Through a link to it too. The refusal is Compact's.
TEST_F(CreateDatabaseTest, AFileAnotherProgramHasOpenIsNeitherReplacedNorMoved)
{
    const QString existing = newDatabase("Existing.tdb", "Old Owner");
    const QString link = dataPath("Link.tdb");
    ASSERT_TRUE(QFile::link(existing, link));
    const QByteArray original = contentOf(existing);
    std::shared_ptr<Connection> otherProgram;
    struct Case
    {
        const char *name;
        QString chosen;
        bool openedMeanwhile;
    };
    const Case cases[] = {
        {"open when chosen", existing, false},
        {"opened meanwhile", existing, true},
        {"a link to it, open when chosen", link, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        createOverAFileInUse(c.chosen, c.openedMeanwhile,
                             [&] { otherProgram = Connection::open(existing); });

        EXPECT_EQ(t.messages.shown().last().icon,
                  c.openedMeanwhile ? MsgIcon::Exclamation : MsgIcon::Information);
        EXPECT_EQ(databaseFiles(), QStringList({"Existing.tdb", "Link.tdb"}));
        EXPECT_EQ(contentOf(existing), original);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        otherProgram.reset();
    }
}

// Two workstations on one share, each through a view of its own: New Database
// on one over the file the other has open leaves that file as it was, whether the other had it
// open when it was chosen or opened it while the questions were asked. Once the other closed it,
// the file is replaced, and the other's next opening finds the new database.
TEST_F(CreateDatabaseTest, OverAShareAFileAnotherWorkstationHasOpenIsLeftAsItWas)
{
    const ShareView here(dataDir.path(), ShareView::Locks::Forwarded);
    const ShareView there(dataDir.path(), ShareView::Locks::Forwarded);
    SKIP_WITHOUT_SHARE_VIEW(here);
    SKIP_WITHOUT_SHARE_VIEW(there);
    const QString existing = newDatabase("Plant.tdb", "Old Owner");
    const QByteArray original = contentOf(existing);
    const QString chosen = here.filePath("Plant.tdb");
    std::shared_ptr<Connection> otherWorkstation;
    for (const bool openedMeanwhile : {false, true}) {
        SCOPED_TRACE(openedMeanwhile ? "opened meanwhile" : "open when chosen");
        createOverAFileInUse(chosen, openedMeanwhile, [&] {
            otherWorkstation = Connection::open(there.filePath("Plant.tdb"));
        });

        EXPECT_EQ(contentOf(existing), original);
        EXPECT_EQ(otherWorkstation->scalar("SELECT UserName FROM Users").toString(), "Old Owner");
        otherWorkstation.reset();
    }

    t.messages.expect(creationNotice);
    t.files.answer(chosen);
    t.messages.expect("Replace the file " + chosen + "?", MsgAnswer::Yes);
    t.dialogs.expect("frmLogin", logIn("Ann"));
    EXPECT_EQ(CreateNewDatabase(program()), chosen);
    EXPECT_EQ(Connection::open(there.filePath("Plant.tdb"))
                  ->scalar("SELECT UserName FROM Users")
                  .toString(),
              "Ann");
    EXPECT_EQ(integrityOf(existing), "ok");
}

// A change cut short waits in the journal of the file to be replaced; the engine would take
// that journal for one of the new file at the same name, so the file is not replaced.
TEST_F(CreateDatabaseTest, AFileWithAChangeWaitingInItsJournalIsNotReplaced)
{
    const QString existing = newDatabase("Existing.tdb", "Old Owner");
    const QByteArray original = contentOf(existing);
    QFile journal(existing + "-journal");
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write(QByteArray(512, 'j'));
    journal.close();
    t.messages.expect(creationNotice);
    t.files.answer(existing);
    t.messages.expect("Replace the file " + existing + "?", MsgAnswer::Yes);
    t.dialogs.expect("frmLogin", logIn("Ann"));
    t.messages.expect("Cannot replace \"" + existing + "\": a change to it was cut short");

    EXPECT_EQ(CreateNewDatabase(program()), "");

    EXPECT_EQ(databaseFiles(), QStringList({"Existing.tdb", "Existing.tdb-journal"}));
    EXPECT_EQ(contentOf(existing), original);
}

TEST_F(CreateDatabaseTest, TheReportsOfANewDatabaseAreRecordedOnlyForThatFile)
{
    // Created, its login cancelled.
    t.messages.expect(creationNotice);
    t.files.answer(dataPath("New.tdb"));
    t.dialogs.expect("frmLogin", logIn("Ann"));
    t.dialogs.expect("frmLogin", cancel());
    create();
    EXPECT_FALSE(program().oZAD);

    // Another database opened meanwhile gets no report rows: one whose report list the
    // company emptied, which a login fills only where it never held a definition.
    const QString other = newDatabase("Other.tdb");
    SqliteFile(other).exec("INSERT INTO ZADReporting (ReportName) VALUES ('Gone')");
    SqliteFile(other).exec("DELETE FROM ZADReporting");
    t.dialogs.expect("frmLogin", logIn("Ann"));
    QString path = other;
    OpenDatabaseFile(program(), path);
    EXPECT_EQ(reportRows(other), 0);
    EXPECT_TRUE(t.help.calls.isEmpty());

    // The new one gets them at its first login.
    t.dialogs.expect("frmLogin", logIn("Ann"));
    path = dataPath("New.tdb");
    OpenDatabaseFile(program(), path);
    EXPECT_EQ(reportRows(dataPath("New.tdb")), shippedReports());
    EXPECT_EQ(t.help.calls, QStringList{"context 500"});
}

TEST_F(CreateDatabaseTest, AFailedRecordingIsShownAndTriedAgainAtTheNextLogin)
{
    t.messages.expect(creationNotice);
    t.files.answer(dataPath("New.tdb"));
    t.dialogs.expect("frmLogin", logIn("Ann"));
    const QString file = CreateNewDatabase(program());
    // A report file whose title the report table cannot take.
    QFile bad(dataPath("Zzz.rpt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(R"({"summary": {"title": ")" + QByteArray(101, 'x') + R"("}})");
    bad.close();

    t.dialogs.expect("frmLogin", logIn("Ann"));
    t.messages.expect("");
    QString path = file;
    OpenDatabaseFile(program(), path);

    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Critical);
    // The steps after it ran: the main window is set up for the database.
    ASSERT_TRUE(program().oZAD);
    EXPECT_EQ(statusText(1), "Ready");
    EXPECT_EQ(reportRows(file), 0);
    EXPECT_TRUE(program().bNewDatabase);
    EXPECT_TRUE(t.help.calls.isEmpty());

    ASSERT_TRUE(QFile::remove(dataPath("Zzz.rpt")));
    t.dialogs.expect("frmLogin", logIn("Ann"));
    OpenDatabaseFile(program(), path);
    EXPECT_EQ(reportRows(file), shippedReports());
    EXPECT_FALSE(program().bNewDatabase);
}

} // namespace
