// A database on a share that drops under a session: a save cut off says which file and what to
// do, Close Database closes whatever fails (told once), and a login once the share is back
// starts clean, with everything saved before the drop still there.
#include "app/common/Openers.h"
#include "app/common/ProgramEnd.h"
#include "app/documents/frmDocument.h"
#include "app/program/DatabaseFiles.h"
#include "app/reports/PrintReport.h"
#include "app/reports/ReportFiles.h"
#include "platform/data/DataError.h"
#include "platform/data/HeldPages.h"
#include "platform/data/Recordset.h"
#include "platform/data/WorkstationLock.h"
#include "platform/files/ShareWait.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/ShareWaitWindow.h"
#include "platform/ui/WindowWaiter.h"
#include "tests/app/program/ShellFixture.h"
#include "tests/dbadmin/LegacyFixtures.h"
#include "tests/support/ShareView.h"
#include "tests/support/UnwritableFile.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace {

/// Stops each wait for the share mounted at `share` as soon as its window shows, as a person who
/// will not wait does; `waitingFor` keeps what the first window said. A wait for another place
/// (a local file slow on a busy machine) is left to end by itself.
class WaitStopper
{
public:
    explicit WaitStopper(const QString &share)
    {
        QObject::connect(&m_clock, &QTimer::timeout, [this, share] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (qobject_cast<ShareWaitWindow *>(window) && window->isVisible()) {
                    const QString text = window->findChild<QLabel *>("lblWaitingFor")->text();
                    if (!text.contains(share))
                        continue;
                    if (waitingFor.isEmpty())
                        waitingFor = text;
                    if (!sinceStop.isValid())
                        sinceStop.start();
                    window->findChild<QPushButton *>("cmdStopWaiting")->click();
                }
        });
        m_clock.start(50);
    }

    QString waitingFor;
    /// Since Stop Waiting was first pressed.
    QElapsedTimer sinceStop;

private:
    QTimer m_clock;
};

class DroppedShareTest : public ShellFixture, public ::testing::WithParamInterface<ShareView::Drop>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_SHARE_VIEW(share);
        const QString file = newDatabase("Plant.tdb");
        LegacyFixtures::addDocuments(file, 20);
        onShare = share.filePath("Plant.tdb");
    }

    /// Where the share is mounted.
    QString shareFolder() const { return QFileInfo(onShare).absolutePath(); }

    void logIn()
    {
        t.dialogs.expect("frmLogin", ShellFixture::logIn("Ann"));
        QString path = onShare;
        OpenDatabaseFile(program(), path);
        ASSERT_TRUE(program().oZAD);
    }

    /// Logs in and opens the document list and, from it, the document "D1" (openDocument()).
    frmDocument *loggedInDocument()
    {
        logIn();
        if (!program().oZAD)
            return nullptr;
        ShowMasterList(program(), nullptr, {});
        return openDocument();
    }

    /// The document window of the document "D1", as a list would open it.
    frmDocument *openDocument()
    {
        ShowDocument(program(), "D1", program().oZAD->GetRecordset("SELECT * FROM Documents"), 0);
        return qobject_cast<frmDocument *>(program().windows().find("frmDocument"));
    }

    static void typeNotes(frmDocument *window, const QString &notes)
    {
        window->findChild<QPlainTextEdit *>("txtDocNotes")->setPlainText(notes);
    }

    /// The notes of "D1" as the folder itself holds them.
    QString storedNotes() const
    {
        return SqliteFile(dataPath("Plant.tdb"))
            .value("SELECT DocumentNotes FROM Documents WHERE DocumentID = 'D1'");
    }

    /// The windows loaded, the main window aside.
    QStringList otherWindows()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList names;
        for (QObject *window : program().windows().windows()) {
            if (window->objectName() != "frmPersonal")
                names << window->objectName();
        }
        return names;
    }

    /// Chooses File > Close Database in the main window, as a person does.
    void closeDatabaseFromTheMenu()
    {
        mainWindow()
            ->findChild<CommandBar *>("barMain")
            ->tool("bndFile", "Close Database")
            ->trigger();
    }

    /// Drops the share, then lets the time pass for which the program trusts its last look at
    /// the share (HeldPages::stampTrusted), so that its next transaction looks again: a share
    /// unmounted under open files answers them still, and only a look at the path tells.
    void dropShare(ShareView::Drop how)
    {
        share.drop(how);
        QThread::msleep(std::chrono::milliseconds(HeldPages::stampTrusted).count() + 100);
    }

    /// The refusal that a program on the server's own disk gets for the database; empty when it
    /// gets in.
    QString refusalOnTheServer() const
    {
        try {
            const WorkstationLock server(dataPath("Plant.tdb"));
        } catch (const DataError &e) {
            return e.description();
        }
        return {};
    }

    /// The session holds its database alone: its lock file is there and a program on the server's
    /// own disk is refused, also while the holder's looks and the retries of what an earlier try
    /// left run as their timers run them over fifteen seconds; and it saves.
    void expectHeldAlone()
    {
        for (int round = 0; round < 5; ++round) {
            EXPECT_TRUE(QFile::exists(dataPath("Plant.tdb.inuse"))) << round;
            EXPECT_TRUE(refusalOnTheServer().contains("file already in use")) << round;
            WorkstationLock::keepMarks();
            WorkstationLock::removeMarksLeft();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        frmDocument *document = openDocument();
        ASSERT_TRUE(document);
        typeNotes(document, "Saved under its own lock file");
        EXPECT_TRUE(document->SaveDocument());
        EXPECT_EQ(storedNotes(), "Saved under its own lock file");
    }

    ShareView share{dataDir.path()};
    QString onShare;
};

// The share drops while the login window shows (its server ended) and is mounted again at the
// same place: Login cannot reach the database, and Login once the share is back holds it under a
// lock file of its own, which keeps a program on the server's own disk out.
TEST_F(DroppedShareTest, ALoginTriedAgainAfterTheShareDroppedHoldsTheDatabaseAlone)
{
    t.dialogs.expect("frmLogin", [&](QDialog &dialog) {
        share.drop(ShareView::Drop::ServerGone);
        WorkstationLock::keepMarks(); // the holder's look meets the drop
        return ShellFixture::logIn("Ann")(dialog);
    });
    // The database, or its lock file where the folder still shows from what the kernel keeps.
    t.messages.expect("cannot be reached");
    t.dialogs.expect("frmLogin", [&](QDialog &dialog) {
        EXPECT_TRUE(share.mountAgain()) << share.unavailableReason().toStdString();
        WorkstationLock::removeMarksLeft(); // what the drop left goes once the share is back
        return ShellFixture::logIn("Ann")(dialog);
    });
    QString path = onShare;
    OpenDatabaseFile(program(), path);
    ASSERT_TRUE(program().oZAD);
    EXPECT_TRUE(t.messages.done());
    expectHeldAlone();
}

// The share stops answering under Login and the person stops waiting; once it answers again,
// Login holds the database under its lock file, which keeps a program on the server's own disk
// out, whatever the calls given up do as they end.
TEST_F(DroppedShareTest, ALoginTriedAgainAfterStopWaitingHoldsTheDatabaseAlone)
{
    WindowWaiter waiter([this] { CloseDatabaseGivenUp(program()); });
    const ShareWait::Installed waits(&waiter);
    std::optional<WaitStopper> stopper;
    t.dialogs.expect("frmLogin", [&](QDialog &dialog) {
        // What the view's kernel knows of the file holds for a second: then the login asks.
        QThread::msleep(1100);
        share.pause();
        stopper.emplace(shareFolder());
        return ShellFixture::logIn("Ann")(dialog);
    });
    t.messages.expect("The database \"" + onShare + "\" did not answer");
    t.dialogs.expect("frmLogin", [&](QDialog &dialog) {
        stopper.reset();
        share.resume();
        // The calls given up end once the share answers.
        const QDeadlineTimer ended(1000);
        while (!ended.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return ShellFixture::logIn("Ann")(dialog);
    });
    QString path = onShare;
    OpenDatabaseFile(program(), path);
    ASSERT_TRUE(program().oZAD);
    EXPECT_TRUE(t.messages.done());
    expectHeldAlone();
}

TEST_P(DroppedShareTest, CloseDatabaseClosesAndTheNextLoginStartsClean)
{
    frmDocument *document = loggedInDocument();
    ASSERT_TRUE(document);
    typeNotes(document, "Saved before the drop");
    ASSERT_TRUE(document->SaveDocument());

    dropShare(GetParam());

    // The save cut off names the file, what to do, and that the database goes with its windows:
    // that is told once.
    typeNotes(document, "Typed after the drop");
    const QString unreachable = "The database \"" + onShare + "\" cannot be reached";
    t.messages.expect(unreachable + QString(": the network share that holds it dropped"));
    EXPECT_FALSE(document->SaveDocument());
    const QString told = t.messages.shown().last().text;
    EXPECT_TRUE(told.contains("nothing that was saved before is lost", Qt::CaseInsensitive));
    EXPECT_TRUE(told.contains("opened again once the share or the file is back") ||
                told.contains("Open the database again once the share or the file is back"));
    EXPECT_TRUE(told.contains("It was closed with its windows"));
    EXPECT_TRUE(t.messages.done());

    // Close Database closes the session and every window, and tells nothing more.
    QString none;
    DatabaseCommand(program(), DatabaseCommands::Close, none);
    EXPECT_EQ(t.messages.shown().size(), 1);
    EXPECT_FALSE(program().oZAD);
    EXPECT_EQ(otherWindows(), QStringList());
    EXPECT_EQ(statusText(1), "Ready - No Database Loaded");

    ASSERT_TRUE(share.mountAgain()) << share.unavailableReason().toStdString();
    logIn();
    EXPECT_TRUE(t.messages.done());
    document = openDocument();
    ASSERT_TRUE(document);
    EXPECT_EQ(document->findChild<QPlainTextEdit *>("txtDocNotes")->toPlainText(),
              "Saved before the drop");
    typeNotes(document, "Saved after the share came back");
    EXPECT_TRUE(document->SaveDocument());
    EXPECT_EQ(storedNotes(), "Saved after the share came back");
    EXPECT_EQ(integrityOf(dataPath("Plant.tdb")), "ok");
}

// File > Close Database in the main window reads nothing before it closes: one message, and the
// session, its windows and its files are gone.
TEST_P(DroppedShareTest, CloseDatabaseFromTheMenuTellsOnceAndCloses)
{
    logIn();
    ShowMasterList(program(), nullptr, {});
    typeNotes(openDocument(), "Typed before the drop");
    dropShare(GetParam());

    t.messages.expect("The database \"" + onShare + "\" cannot be reached");
    closeDatabaseFromTheMenu();
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(t.messages.shown().size(), 1);
    EXPECT_FALSE(program().oZAD);
    EXPECT_EQ(otherWindows(), QStringList());
}

// View > Document List after the drop tells the file that cannot be reached, as every command
// does, with no other choice than OK, and leaves no empty list window.
TEST_P(DroppedShareTest, TheDocumentListTellsTheDropAndLeavesNoEmptyWindow)
{
    logIn();
    dropShare(GetParam());

    t.messages.expect("The database \"" + onShare + "\" cannot be reached");
    mainWindow()
        ->findChild<CommandBar *>("barMain")
        ->tool("bndView", "Master Document List")
        ->trigger();

    EXPECT_TRUE(t.messages.done());
    ASSERT_EQ(t.messages.shown().size(), 1);
    const Message &told = t.messages.shown().first();
    EXPECT_FALSE(told.text.contains("unexpected")) << told.text.toStdString();
    EXPECT_EQ(told.buttons, MsgButtons::OK);
    EXPECT_EQ(otherWindows(), QStringList());
}

// While the share's server is gone, an opening says so, naming the file, rather than that the
// file is no database.
TEST_F(DroppedShareTest, AnOpeningWhileTheShareIsGoneSaysItCannotBeReached)
{
    share.drop(ShareView::Drop::ServerGone);
    t.messages.expect("The database \"" + onShare + "\" cannot be reached");
    QString path = onShare;
    OpenDatabaseFile(program(), path);
    EXPECT_TRUE(t.messages.done());
    EXPECT_FALSE(program().oZAD);
}

// Opening another database after the drop tells the one that cannot be reached, and that it was
// closed, before the other is chosen: never over the main window of the other.
TEST_F(DroppedShareTest, AnotherDatabaseOpensAfterTheDroppedOneIsTold)
{
    logIn();
    ShowMasterList(program(), nullptr, {});
    share.drop(ShareView::Drop::ServerGone);
    const QString other = newDatabase("Other.tdb");

    t.messages.expect("The database \"" + onShare + "\" cannot be reached", MsgAnswer::OK,
                      [&] { EXPECT_TRUE(t.files.calls().isEmpty()) << "told before the choice"; });
    t.files.answer(other);
    t.dialogs.expect("frmLogin", ShellFixture::logIn("Ann"));
    QString path;
    OpenDatabaseFile(program(), path);
    EXPECT_TRUE(t.messages.done());
    EXPECT_TRUE(t.messages.shown().last().text.contains("It was closed with its windows"));
    ASSERT_TRUE(program().oZAD);
    EXPECT_EQ(program().cDatabasePath, other);
    EXPECT_EQ(t.messages.shown().size(), 1);
    EXPECT_EQ(otherWindows(), QStringList());
}

// A file the server behind the share will not open for writing (there: its own permissions,
// which the share leaves to the server to check; here: a file nobody may write) opens to be read
// only, and the login tells that cause and its remedy, not the share.
TEST_F(DroppedShareTest, AFileTheServerWillNotWriteIsToldByItsPermissions)
{
    // Another account's file, as a file put back by another account is.
    const QByteArray file = QFile::encodeName(dataPath("Plant.tdb"));
    if (::chown(file.constData(), 61401, 61401) != 0)
        GTEST_SKIP() << "giving a file to another account needs root";
    ASSERT_EQ(::chmod(file.constData(), 0644), 0);
    const UnwritableFile unwritable(dataPath("Plant.tdb"));
    if (!unwritable.ok())
        GTEST_SKIP() << "this file system cannot make a file nobody may write";
    t.messages.expect("You may only read \"" + onShare +
                      "\" here: this computer lets your account write the file, but the server "
                      "that holds it refused to open it for writing. The file's own permissions "
                      "on the server are the likely cause");
    logIn();
    EXPECT_TRUE(t.messages.done());
    EXPECT_TRUE(program().oZAD->ReadOnly());
    const QString told = t.messages.shown().last().text;
    // The commands are given for the file as the server names it.
    EXPECT_TRUE(told.contains("This computer shows its permissions as -rw-r--r--, owner "
                              "\"61401\": only its owner may write it. To make changes, ask the "
                              "administrator to let the company's group write the file on the "
                              "server, where a FUSE file system (" +
                              dataDir.path() + " on " + QFileInfo(onShare).path() +
                              ") holds it as \"" + dataPath("Plant.tdb") +
                              "\" (there: chgrp <group> and chmod 660 on the file)"))
        << told.toStdString();
    EXPECT_FALSE(told.contains("network places")) << told.toStdString();
    CloseDatabase(program());
}

// Exit after the drop ends the program without asking the windows to store what they hold,
// and tells that once.
TEST_F(DroppedShareTest, ExitTellsOnceAndEnds)
{
    logIn();
    ShowMasterList(program(), nullptr, {});
    typeNotes(openDocument(), "Typed before the drop");
    share.drop(ShareView::Drop::ServerGone);
    t.messages.expect("The database \"" + onShare + "\" cannot be reached");
    ExitProgram(program());
    EXPECT_TRUE(t.messages.done());
    EXPECT_FALSE(program().oZAD);
    EXPECT_EQ(otherWindows(), QStringList());
}

// Close Database and Exit while the share does not answer: the wait window tells what is
// waited for, and Stop Waiting ends either within a second, the database closed; once the share
// answers, its lock file goes and the file is sound.
TEST_F(DroppedShareTest, CloseDatabaseAndExitAreLeftWithStopWaiting)
{
    WindowWaiter waiter([this] { CloseDatabaseGivenUp(program()); });
    const ShareWait::Installed waits(&waiter);
    const struct
    {
        const char *name;
        std::function<void(Program &)> run;
        const char *waitedFor;
    } cases[] = {{"Close Database", CloseDatabase, "closing the database"},
                 {"Exit", ExitProgram, "closing the database"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        program().exiting = false;
        logIn();
        ShowMasterList(program(), nullptr, {});
        // What the view's kernel knows of the file holds for a second: then closing asks.
        QThread::msleep(1100);
        share.pause();
        std::optional<WaitStopper> stopper(std::in_place, shareFolder());
        t.messages.expect("The database \"" + onShare + "\" did not answer");
        c.run(program());
        ASSERT_TRUE(stopper->sinceStop.isValid()) << "no wait window";
        EXPECT_LT(stopper->sinceStop.elapsed(), 1000);
        EXPECT_TRUE(stopper->waitingFor.contains(c.waitedFor)) << stopper->waitingFor.toStdString();
        stopper.reset();
        EXPECT_FALSE(program().oZAD);
        EXPECT_TRUE(t.messages.done());
        EXPECT_EQ(otherWindows(), QStringList());

        share.resume();
        const QDeadlineTimer settled(10000);
        while (QFileInfo::exists(dataPath("Plant.tdb.inuse")) && !settled.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(QFileInfo::exists(dataPath("Plant.tdb.inuse")));
        EXPECT_EQ(integrityOf(dataPath("Plant.tdb")), "ok");
    }
}

// A share that stops answering in the middle of a save: the windows paint meanwhile, and a
// second on the program tells what it waits for. Stop Waiting tells that the database did not
// answer and closes it within two seconds, telling that what its windows held was not stored;
// nothing is written once the share answers again.
TEST_F(DroppedShareTest, StoppingTheWaitForAShareThatDoesNotAnswerClosesTheDatabase)
{
    WindowWaiter waiter([this] { CloseDatabaseGivenUp(program()); });
    const ShareWait::Installed waits(&waiter);
    frmDocument *document = loggedInDocument();
    ASSERT_TRUE(document);
    typeNotes(document, "Saved before");
    ASSERT_TRUE(document->SaveDocument());
    typeNotes(document, "Typed while the share does not answer");
    // What the view's kernel knows of the file holds for a second: then the save asks the server.
    QThread::msleep(1100);
    share.pause();
    QElapsedTimer sinceStop;
    QString waitingFor;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<ShareWaitWindow *>(window) && window->isVisible() &&
                !sinceStop.isValid()) {
                waitingFor = window->findChild<QLabel *>("lblWaitingFor")->text();
                sinceStop.start();
                window->findChild<QPushButton *>("cmdStopWaiting")->click();
            }
    });
    clock.start(50);
    // One message tells what was not saved and that the database was closed with its windows.
    // It has let go of the database: once the share answers, the calls left behind end and let
    // go of the file and its mark, while the message is still up.
    const QString notAnswered = "The database \"" + onShare + "\" did not answer";
    bool markGoneWhileTold = false;
    t.messages.expect(notAnswered, MsgAnswer::OK, [&] {
        share.resume();
        const QDeadlineTimer settled(10000);
        while (QFileInfo::exists(dataPath("Plant.tdb.inuse")) && !settled.hasExpired())
            QThread::msleep(50);
        markGoneWhileTold = !QFileInfo::exists(dataPath("Plant.tdb.inuse"));
    });
    EXPECT_FALSE(document->SaveDocument());
    ASSERT_TRUE(sinceStop.isValid());
    EXPECT_TRUE(waitingFor.contains("to answer: saving")) << waitingFor.toStdString();
    const QString told = t.messages.shown().first().text;
    EXPECT_TRUE(told.contains("othing that was saved before is lost")) << told.toStdString();
    EXPECT_TRUE(told.contains(
        "It was closed with its windows: what they held that was not saved could not be stored"));
    EXPECT_TRUE(markGoneWhileTold);
    while (program().oZAD && sinceStop.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    EXPECT_FALSE(program().oZAD);
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(t.messages.shown().size(), 1);
    EXPECT_EQ(otherWindows(), QStringList());
    EXPECT_EQ(storedNotes(), "Saved before");
    EXPECT_EQ(integrityOf(dataPath("Plant.tdb")), "ok");
}

// Closing a document window whose save waits for a share that does not answer: Stop Waiting
// asks no question whose answer could not be kept. One message tells what was not saved, and the
// window goes with the database.
TEST_F(DroppedShareTest, AWindowClosedWhileItsSaveIsStoppedAsksNothing)
{
    WindowWaiter waiter([this] { CloseDatabaseGivenUp(program()); });
    const ShareWait::Installed waits(&waiter);
    frmDocument *document = loggedInDocument();
    ASSERT_TRUE(document);
    typeNotes(document, "Typed while the share does not answer");
    QThread::msleep(1100);
    share.pause();
    const WaitStopper stopper(shareFolder());
    t.messages.expect("The database \"" + onShare + "\" did not answer");
    document->close();
    QElapsedTimer closing;
    closing.start();
    while (program().oZAD && closing.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    share.resume();
    EXPECT_FALSE(program().oZAD);
    EXPECT_TRUE(t.messages.done());
    ASSERT_EQ(t.messages.shown().size(), 1);
    EXPECT_EQ(t.messages.shown().first().buttons, MsgButtons::OK);
    EXPECT_TRUE(t.messages.shown().first().text.contains("It was closed with its windows"));
    EXPECT_EQ(otherWindows(), QStringList());
    EXPECT_NE(storedNotes(), "Typed while the share does not answer");
}

// A share that stops answering while the database is checked at its new place: the check's
// window tells what it waits for, and Stop Waiting tells that the database did not answer and
// offers no login over it.
TEST_F(DroppedShareTest, TheCheckAtANewPlaceGivenUpOffersNoLogin)
{
    const QString notAnswered = "The database \"" + onShare + "\" did not answer";
    t.messages.expect(notAnswered);
    // The check reads the file through the share as its window shows.
    const FileWorkShown stop([this](QDialog &) { share.pause(); });
    const WaitStopper stopper(shareFolder());
    QString path = onShare;
    OpenDatabaseFile(program(), path);
    share.resume();
    EXPECT_TRUE(t.messages.done());
    EXPECT_FALSE(program().oZAD);
}

// A share that does not answer as the opening begins (it looks first for what maintenance cut
// short left beside the file): Stop Waiting is told once, as the database that did not answer,
// and nothing opens.
TEST_F(DroppedShareTest, AnOpeningLeftWhileItsShareDoesNotAnswerIsToldOnce)
{
    WindowWaiter waiter([this] { CloseDatabaseGivenUp(program()); });
    const ShareWait::Installed waits(&waiter);
    share.pause();
    const WaitStopper stopper(shareFolder());
    t.messages.expect("The database \"" + onShare + "\" did not answer");
    QString path = onShare;
    OpenDatabaseFile(program(), path);
    share.resume();
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(t.messages.shown().size(), 1);
    EXPECT_TRUE(stopper.waitingFor.contains("to answer: opening Plant.tdb"))
        << stopper.waitingFor.toStdString();
    EXPECT_FALSE(program().oZAD);
}

// A share that stops answering during a maintenance step, as it starts or part way: the wait
// window shows over the step's window, and Stop Waiting ends the step at once, telling in one
// sentence that the database is as it was; once the share answers, what the step had begun is
// cleared, and the database is as it was to the byte.
TEST_F(DroppedShareTest, AMaintenanceStepLeftWhileItsShareDoesNotAnswerLeavesTheDatabase)
{
    WindowWaiter waiter([this] { CloseDatabaseGivenUp(program()); });
    const ShareWait::Installed waits(&waiter);
    struct Case
    {
        const char *name;
        const char *step;
        int pausedAt; ///< the percent of the new file made when the share stops answering
    };
    for (const Case &c :
         {Case{"compaction as it starts", "compaction", 0},
          Case{"compaction part way", "compaction", 20}, Case{"repair as it starts", "repair", 0},
          Case{"repair part way", "repair", 20}, Case{"conversion part way", "conversion", 20}}) {
        SCOPED_TRACE(c.name);
        const QString step = c.step;
        QFile::remove(dataPath("Big.tdb"));
        const QString file = maintenanceFixture("Big.tdb", step);
        const QByteArray before = contentOf(file);
        const QStringList filesBefore = databaseFiles();
        const QString onView = share.filePath("Big.tdb");

        // The share stops answering as the step's window shows, or part way: once the step's
        // new file holds `pausedAt` percent of the database's size, looked for on a thread of its
        // own, which a step quick under a busy window cannot outrun.
        std::atomic<bool> stepDone = false;
        QTimer watch;
        std::thread partWay;
        if (c.pausedAt == 0) {
            QObject::connect(&watch, &QTimer::timeout, [&] {
                for (QWidget *window : QApplication::topLevelWidgets())
                    if (window->findChild<QProgressBar *>("FileWorkProgress") &&
                        window->isVisible()) {
                        share.pause();
                        watch.stop();
                    }
            });
            watch.start(5);
        } else {
            partWay = std::thread([&] {
                const qint64 size = before.size() * c.pausedAt / 100;
                while (!stepDone) {
                    for (const QFileInfo &made :
                         QDir(dataDir.path()).entryInfoList({"Big.tdb.temp.*"}, QDir::Files))
                        if (made.size() >= size) {
                            share.pause();
                            return;
                        }
                    QThread::usleep(200);
                }
            });
        }
        // A call that waits where no wait window shows for it, perhaps on the window's own
        // thread, would hold the step for good: the share answers again after 20 seconds.
        std::thread unheld([&] {
            const QDeadlineTimer limit(20000);
            while (!stepDone && !limit.hasExpired())
                QThread::msleep(50);
            if (!stepDone)
                ::kill(share.serverProcess(), SIGCONT);
        });
        QElapsedTimer sinceStop;
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (qobject_cast<ShareWaitWindow *>(window) && window->isVisible() &&
                    !sinceStop.isValid()) {
                    sinceStop.start();
                    window->findChild<QPushButton *>("cmdStopWaiting")->click();
                }
        });
        stopper.start(50);
        qint64 told = -1;
        const auto expectStop = [&] {
            t.messages.expect("The " + step + " of \"" + onView +
                                  "\" was stopped, as the share that holds it did not answer: "
                                  "the database is as it was before it.",
                              MsgAnswer::OK, [&] { told = sinceStop.elapsed(); });
        };
        if (step == "conversion") {
            t.messages.expect("Tessivo has determined this database", MsgAnswer::Yes);
            t.messages.expect("Tessivo will make a backup");
            t.dialogs.expect("frmLogin", ShellFixture::logIn("Ann"));
            expectStop();
            QString path = onView;
            EXPECT_FALSE(ConvertToVersion2(program(), path));
        } else {
            expectStop();
            t.files.answer(onView);
            QString path;
            EXPECT_FALSE(DatabaseCommand(
                program(), step == "repair" ? DatabaseCommands::Repair : DatabaseCommands::Compact,
                path));
        }
        stepDone = true;
        unheld.join();
        if (partWay.joinable())
            partWay.join();
        EXPECT_TRUE(t.messages.done());
        ASSERT_TRUE(sinceStop.isValid()) << "no wait window";
        EXPECT_GE(told, 0);
        EXPECT_LT(told, 1000);

        share.resume();
        // The calls given up run once the share answers and may make their lock file before
        // they let it go: wait until the folder has stayed as it was for a second.
        const QDeadlineTimer settled(15000);
        QElapsedTimer asBefore;
        while (!settled.hasExpired() && !(asBefore.isValid() && asBefore.elapsed() >= 1000)) {
            if (databaseFiles() != filesBefore)
                asBefore.invalidate();
            else if (!asBefore.isValid())
                asBefore.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        EXPECT_EQ(databaseFiles(), filesBefore);
        EXPECT_TRUE(contentOf(file) == before);
    }
}

// A database closed because its share did not answer holds up no other: another database opens
// while the calls given up still wait for the share.
TEST_F(DroppedShareTest, AnotherDatabaseOpensWhileTheStoppedShareStillDoesNotAnswer)
{
    const QString other = newDatabase("Other.tdb");
    WindowWaiter waiter([this] { CloseDatabaseGivenUp(program()); });
    const ShareWait::Installed waits(&waiter);
    logIn();
    QThread::msleep(1100);
    share.pause();
    const WaitStopper stopper(shareFolder());
    const QString notAnswered = "The database \"" + onShare + "\" did not answer";
    t.messages.expect(notAnswered);
    ShowMasterList(program(), nullptr, {});
    QElapsedTimer closing;
    closing.start();
    while (program().oZAD && closing.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(program().oZAD);
    EXPECT_TRUE(stopper.waitingFor.contains("to answer: opening the document list"))
        << stopper.waitingFor.toStdString();

    t.dialogs.expect("frmLogin", ShellFixture::logIn("Ann"));
    QString path = other;
    OpenDatabaseFile(program(), path);
    share.resume();
    EXPECT_TRUE(program().oZAD);
    EXPECT_TRUE(t.messages.done());
}

// A report looks for its file beside the database away from the window, which waits for the
// share as for the database itself.
TEST_F(DroppedShareTest, AReportLooksForItsFileAwayFromTheWindow)
{
    WindowWaiter waiter([this] { CloseDatabaseGivenUp(program()); });
    const ShareWait::Installed waits(&waiter);
    logIn();
    const auto reports = program().oZAD->GetRecordset(
        "SELECT ReportID FROM ZADReporting WHERE ReportName = 'Document List'");
    ASSERT_FALSE(reports->Eof());
    const qint32 report = reports->value("ReportID").toInt();
    QString first, last;
    PrintReport(program(), report, "DocumentNumber", {}, 0, {}, 1, {}, 0, 0, first, last, {},
                false);
    QThread::msleep(1100);
    share.pause();
    const WaitStopper stopper(shareFolder());
    EXPECT_ANY_THROW(PrintReport(program(), report, "DocumentNumber", {}, 0, {}, 1, {}, 0, 0, first,
                                 last, {}, false));
    share.resume();
    EXPECT_TRUE(stopper.waitingFor.contains("to answer: opening the report"))
        << stopper.waitingFor.toStdString();
}

// The login brings the report files beside the database up to date away from the window, which
// waits for them as for the database: a share that stops answering then keeps no window from
// painting. The share is paused from the login on, and answers each call only once the window
// waits for it.
TEST_F(DroppedShareTest, TheLoginUpdatesTheReportFilesAwayFromTheWindow)
{
    struct Recorder : ShareWait::Waiter
    {
        explicit Recorder(ShareView &share) : share(share) {}
        void wait(ShareWait::Work &work) override
        {
            steps << work.step();
            if (!paused) {
                work.waitFor(std::chrono::minutes(1));
                return;
            }
            share.resume();
            work.waitFor(std::chrono::minutes(1));
            share.pause();
        }
        ShareView &share;
        bool paused = false;
        QStringList steps;
    } recorder(share);
    // The first login puts the report files beside the database.
    logIn();
    CloseDatabase(program());
    QFile earlier(dataPath("Revision Detail.rpt"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
    earlier.write(contentOf(TESSIVO_EARLIER_REVISION_DETAIL));
    earlier.close();

    const ShareWait::Installed waits(&recorder);
    t.dialogs.expect("frmLogin", [&](QDialog &dialog) {
        recorder.paused = true;
        share.pause();
        return ShellFixture::logIn("Ann")(dialog);
    });
    t.messages.expect("that came with an earlier version of Tessivo are now this version's");
    QString path = onShare;
    OpenDatabaseFile(program(), path);
    share.resume();
    ASSERT_TRUE(program().oZAD);
    EXPECT_TRUE(t.messages.done());
    // Each of its two steps waits for the paused share at least once; a busy machine may make
    // one wait twice.
    EXPECT_GE(recorder.steps.count("updating the report files"), 2)
        << recorder.steps.join(", ").toStdString();
    EXPECT_EQ(contentOf(dataPath("Revision Detail.rpt")),
              contentOf(programDir.filePath("Reporting/Revision Detail.rpt")));
}

// The lock file that the program could not delete when the share dropped goes within seconds of
// the share being mounted again, while the program runs on without the database.
TEST_P(DroppedShareTest, TheLockFileGoesOnceTheShareIsBack)
{
    logIn();
    dropShare(GetParam());
    t.messages.expect("The database \"" + onShare + "\" cannot be reached");
    closeDatabaseFromTheMenu();
    EXPECT_TRUE(t.messages.done());
    const QString lock = dataPath("Plant.tdb.inuse");
    EXPECT_TRUE(QFile::exists(lock));

    ASSERT_TRUE(share.mountAgain()) << share.unavailableReason().toStdString();
    const QDeadlineTimer deadline(10000);
    while (QFile::exists(lock) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    EXPECT_FALSE(QFile::exists(lock));
    logIn();
}

INSTANTIATE_TEST_SUITE_P(EachWay, DroppedShareTest,
                         ::testing::Values(ShareView::Drop::Unmounted, ShareView::Drop::ServerGone),
                         [](const ::testing::TestParamInfo<ShareView::Drop> &info) {
                             return info.param == ShareView::Drop::Unmounted ? "Unmounted"
                                                                             : "ServerGone";
                         });

} // namespace

namespace {

using ReplacedFileTest = ShellFixture;

// A backup put back (renamed into place) under a session: the next save is refused, naming the
// file, what to do and that the database was closed with its windows, in one message; Close
// Database tells nothing more, and neither file was written.
TEST_F(ReplacedFileTest, TheNextSaveIsRefusedAndCloseDatabaseCloses)
{
    const QString path = newDatabase("Plant.tdb");
    LegacyFixtures::addDocuments(path, 3);
    const QString backup = dataPath("Plant backup.tdb");
    ASSERT_TRUE(QFile::copy(path, backup));
    t.dialogs.expect("frmLogin", logIn("Ann"));
    QString opened = path;
    OpenDatabaseFile(program(), opened);
    ASSERT_TRUE(program().oZAD);
    ShowDocument(program(), "D1", program().oZAD->GetRecordset("SELECT * FROM Documents"), 0);
    auto *document = qobject_cast<frmDocument *>(program().windows().find("frmDocument"));
    ASSERT_TRUE(document);
    const QByteArray restored = contentOf(backup);
    ASSERT_EQ(
        std::rename(QFile::encodeName(backup).constData(), QFile::encodeName(path).constData()), 0);

    document->findChild<QPlainTextEdit *>("txtDocNotes")->setPlainText("Typed after the restore");
    const QString replaced =
        "The database \"" + path + "\" was replaced or moved while it was open";
    t.messages.expect(replaced);
    EXPECT_FALSE(document->SaveDocument());
    EXPECT_TRUE(t.messages.done());
    const QString told = t.messages.shown().last().text;
    EXPECT_TRUE(told.contains("nothing was saved just now")) << told.toStdString();
    // Told as the database closes, the way on is to open it again, not to close it.
    EXPECT_FALSE(told.contains("Close Database")) << told.toStdString();
    EXPECT_TRUE(told.contains("Open the database again (File > Open Database)"))
        << told.toStdString();
    EXPECT_TRUE(told.contains("It was closed with its windows")) << told.toStdString();

    frmPersonal::loaded(program())
        ->findChild<CommandBar *>("barMain")
        ->tool("bndFile", "Close Database")
        ->trigger();
    EXPECT_EQ(t.messages.shown().size(), 1);
    EXPECT_FALSE(program().oZAD);
    EXPECT_EQ(contentOf(path), restored);
}

} // namespace
