#include "app/common/ListWindows.h"
#include "app/common/Openers.h"
#include "app/common/ProgramEnd.h"
#include "app/common/WindowHelpers.h"
#include "app/program/DatabaseCommands.h"
#include "app/program/frmLogin.h"
#include "dataserver/vuvIVU.h"
#include "dbadmin/vuvIVUDataBase.h"
#include "platform/data/Connection.h"
#include "platform/data/DatabaseLock.h"
#include "tests/dbadmin/LegacyFixtures.h"
#include "tests/dbadmin/SqliteFile.h"
#include "tests/support/DataErrorOf.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/ShareView.h"
#include "tests/support/UnwritableFile.h"

#include "tests/app/program/ShellFixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

/// A folder through rclone with its write cache, as a workstation mounts a share that keeps a
/// copy of the files it opens and sends it back later.
class CopyingShare
{
public:
    explicit CopyingShare(const QString &folder)
    {
        const QString rclone = QStandardPaths::findExecutable("rclone");
        if (rclone.isEmpty() || !QFileInfo::exists("/dev/fuse")) {
            reason = "rclone or FUSE is not installed";
            return;
        }
        m_server.start(rclone, {"mount", folder, m_mountPoint.path(), "--vfs-cache-mode", "writes",
                                "--config", "/dev/null", "--cache-dir", m_cache.path()});
        const QDeadlineTimer deadline(10000);
        struct statfs info = {};
        while (::statfs(QFile::encodeName(m_mountPoint.path()).constData(), &info) != 0 ||
               info.f_type != 0x65735546) {
            if (deadline.hasExpired() || m_server.state() == QProcess::NotRunning) {
                reason = "cannot mount a folder with rclone: " + m_server.readAll();
                return;
            }
            QThread::msleep(20);
        }
    }
    ~CopyingShare()
    {
        m_server.terminate(); // rclone unmounts as it ends
        m_server.waitForFinished();
    }
    CopyingShare(const CopyingShare &) = delete;
    CopyingShare &operator=(const CopyingShare &) = delete;

    QString filePath(const QString &name) const { return m_mountPoint.filePath(name); }

    /// Why the share could not be mounted; empty while it is.
    QString reason;

private:
    QTemporaryDir m_mountPoint;
    QTemporaryDir m_cache;
    QProcess m_server;
};

class OpenDatabaseTest : public ShellFixture
{
public:
    void open(QString path) { OpenDatabaseFile(program(), path); }

    /// A version-1 file with one document.
    QString version1File(const QString &name)
    {
        LegacyFixtures::Version1Data data;
        data.documents = {{"D1", "QP-1", "Welding", "A", QVariant::fromValue(nullptr),
                           QVariant::fromValue(nullptr), QVariant::fromValue(nullptr)}};
        data.changeHistory = {{"D1", "A", QVariant::fromValue(nullptr), "issued"}};
        const QString path = dataPath(name);
        LegacyFixtures::writeVersion1File(path, data);
        return path;
    }

    static const char *conversionQuestion() { return "into a Tessivo 2 database file?"; }
};

TEST_F(OpenDatabaseTest, AWrongPasswordIsRefusedAndTheLoginWindowComesBack)
{
    const QString database = newDatabase("Plant.tdb", "Ann", "s3cret pass");
    program().saveSetting("Settings", "DefaultLogin", "Bert");
    t.dialogs.expect("frmLogin", [](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit *>("Text1")->text(), "Bert");
        const auto *password = dialog.findChild<QLineEdit *>("Text2");
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        return logIn("Ann", "wrong")(dialog);
    });
    t.messages.expect("UserName or Password is incorrect");
    t.dialogs.expect("frmLogin", [](QDialog &dialog) {
        // The name typed comes again, the password box is empty.
        EXPECT_EQ(dialog.findChild<QLineEdit *>("Text1")->text(), "Ann");
        EXPECT_EQ(dialog.findChild<QLineEdit *>("Text2")->text(), "");
        return logIn("Ann", "s3cret pass")(dialog);
    });

    open(database);

    ASSERT_TRUE(program().oZAD);
    EXPECT_EQ(t.messages.shown().first().icon, MsgIcon::Information);
    EXPECT_EQ(statusText(2), "Ann");
    // No password is written anywhere: neither in the settings nor left in the window.
    EXPECT_FALSE(contentOf(t.settingsFile()).contains("s3cret"));
    EXPECT_FALSE(IsFormLoaded(program(), "frmLogin"));
}

TEST_F(OpenDatabaseTest, ACancelledLoginLeavesTheOpenDatabaseAsItWas)
{
    const QString first = newDatabase("First.tdb");
    const QString second = newDatabase("Second.tdb");
    t.dialogs.expect("frmLogin", logIn("Ann"));
    open(first);
    const vuvIVU *session = program().oZAD.get();

    for (const auto &leave : {cancel(), closeBox()}) {
        t.dialogs.expect("frmLogin", leave);
        open(second);
        EXPECT_EQ(program().oZAD.get(), session);
        EXPECT_EQ(program().cDatabasePath, first);
        EXPECT_EQ(setting("MRUFile"), first);
    }

    // Another login replaces the session and closes the first file.
    t.dialogs.expect("frmLogin", logIn("Ann"));
    open(second);
    EXPECT_NE(program().oZAD.get(), session);
    EXPECT_EQ(program().cDatabasePath, second);
    EXPECT_NO_THROW(vuvIVUDataBase().Compact(first));
}

// The window is kept between logins. A Cancel chosen by the keys leaves its button with the
// focus; each later login still opens with the typing in the first empty box and Enter
// logging in.
TEST_F(OpenDatabaseTest, EachLoginOpensOnTheFirstEmptyBoxWithLoginTheDefault)
{
    const QString database = newDatabase("Plant.tdb", "Ann", "pw");
    const auto focused = [](QDialog &dialog) {
        return dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
    };
    const auto cancelByKeys = [&](QDialog &dialog) {
        dialog.show();
        EXPECT_EQ(focused(dialog), "Text1"); // no name offered
        auto *cancelButton = dialog.findChild<QPushButton *>("cmdCancel");
        cancelButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cancelButton, Qt::Key_Return);
        return dialog.result();
    };
    const auto loginByEnter = [&](const char *box, const QString &typed) {
        return [&focused, box, typed](QDialog &dialog) {
            dialog.show();
            EXPECT_EQ(focused(dialog), box);
            EXPECT_TRUE(dialog.findChild<QPushButton *>("cmdLogin")->isDefault());
            EXPECT_FALSE(dialog.findChild<QPushButton *>("cmdCancel")->isDefault());
            QTest::keyClicks(dialog.focusWidget(), typed);
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
            return dialog.result();
        };
    };
    t.dialogs.expect("frmLogin", cancelByKeys);
    open(database);
    EXPECT_FALSE(program().oZAD);
    // A wrong password: the name comes again, the typing starts in the password box.
    t.dialogs.expect("frmLogin", loginByEnter("Text1", "Ann"))
        .expect("frmLogin", loginByEnter("Text2", "pw"));
    t.messages.expect("UserName or Password is incorrect");
    open(database);
    EXPECT_TRUE(t.dialogs.done());
    ASSERT_TRUE(program().oZAD);
    EXPECT_EQ(statusText(2), "Ann");
}

TEST_F(OpenDatabaseTest, AFileThatIsNoDatabaseIsNotRecognized)
{
    QFile text(dataPath("notes.tdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    // The engine's refusal names the file, and the opening ends with it.
    t.messages.expect("Cannot read \"" + dataPath("notes.tdb") + "\": the file is not a database.");
    open(dataPath("notes.tdb"));
    // An empty file reads as a database without the system's tables.
    QFile empty(dataPath("empty.tdb"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    t.messages.expect("That file is not recognized as a Tessivo Database: \"" +
                      dataPath("empty.tdb") + "\" holds no Tessivo database.");
    open(dataPath("empty.tdb"));
    // No file at all, or not even its folder: told by name, with the way on.
    t.messages.expect("That file is not recognized as a Tessivo Database: there is no file \"" +
                      dataPath("missing.tdb") +
                      "\".  If the database was moved or renamed, open it where it is now (File "
                      "> Open Database).");
    open(dataPath("missing.tdb"));
    // A folder gone is most often a share not connected: connecting it where it was brings
    // back the database and every document's path.
    t.messages.expect("That file is not recognized as a Tessivo Database: there is no file \"" +
                      dataPath("gone/plant.tdb") +
                      "\", nor its folder: its disk or share may not be connected.  Ask the "
                      "administrator to connect it where it was, then open the database again.  "
                      "If the database was moved or renamed, open it where it is now (File > "
                      "Open Database).");
    open(dataPath("gone/plant.tdb"));
    // Browsing cancelled: nothing.
    t.files.answer("");
    open("  ");

    EXPECT_FALSE(program().oZAD);
    EXPECT_EQ(t.files.calls().first().filter, "Tessivo Database (*.tdb)");
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Exclamation);
}

// A database the account may not read, or one in a folder it may not enter, is told by name
// with the remedy: never as a file that is not there or not recognized.
TEST_F(OpenDatabaseTest, ADatabaseTheAccountMayNotReadIsToldByName)
{
    SKIP_UNLESS_OTHER_ACCOUNTS();
    QDir(dataPath({})).mkdir("private");
    const QString database = newDatabase("private/Plant.tdb");
    ASSERT_EQ(::chmod(QFile::encodeName(dataPath({})).constData(), 0755), 0);
    for (const mode_t folderMode : {0700, 0755}) {
        SCOPED_TRACE(folderMode);
        ASSERT_EQ(::chmod(QFile::encodeName(dataPath("private")).constData(), folderMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), 0600), 0);
        const auto told = OtherAccount(61007, 61007).run([&] {
            t.messages.expect("you may not read this file");
            open(database);
            QStringList texts;
            for (const Message &message : t.messages.shown())
                texts << message.text;
            return texts.join('|');
        });
        EXPECT_EQ(told.text, "Cannot open \"" + database +
                                 "\": you may not read this file. Ask the administrator to give "
                                 "your account read access to the file and its folder, then "
                                 "open it again.");
    }
}

TEST_F(OpenDatabaseTest, ALockFileThatCannotBeMadeIsTheOneCauseTold)
{
    // In a folder the user may not write, the lock file cannot be made ("permission denied").
    // Root may write anywhere: a lock file that leads into a missing folder stands in for it.
    const QString database = newDatabase("Plant.tdb");
    QFile::remove(database + ".lock");
    ASSERT_TRUE(QFile::link(dataPath("gone/Plant.tdb.lock"), database + ".lock"));
    t.messages.expect("Cannot open the lock file of \"" + database + "\"");
    open(database);
    EXPECT_EQ(t.messages.shown().size(), 1);
    EXPECT_FALSE(program().oZAD);
}

TEST_F(OpenDatabaseTest, ADatabaseThatAnotherWorkstationHoldsIsRefusedWithWhoHoldsIt)
{
    // Two FUSE views of one folder stand for two workstations on a share whose locks do not
    // travel between them.
    const ShareView a(dataPath({})), b(dataPath({}));
    SKIP_WITHOUT_SHARE_VIEW(a);
    SKIP_WITHOUT_SHARE_VIEW(b);
    vuvIVUDataBase().NewDatabase(dataPath("Plant.tdb"), "Ann", "", true);
    {
        const auto otherWorkstation = Connection::open(a.filePath("Plant.tdb"));
        t.messages.expect("Could not use '" + b.filePath("Plant.tdb") + "'; file already in use");
        open(b.filePath("Plant.tdb"));
        ASSERT_EQ(t.messages.shown().size(), 1);
        EXPECT_EQ(t.messages.shown().first().icon, MsgIcon::Information);
        EXPECT_FALSE(program().oZAD);
    }
    t.dialogs.expect("frmLogin", logIn("Ann"));
    open(b.filePath("Plant.tdb"));
    ASSERT_TRUE(program().oZAD);
    EXPECT_EQ(dataErrorOf([&] { Connection::open(a.filePath("Plant.tdb")); }).number(),
              EngineError::FileInUse);
    CloseDatabase(program());
    EXPECT_NO_THROW(Connection::open(a.filePath("Plant.tdb")));
}

TEST_F(OpenDatabaseTest, AShareThatKeepsCopiesIsToldBeforeTheLoginAndTheDatabaseIsOnlyRead)
{
    newDatabase("Plant.tdb");
    const CopyingShare share(dataPath({}));
    if (!share.reason.isEmpty())
        GTEST_SKIP() << share.reason.toStdString();
    const QString path = share.filePath("Plant.tdb");
    t.messages.expect("You may only read \"" + path + "\" here: it is on an rclone mount",
                      MsgAnswer::OK, [&] { EXPECT_FALSE(IsFormLoaded(program(), "frmLogin")); });
    t.dialogs.expect("frmLogin", logIn("Ann"));

    open(path);

    ASSERT_TRUE(program().oZAD);
    EXPECT_TRUE(program().oZAD->ReadOnly());
    // Told once, and never as the account's lack of access.
    ASSERT_EQ(t.messages.shown().size(), 1);
    EXPECT_EQ(t.messages.shown().first().icon, MsgIcon::Exclamation);
    EXPECT_FALSE(t.messages.shown().first().text.contains("administrator"));
    CloseDatabase(program());
    EXPECT_FALSE(QFile::exists(dataPath("Plant.tdb.inuse")));
}

TEST_F(OpenDatabaseTest, AVersion1FileIsConvertedWithTheBackupNamedAsMade)
{
    const QString file = version1File("Old.tdb");
    const QByteArray original = contentOf(file);
    QFile taken(dataPath("Old.000")); // an earlier backup: this one is .001
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    program().saveSetting("Settings", "DefaultLogin", "Alice Admin");
    t.messages.expect(conversionQuestion(), MsgAnswer::Yes);
    t.messages.expect("Tessivo will make a backup of your database file named:\n" +
                      dataPath("Old.001") + "\n");
    t.dialogs.expect("frmLogin", [](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit *>("Text1")->text(), "");
        return logIn("Ann Smith", "pw")(dialog);
    });
    // The login proposes the first user just given, not the one of the last login.
    t.dialogs.expect("frmLogin", [](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit *>("Text1")->text(), "Ann Smith");
        return logIn("Ann Smith", "pw")(dialog);
    });

    open(file);

    ASSERT_TRUE(program().oZAD);
    EXPECT_EQ(contentOf(dataPath("Old.001")), original);
    EXPECT_TRUE(vuvIVUDataBase().IsVersion2ZAD(file));
    // The report files came beside it and were recorded at its first login.
    EXPECT_EQ(reportRows(file), shippedReports());
    EXPECT_FALSE(program().bNewDatabase);
    EXPECT_EQ(t.help.calls, QStringList{"context 500"});
}

// A conversion whose program ended by a logout at the login that follows it, or was killed
// once the converted file was in place, leaves its report list to the next login of its super
// user, which fills it as the first login after an uncut conversion does. A list whose
// definitions the company deleted since stays as it left it. (A logout while it converts stops
// it, the file left as it was.)
TEST_F(OpenDatabaseTest, AConversionEndedByALogoutHasItsReportListFilledAtTheNextLogin)
{
    const QString loggedOut = version1File("LoggedOut.tdb");
    {
        TestProgram run(programDir.path());
        run.messages.expect(conversionQuestion(), MsgAnswer::Yes);
        run.messages.expect("Tessivo will make a backup");
        run.dialogs.expect("frmLogin", logIn("Ann"));
        // The login after the conversion is closed as the program ends.
        run.dialogs.expect("frmLogin", [&](QDialog &dialog) {
            EndProgramOnRequest(run.program());
            return closeBox()(dialog);
        });
        QString path = loggedOut;
        OpenDatabaseFile(run.program(), path);
        const QDeadlineTimer deadline(30000);
        while (!run.program().exiting && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_TRUE(run.program().exiting);
        ASSERT_TRUE(run.dialogs.done());
    }
    const QString killed = version1File("Killed.tdb");
    vuvIVUDataBase().ConvertToZAD2(killed, "Ann", "");
    // A kill before the report files were copied beside the file.
    for (const QString &report : QDir(dataDir.path()).entryList({"*.rpt"}))
        ASSERT_TRUE(QFile::remove(dataDir.filePath(report)));

    for (const QString &file : {loggedOut, killed}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_EQ(reportRows(file), 0);
        t.dialogs.expect("frmLogin", logIn("Ann"));
        open(file);
        ASSERT_TRUE(program().oZAD);
        EXPECT_EQ(reportRows(file), shippedReports());
        EXPECT_EQ(QDir(dataDir.path()).entryList({"*.rpt"}).size(), shippedReports());
        EXPECT_TRUE(t.messages.done());
    }

    SqliteFile(killed).exec("DELETE FROM ZADReporting");
    t.dialogs.expect("frmLogin", logIn("Ann"));
    open(killed);
    ASSERT_TRUE(program().oZAD);
    EXPECT_EQ(reportRows(killed), 0);
}

// A conversion killed after it put the new file in place, before it named the copy it kept of
// the original: the opening gives the copy its backup name and clears the rest, and the
// converted file is opened.
TEST_F(OpenDatabaseTest, WhatAConversionCutShortLeftIsSettledByTheOpening)
{
    const QString file = newDatabase("Plant.tdb");
    const QByteArray original = "the version-1 file";
    QFile copy(file + ".temp.convert.backup");
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(original);
    copy.close();
    QFile(file + ".temp.convert.lock").open(QIODevice::WriteOnly);
    t.dialogs.expect("frmLogin", logIn("Ann"));

    open(file);

    ASSERT_TRUE(program().oZAD);
    EXPECT_EQ(contentOf(dataPath("Plant.000")), original);
    EXPECT_EQ(databaseFiles(), (QStringList{"Plant.000", "Plant.tdb"}));
    EXPECT_FALSE(QFile::exists(file + ".temp.convert.lock"));
}

TEST_F(OpenDatabaseTest, AVersion1FileIsLeftAsItWasUnlessTheConversionGoesAhead)
{
    struct Case
    {
        const char *name;
        std::function<void(OpenDatabaseTest &)> script;
    };
    const Case cases[] = {
        {"declined",
         [](OpenDatabaseTest &s) { s.t.messages.expect(conversionQuestion(), MsgAnswer::No); }},
        {"login cancelled with a name typed",
         [](OpenDatabaseTest &s) {
             s.t.messages.expect(conversionQuestion(), MsgAnswer::Yes);
             s.t.messages.expect("Tessivo will make a backup");
             s.t.dialogs.expect("frmLogin", [](QDialog &dialog) {
                 dialog.findChild<QLineEdit *>("Text1")->setText("Ann");
                 return cancel()(dialog);
             });
         }},
        {"login closed",
         [](OpenDatabaseTest &s) {
             s.t.messages.expect(conversionQuestion(), MsgAnswer::Yes);
             s.t.messages.expect("Tessivo will make a backup");
             s.t.dialogs.expect("frmLogin", closeBox());
         }},
        {"no name",
         [](OpenDatabaseTest &s) {
             s.t.messages.expect(conversionQuestion(), MsgAnswer::Yes);
             s.t.messages.expect("Tessivo will make a backup");
             s.t.dialogs.expect("frmLogin", logIn("  "));
             s.t.messages.expect("Tessivo is unable to convert this database without a User Name.");
         }},
    };
    const QString file = version1File("Old.tdb");
    const QByteArray original = contentOf(file);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.script(*this);
        open(file);
        EXPECT_TRUE(t.messages.done());
        EXPECT_TRUE(t.dialogs.done());
        EXPECT_EQ(contentOf(file), original);
        EXPECT_EQ(databaseFiles(), QStringList{"Old.tdb"});
        EXPECT_FALSE(program().oZAD);
        EXPECT_FALSE(program().bNewDatabase);
    }
}

TEST_F(OpenDatabaseTest, AnOlderVersion2FileIsUpdatedAndTheLoginComesAgain)
{
    const QString file = dataPath("Older.tdb");
    LegacyFixtures::writeOldVersion2File(file);
    t.dialogs.expect("frmLogin", logIn("Ann"));
    t.messages.expect("The database file you are opening needs to be updated.\n\nWould you "
                      "like to update it now?",
                      MsgAnswer::Yes);
    t.messages.expect("Conversion error copying table: problemreports");
    t.messages.expect("The database file has been converted.  You will need to login again.");
    t.dialogs.expect("frmLogin", logIn("Ann"));

    open(file);

    ASSERT_TRUE(program().oZAD);
    EXPECT_EQ(SqliteFile(file).value("SELECT DatabaseVersion FROM ZADConfig"), "02.01");
    EXPECT_TRUE(QFile::exists(dataPath("Older.000")));
    EXPECT_EQ(t.messages.shown().first().icon, MsgIcon::None); // the question has no icon
}

TEST_F(OpenDatabaseTest, AnUpdateDeclinedOrFailedKeepsTheFileAndTellsWhy)
{
    const QString file = dataPath("Older.tdb");
    LegacyFixtures::writeOldVersion2File(file);
    const QByteArray original = contentOf(file);
    const QString needsConversion = "The Tessivo Database needs to be converted to version: 02.01";

    // Declined: the notice, then the session's own text, and the login window again.
    t.dialogs.expect("frmLogin", logIn("Ann"));
    t.messages.expect("needs to be updated", MsgAnswer::No);
    t.messages.expect("You will need to convert this file at some time to be able to open it "
                      "with this version of Tessivo.");
    t.messages.expect(needsConversion);
    t.dialogs.expect("frmLogin", cancel());
    open(file);

    // Agreed while another session holds the file: refused, and the file kept.
    const DatabaseLock otherSession(file, DatabaseLock::Mode::Shared);
    t.dialogs.expect("frmLogin", logIn("Ann"));
    t.messages.expect("needs to be updated", MsgAnswer::Yes);
    t.messages.expect("file already in use");
    t.messages.expect(needsConversion);
    t.dialogs.expect("frmLogin", cancel());
    open(file);

    EXPECT_TRUE(t.messages.done());
    EXPECT_FALSE(program().oZAD);
    EXPECT_EQ(contentOf(file), original);
    EXPECT_EQ(databaseFiles(), QStringList{"Older.tdb"});
}

TEST_F(OpenDatabaseTest, ASessionThatMayOnlyReadIsToldAtLoginAndOfferedNoChange)
{
    const QString database = newDatabase("Plant.tdb");
    const UnwritableFile unwritable(database);
    if (!unwritable.ok())
        GTEST_SKIP() << "this system does not let a test make a file unwritable";
    t.dialogs.expect("frmLogin", logIn("Ann"));
    t.messages.expect("You may only read \"" + database + "\"");
    open(database);
    ASSERT_TRUE(program().oZAD);
    vuvIVU &session = *program().oZAD;
    EXPECT_TRUE(session.ReadOnly());
    // A super user may look at everything and change nothing.
    EXPECT_TRUE(session.UserAccess(urViewDocumentList));
    EXPECT_TRUE(session.UserAccess(urviewdocumentdetail));
    EXPECT_FALSE(session.UserAccess(urCreateNewDocument));
    EXPECT_FALSE(session.OwnerAccess(orEditDocumentTitle));
    EXPECT_TRUE(t.messages.done());

    // Closing a list stores no layout, and says nothing.
    ShowMasterList(program(), nullptr, {});
    QPointer<QWidget> list = qobject_cast<QWidget *>(program().windows().find("frmMasterList"));
    ASSERT_TRUE(list);
    list->close();
    EXPECT_TRUE(t.messages.done());

    // A command that would change the database is refused in plain words, with the remedy.
    for (const auto &command :
         {std::function<bool()>(
              [this] { return CheckRight(program(), nullptr, urCreateNewDocument, "no right"); }),
          std::function<bool()>([this] { return CheckAdministrator(program(), nullptr); })}) {
        t.messages.expect("ask the administrator to give you write access");
        EXPECT_FALSE(command());
    }
    EXPECT_TRUE(t.messages.done());
}

// A company's folder copied without its access (`mkdir` and `cp -a old/* new/`): the account
// may write the file but not the folder, where every save makes its journal. The session is
// told at its login that it may only read, with the folder and the remedy, as for a file the
// account may not write, and nothing is written there.
TEST_F(OpenDatabaseTest, AFolderThatTakesNoJournalIsToldAtLoginWithTheFolder)
{
    const QString database = newDatabase("Plant.tdb");
    const UnwritableFile folder(dataPath({}));
    if (!folder.ok())
        GTEST_SKIP() << "this system does not let a test make a folder unwritable";
    const QStringList before = QDir(dataPath({})).entryList(QDir::Files | QDir::Hidden);
    t.dialogs.expect("frmLogin", logIn("Ann"));
    t.messages.expect("You may only read \"" + database +
                      "\": your account may write the file but not its folder \"" +
                      QFileInfo(database).canonicalPath() + "\"");
    open(database);
    ASSERT_TRUE(program().oZAD);
    EXPECT_TRUE(t.messages.done());
    EXPECT_TRUE(program().oZAD->ReadOnly());
    EXPECT_FALSE(program().oZAD->UserAccess(urCreateNewDocument));
    t.messages.expect("ask the administrator to let your account write the folder");
    EXPECT_FALSE(CheckRight(program(), nullptr, urCreateNewDocument, "no right"));
    CloseDatabase(program());
    EXPECT_EQ(QDir(dataPath({})).entryList(QDir::Files | QDir::Hidden), before);
}

// A company's folder copied while a session saved in it: at its new place the file is checked
// before the login, and the damage is told with a repair offered. Cancel opens nothing, No opens
// the file as it is, Yes repairs it and opens the repaired file, which is not checked there
// again.
TEST_F(OpenDatabaseTest, ACopyTakenMidSaveIsCheckedAtItsNewPlaceAndARepairOffered)
{
    const QString database = newDatabase("Plant.tdb");
    ASSERT_TRUE(QDir().mkpath(dataPath("moved")));
    const QString copy = dataPath("moved/Plant.tdb");
    const QString told =
        "\"" + copy + "\" is damaged: the check at its first opening here found this in it";

    copyTakenMidSave(database, copy);
    t.messages.expect(told, MsgAnswer::Cancel,
                      [&] { EXPECT_FALSE(IsFormLoaded(program(), "frmLogin")); });
    open(copy);
    EXPECT_FALSE(program().oZAD);
    EXPECT_TRUE(t.messages.done());
    // One question: what was found, then whether to repair, and nothing sends the user to a menu.
    const QString question = t.messages.shown().last().text;
    EXPECT_TRUE(question.contains(QRegularExpression("found this in it[^\n]*:\n\n\\S")))
        << question.toStdString();
    EXPECT_FALSE(question.contains("Database Maintenance")) << question.toStdString();
    EXPECT_TRUE(question.endsWith("Repair the database now? Yes repairs it and opens the repaired "
                                  "file; No opens it as it is; Cancel opens nothing."));

    t.messages.expect(told, MsgAnswer::No);
    t.dialogs.expect("frmLogin", logIn("Ann"));
    open(copy);
    ASSERT_TRUE(program().oZAD);
    EXPECT_TRUE(t.messages.done());
    CloseDatabase(program());

    t.messages.expect(told, MsgAnswer::Yes);
    t.messages.expect("Repair Completed");
    t.dialogs.expect("frmLogin", logIn("Ann"));
    open(copy);
    ASSERT_TRUE(program().oZAD);
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(SqliteFile(copy).value("PRAGMA integrity_check"), "ok");
    CloseDatabase(program());

    const qsizetype shown = t.messages.shown().size();
    t.dialogs.expect("frmLogin", logIn("Ann"));
    open(copy);
    ASSERT_TRUE(program().oZAD);
    EXPECT_EQ(t.messages.shown().size(), shown);
}

// The check at a new place stops at its Cancel button, Escape or its close box (as when the
// system asks the program to end), heard before the check has read anything, and the person is
// asked whether to open the file without it: No opens nothing, Yes goes on to the login. Enter,
// pressed carelessly, stops nothing. The file is checked at each opening until a check ends.
TEST_F(OpenDatabaseTest, TheCheckAtANewPlaceStopsWhenAskedAndTheFileMayOpenWithoutIt)
{
    const QString database = newDatabase("Plant.tdb");
    ASSERT_TRUE(QDir().mkpath(dataPath("moved")));
    const QString copy = dataPath("moved/Plant.tdb");
    ASSERT_TRUE(QFile::copy(database, copy));
    const QString asked = "The check of \"" + copy + "\" was stopped.\n\nOpen \"" + copy +
                          "\" without the check? It is checked at its next opening.";

    /// What is done to the check's window as it shows, and the answer to the question that
    /// follows; none for a check that runs to its end.
    const struct
    {
        const char *way;
        std::function<void(QDialog &)> press;
        std::optional<MsgAnswer> answer;
    } ways[] = {
        {"Escape", [](QDialog &window) { QTest::keyClick(&window, Qt::Key_Escape); },
         MsgAnswer::No},
        {"the close box", [](QDialog &window) { window.close(); }, MsgAnswer::Yes},
        {"Cancel", [](QDialog &window) { window.findChild<QPushButton *>("cmdCancel")->click(); },
         MsgAnswer::No},
        {"Enter", [](QDialog &window) { QTest::keyClick(&window, Qt::Key_Return); }, {}},
    };
    for (const auto &each : ways) {
        int shown = 0;
        const FileWorkShown watch([&](QDialog &window) {
            ++shown;
            each.press(window);
        });
        if (each.answer)
            t.messages.expect(asked, *each.answer);
        if (each.answer != MsgAnswer::No)
            t.dialogs.expect("frmLogin", logIn("Ann"));
        open(copy);
        EXPECT_EQ(shown, 1) << each.way;
        EXPECT_EQ(bool(program().oZAD), each.answer != MsgAnswer::No) << each.way;
        EXPECT_TRUE(t.messages.done()) << each.way;
        CloseDatabase(program());
    }

    int shown = 0;
    const FileWorkShown watch([&](QDialog &) { ++shown; });
    t.dialogs.expect("frmLogin", logIn("Ann"));
    open(copy);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(program().oZAD);
}

// A page the check cannot read stops it: the question tells that as what it found, and asks
// only its own question, sending nobody to a menu.
TEST_F(OpenDatabaseTest, ADamagedPageIsToldAsFoundAndRepairAskedOnce)
{
    const QString database = newDatabase("Plant.tdb");
    LegacyFixtures::addDocuments(database, 300);
    ASSERT_TRUE(QDir().mkpath(dataPath("moved")));
    const QString copy = dataPath("moved/Plant.tdb");
    ASSERT_TRUE(QFile::copy(database, copy));
    damageMiddlePage(copy, "Documents");

    t.messages.expect("\"" + copy +
                          "\" is damaged: the check at its first opening here found this in "
                          "it:\n\nthe check had to stop at a part of the file that cannot be "
                          "read: it is damaged or cut short\n\n",
                      MsgAnswer::Cancel);
    open(copy);
    EXPECT_TRUE(t.messages.done());
    EXPECT_FALSE(t.messages.shown().last().text.contains("Database Maintenance"));
    EXPECT_FALSE(program().oZAD);
}

TEST_F(OpenDatabaseTest, TheLoginWindowMasksThePasswordAndKeepsNoneOfIt)
{
    frmLogin &login = LoginWindow(program());
    login.Canceled = false;
    login.prepare("Ann", "");
    login.show();
    login.activateWindow(); // the focus moves by FocusIn events, as on a desktop
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    auto *password = login.findChild<QLineEdit *>("Text2");
    QTest::keyClicks(password, "secret");
    EXPECT_EQ(password->displayText(), "******");
    EXPECT_EQ(login.takePassword(), "secret");
    EXPECT_EQ(password->text(), "");
    // The name box selects its text when it gets the focus back.
    login.findChild<QLineEdit *>("Text1")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(login.findChild<QLineEdit *>("Text1")->selectedText(), "Ann");

    QTest::keyClick(&login, Qt::Key_Escape);
    EXPECT_TRUE(login.Canceled);
    EXPECT_FALSE(login.isVisible());
}

TEST_F(OpenDatabaseTest, TheDemonstrationDatabaseIsKnownByItsFileNameInAnyLetterCase)
{
    const QString copy = dataPath("tessivo demo.TDB");
    ASSERT_TRUE(QFile::copy(programDir.filePath("Demo/Tessivo Demo.tdb"), copy));
    program().saveSetting("Settings", "DefaultLogin", "Ann");
    const QString notice =
        "* * * Demo Database:  Please log in as Pat Sample with no password * * *";
    t.dialogs.expect("frmLogin", [&](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit *>("Text1")->text(), "Pat Sample");
        EXPECT_EQ(dialog.findChild<QLabel *>("Label3")->text(), notice);
        return logIn("Pat Sampel")(dialog);
    });
    t.messages.expect("UserName or Password is incorrect");
    // A name mistyped comes again to be put right, under the same notice.
    t.dialogs.expect("frmLogin", [&](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit *>("Text1")->text(), "Pat Sampel");
        EXPECT_EQ(dialog.findChild<QLabel *>("Label3")->text(), notice);
        return logIn("Pat Sample")(dialog);
    });

    open(copy);

    ASSERT_TRUE(program().oZAD);
    EXPECT_EQ(setting("DefaultLogin"), "Pat Sample");
}

} // namespace

TEST_F(OpenDatabaseTest, LoggingInAnewFromAListsMenuKeepsTheListUntilTheClickIsHandled)
{
    // The login unloads the list whose menu was clicked: were it deleted while the menu still
    // handles the click, the menu would go with it.
    t.dialogs.expect("frmLogin", logIn("Ann"));
    open(newDatabase("Plant.tdb"));
    ShowMasterList(program(), nullptr, {});
    QPointer<QWidget> list = qobject_cast<QWidget *>(program().windows().find("frmMasterList"));
    ASSERT_TRUE(list);
    QAction *login = nullptr;
    QMenu *menu = nullptr;
    for (QAction *action : list->findChildren<QAction *>("Login as new User")) {
        for (QObject *shown : action->associatedObjects()) {
            if (auto *file = qobject_cast<QMenu *>(shown)) {
                login = action;
                menu = file;
            }
        }
    }
    ASSERT_TRUE(menu);
    const vuvIVU *session = program().oZAD.get();
    t.dialogs.expect("frmLogin", logIn("Ann"));
    menu->popup(list->mapToGlobal(QPoint(0, 0)));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(login).center());
    EXPECT_TRUE(list);
    EXPECT_EQ(program().oZAD.get(), session);

    QCoreApplication::processEvents(); // the login, once the click is handled
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(program().oZAD.get(), session);
    EXPECT_FALSE(list);
}
