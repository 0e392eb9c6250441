#include "app/common/ProgramEnd.h"
#include "app/program/FileWork.h"
#include "dataserver/Rights.h"
#include "tests/dbadmin/LegacyFixtures.h"

#include "tests/app/program/ShellFixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTimer>
#include <atomic>
#include <thread>

namespace {

class FileMaintenanceTest : public ShellFixture
{
public:
    bool command(qint16 which)
    {
        QString path;
        return DatabaseCommand(program(), which, path);
    }
};

TEST_F(FileMaintenanceTest, AFileAnotherSessionHoldsIsRefusedAndLeftAlone)
{
    const QString file = newDatabase("Plant.tdb");
    LegacyFixtures::addDocuments(file, 200);
    vuvIVU otherSession;
    otherSession.Login("Ann", "", ConnectionStringOf(file));
    const QByteArray before = contentOf(file);

    for (const qint16 which : {DatabaseCommands::Compact, DatabaseCommands::Repair}) {
        SCOPED_TRACE(which);
        t.files.answer(file);
        t.messages.expect("file already in use");
        EXPECT_FALSE(command(which));
        EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Exclamation);
    }
    EXPECT_EQ(contentOf(file), before);
    EXPECT_EQ(databaseFiles(), QStringList{"Plant.tdb"});
}

TEST_F(FileMaintenanceTest, AFileThatIsNoTessivoDatabaseIsRefusedAsTheOpeningRefusesIt)
{
    QFile empty(dataPath("empty.tdb"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    t.files.answer(empty.fileName());
    t.messages.expect("That file is not recognized as a Tessivo Database");
    EXPECT_FALSE(command(DatabaseCommands::Compact)); // no "Compaction Completed"
    EXPECT_EQ(QFileInfo(empty.fileName()).size(), 0);
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Exclamation);
}

TEST_F(FileMaintenanceTest, TheOpenDatabaseIsClosedForTheWorkAndOpenedAgain)
{
    const QString file = newDatabase("Plant.tdb");
    LegacyFixtures::addDocuments(file, 2000);
    SqliteFile(file).exec("DELETE FROM Documents WHERE ID > 10");
    const qint64 before = QFileInfo(file).size();
    t.dialogs.expect("frmLogin", logIn("Ann"));
    QString path = file;
    OpenDatabaseFile(program(), path);
    const vuvIVU *session = program().oZAD.get();

    t.files.answer(file);
    // Told before the login, which would tell the note of the compaction otherwise.
    t.messages.expect("Compaction Completed");
    t.dialogs.expect("frmLogin", logIn("Ann"));
    EXPECT_TRUE(command(DatabaseCommands::Compact));

    EXPECT_LT(QFileInfo(file).size(), before);
    ASSERT_TRUE(program().oZAD);
    EXPECT_NE(program().oZAD.get(), session);
    EXPECT_EQ(statusText(1), "Ready");

    // Its login cancelled, the file stays closed.
    t.files.answer(file);
    t.dialogs.expect("frmLogin", cancel());
    t.messages.expect("has no damage; it was left unchanged.");
    EXPECT_TRUE(command(DatabaseCommands::Repair));
    EXPECT_FALSE(program().oZAD);
    EXPECT_EQ(statusText(1), "Ready - No Database Loaded");
}

TEST_F(FileMaintenanceTest, ADamagedFileIsRepaired)
{
    const QString file = newDatabase("Plant.tdb");
    LegacyFixtures::addDocuments(file, 3000);
    const int lost = damageMiddlePage(file, "Documents");
    ASSERT_NE(integrityOf(file), "ok");

    t.files.answer(file);
    t.messages.expect("Repair Completed\n\n\"" + file +
                      "\" now holds what could be saved: " + QString::number(3000 - lost) +
                      " documents, 0 revisions, 0 manuals and 1 user.\n\nRows that could not be "
                      "saved (1): documents (Documents): " +
                      QString::number(lost) +
                      " of 3000 rows.\n\nDocuments lost (known by their identifiers only) (" +
                      QString::number(lost) + "): ");
    EXPECT_TRUE(command(DatabaseCommands::Repair));
    const Message told = t.messages.shown().last();
    EXPECT_EQ(told.icon, MsgIcon::Exclamation);
    EXPECT_TRUE(told.text.endsWith("named in the details.\n\nThe damaged original was kept as \"" +
                                   dataPath("Plant.000") + "\"."))
        << told.text.toStdString();
    // Every lost document is named in the details, by the identifier its index kept.
    const QStringList gone = told.details.split('\n');
    EXPECT_EQ(gone.size(), lost + 1);
    for (const QString &id : gone.mid(1))
        EXPECT_EQ(
            SqliteFile(file).value("SELECT count(*) FROM Documents WHERE DocumentID = ?", {id}),
            "0")
            << id.toStdString();

    EXPECT_EQ(integrityOf(file), "ok");
    EXPECT_EQ(databaseFiles(), (QStringList{"Plant.000", "Plant.tdb"}));
    EXPECT_TRUE(t.messages.done());

    // A sound file is left as it is, and the user is told so.
    t.files.answer(file);
    t.messages.expect("Repair Completed\n\n\"" + file + "\" has no damage; it was left unchanged.");
    EXPECT_TRUE(command(DatabaseCommands::Repair));
    EXPECT_EQ(databaseFiles(), (QStringList{"Plant.000", "Plant.tdb"}));
    // No file chosen: nothing, and no message.
    t.files.answer("");
    EXPECT_FALSE(command(DatabaseCommands::Compact));
}

// A file cut short: its opening and its compaction name it, say that it is damaged and was left
// unchanged, and point to the repair; the repair saves what it still holds. One cut before its
// rows is left as it was by the repair, which says that it could save nothing.
TEST_F(FileMaintenanceTest, ADamagedFileIsNamedAndPointedToTheRepair)
{
    const QString file = newDatabase("Plant.tdb");
    LegacyFixtures::addDocuments(file, 2000);
    ASSERT_TRUE(QFile::resize(file, QFileInfo(file).size() / 2));
    const QByteArray cut = contentOf(file);
    const QString damaged = "The database \"" + file + "\" is damaged or cut short";
    const QString repair = "It was left unchanged. To save what can still be read, close the "
                           "database and choose File > Database Maintenance > Repair Database.";

    QString path = file;
    t.messages.expect(damaged);
    OpenDatabaseFile(program(), path);
    t.files.answer(file);
    t.messages.expect(damaged);
    EXPECT_FALSE(command(DatabaseCommands::Compact));
    for (const Message &shown : t.messages.shown())
        EXPECT_TRUE(shown.text.endsWith(repair)) << shown.text.toStdString();
    EXPECT_FALSE(program().oZAD);
    EXPECT_EQ(contentOf(file), cut);

    t.files.answer(file);
    t.messages.expect("was kept as \"" + dataPath("Plant.000") + "\".");
    EXPECT_TRUE(command(DatabaseCommands::Repair));
    EXPECT_EQ(integrityOf(file), "ok");

    const QString lost = newDatabase("Lost.tdb");
    ASSERT_TRUE(QFile::resize(lost, 100));
    t.files.answer(lost);
    t.messages.expect("Nothing could be saved from \"" + lost +
                      "\": it is damaged beyond repair. It was left unchanged.");
    EXPECT_FALSE(command(DatabaseCommands::Repair));
    EXPECT_EQ(QFileInfo(lost).size(), 100);
    EXPECT_TRUE(t.messages.done());
}

// A repair that saved no user warns that nobody can log in to the repaired file, and tells where
// the original is; unless the file's users are kept in another file, which the repair leaves.
TEST_F(FileMaintenanceTest, ARepairThatSavesNoUserSaysThatNobodyCanLogIn)
{
    const struct
    {
        const char *what;
        bool externalUsers;
        const char *saved;
        const char *lastParagraph;
    } cases[] = {
        {"the file's own users", false, "0 documents, 0 revisions, 0 manuals and 0 users.\n\n",
         "\n\nNobody can log in to it: no user could be saved. "},
        {"users kept in another file", true,
         "0 documents, 0 revisions and 0 manuals (its users are kept in another file).\n\n",
         "\n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = newDatabase("Plant.tdb");
        LegacyFixtures::addDocuments(file, 2000);
        if (c.externalUsers)
            SqliteFile(file).exec("UPDATE ZADConfig SET ExternalActionSystem = -1, "
                                  "UserDBLocation = ?",
                                  {dataPath("Users.tdb")});
        cutBeforeTable(file, "Users");

        t.files.answer(file);
        t.messages.expect("Repair Completed\n\n\"" + file +
                          "\" now holds what could be saved: " + c.saved);
        EXPECT_TRUE(command(DatabaseCommands::Repair));
        const Message &told = t.messages.shown().last();
        EXPECT_EQ(told.icon, MsgIcon::Exclamation);
        // The tables the cut took are named, the users' first of all.
        EXPECT_TRUE(told.text.contains("Rows that could not be saved ("))
            << told.text.toStdString();
        EXPECT_TRUE(told.text.endsWith(c.lastParagraph +
                                       QString("The damaged original was kept "
                                               "as \"") +
                                       dataPath("Plant.000") + "\"."))
            << told.text.toStdString();
        EXPECT_EQ(SqliteFile(file).value("SELECT count(*) FROM Users"), "0");
        EXPECT_EQ(databaseFiles(), (QStringList{"Plant.000", "Plant.tdb"}));
        QFile::remove(file);
        QFile::remove(dataPath("Plant.000"));
    }
}

// A repair that lost the workgroups tells it, and whom it leaves without one, with what to do;
// a super user who logs in afterwards is told again, until the users are in workgroups.
TEST_F(FileMaintenanceTest, LostWorkgroupsAreToldAtTheRepairAndToTheSuperUserAtLogin)
{
    const QString file = newDatabase("Plant.tdb");
    {
        SqliteFile f(file);
        f.exec("INSERT INTO ZADGroups (GroupID, GroupName, Access) VALUES (1, 'Engineering', "
               "'1111'), (2, 'Quality', '1010'), (3, 'Stores', '1'), (4, 'Office', '11')");
        for (int n = 2; n <= 12; ++n) {
            const QString id = QString("User%1").arg(n);
            f.exec("INSERT INTO Users (UserID, UserName) VALUES (?, ?)",
                   {id, QString("Person %1").arg(n, 2, 10, QChar('0'))});
            f.exec("INSERT INTO ZADProfiles (UserID, GroupID) VALUES (?, ?)", {id, n % 4 + 1});
        }
    }
    overwriteTablePages(file, "ZADGroups");

    t.files.answer(file);
    t.messages.expect("Rows that could not be saved (1): workgroups and their rights (ZADGroups): "
                      "4 of 4 rows.\n\nUsers left without a workgroup (11): Person 02; Person "
                      "03; Person 04; Person 05; Person 06; and 6 more, named in the details. "
                      "They hold none of the database's rights, so they find the Document, "
                      "Manual and User List unavailable. Log in as a super user, make their "
                      "workgroups again with their rights (File > Administrative Tools > "
                      "Workgroup Maintenance) and put each of these users into one (the "
                      "Workgroup box of User Maintenance).\n\nThe damaged original was kept");
    EXPECT_TRUE(command(DatabaseCommands::Repair));
    const Message repaired = t.messages.shown().last();
    EXPECT_EQ(repaired.icon, MsgIcon::Exclamation);
    EXPECT_TRUE(repaired.details.startsWith("Users left without a workgroup (11):\nPerson 02\n"))
        << repaired.details.toStdString();
    EXPECT_TRUE(repaired.details.endsWith("\nPerson 12")) << repaired.details.toStdString();
    EXPECT_EQ(integrityOf(file), "ok");

    // The super user is told at login, and each user without a workgroup.
    QString path = file;
    t.dialogs.expect("frmLogin", logIn("Ann"));
    t.messages.expect("Some users of \"" + file +
                      "\" belong to a workgroup that the database does not have (a repair of the "
                      "damaged file may have lost it).\n\nUsers left without a workgroup (11): "
                      "Person 02;");
    OpenDatabaseFile(program(), path);
    ASSERT_TRUE(program().oZAD);
    EXPECT_EQ(t.messages.shown().last().details, repaired.details);
    EXPECT_TRUE(t.messages.done());
    // A user who lost his workgroup is told at his own login what it means and whom to ask,
    // by name.
    t.dialogs.expect("frmLogin", logIn("Person 02"));
    t.messages.expect("Your workgroup in \"" + file +
                      "\" is missing from the database (a repair of the damaged file may have "
                      "lost it), so you hold none of its rights: the Document, Manual and User "
                      "List are unavailable to you. Ask a super user of the database (Ann) to "
                      "put you into a workgroup");
    OpenDatabaseFile(program(), path);
    ASSERT_TRUE(program().oZAD);
    EXPECT_FALSE(program().oZAD->UserAccess(urviewuserdetail));
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Exclamation);

    // Once every user is in a workgroup that exists, the super user is told nothing.
    SqliteFile(file).exec("INSERT INTO ZADGroups (GroupID, GroupName) VALUES (1, 'A'), (2, 'B'), "
                          "(3, 'C'), (4, 'D')");
    t.dialogs.expect("frmLogin", logIn("Ann"));
    OpenDatabaseFile(program(), path);
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(t.messages.shown().size(), 3);
}

/// Lets the program `ending` end as it does once the system asked it to (EndProgramOnRequest
/// tries again from the event loop until nothing is open).
void waitForTheEnd(Program &ending)
{
    const QDeadlineTimer deadline(30000);
    while (!ending.exiting && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(ending.exiting);
}

// What a repair or a compaction has to tell survives the program's end: a logout while the
// work runs cuts it, leaving the database as it was; a logout while its result is up, or a kill
// once the new file is in place, leaves the new file with its report; a kill while it works
// leaves what the next opening clears. The next login of a super user tells each whole, once.
TEST_F(FileMaintenanceTest, WhatAStepEndedByALogoutHadToTellIsToldAtTheNextSuperUserLogin)
{
    enum class Cut { WhileItWorks, WhileItsResultIsUp, KilledOnceReplaced, KilledWhileItWorks };
    struct Case
    {
        const char *name;
        qint16 command;
        Cut cut;
    };
    const Case cases[] = {
        {"repair, logout while it works", DatabaseCommands::Repair, Cut::WhileItWorks},
        {"repair, logout while its result is up", DatabaseCommands::Repair,
         Cut::WhileItsResultIsUp},
        {"repair, killed once the file is replaced", DatabaseCommands::Repair,
         Cut::KilledOnceReplaced},
        {"compaction, logout while it works", DatabaseCommands::Compact, Cut::WhileItWorks},
        {"compaction, killed while it works", DatabaseCommands::Compact, Cut::KilledWhileItWorks},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString("Plant%1").arg(++n);
        const QString file = newDatabase(name + ".tdb");
        LegacyFixtures::addDocuments(file, 3000);
        const bool repair = c.command == DatabaseCommands::Repair;
        const int lost = repair ? damageMiddlePage(file, "Documents") : 0;
        const QByteArray before = contentOf(file);
        const QString result = repair ? "Repair Completed" : "Compaction Completed";
        const QString step = repair ? "repair" : "compaction";

        std::optional<Message> shown;
        if (c.cut == Cut::KilledOnceReplaced) {
            vuvIVUDataBase().Repair(file);
        } else if (c.cut == Cut::KilledWhileItWorks) {
            // What the killed step left beside the database.
            QFile left(file + ".temp.compact");
            ASSERT_TRUE(left.open(QIODevice::WriteOnly));
            left.write("part of the compacted file");
        } else {
            TestProgram run(programDir.path());
            QString workedOn;
            run.files.answer(file);
            if (c.cut == Cut::WhileItWorks) {
                // The request comes as the work's window shows, well before the work is done.
                const FileWorkShown logout([&](QDialog &) {
                    QTimer::singleShot(0, [&] { EndProgramOnRequest(run.program()); });
                });
                EXPECT_FALSE(DatabaseCommand(run.program(), c.command, workedOn));
            } else {
                run.messages.expect(result, MsgAnswer::OK,
                                    [&] { EndProgramOnRequest(run.program()); });
                EXPECT_TRUE(DatabaseCommand(run.program(), c.command, workedOn));
                shown = run.messages.shown().last();
            }
            waitForTheEnd(run.program());
            EXPECT_TRUE(run.messages.done());
        }
        const bool cut = c.cut == Cut::WhileItWorks || c.cut == Cut::KilledWhileItWorks;
        if (cut) {
            EXPECT_TRUE(contentOf(file) == before);
        }
        if (c.cut == Cut::WhileItWorks) {
            EXPECT_EQ(databaseFiles().filter(name + ".tdb."), QStringList{name + ".tdb.stopped"});
        }

        TestProgram next(programDir.path());
        QString path = file;
        // The file a repair left damaged is told so at its opening, and opened as it is.
        const auto expectDamage = [&] {
            if (cut && repair)
                next.messages.expect("is damaged: the check at its first opening here found",
                                     MsgAnswer::No);
        };
        expectDamage();
        next.dialogs.expect("frmLogin", logIn("Ann"));
        if (cut)
            next.messages.expect("The " + step + " of \"" + file + "\" was " +
                                 (c.cut == Cut::WhileItWorks ? "stopped by a logout at "
                                                             : "cut off when Tessivo ended at "));
        else
            next.messages.expect(
                repair
                    ? "Tessivo ended before it could tell what the repair of \"" + file + "\" on "
                    : "Compaction Completed\n\nThe compaction of \"" + file + "\" on ");
        OpenDatabaseFile(next.program(), path);
        ASSERT_TRUE(next.program().oZAD);
        ASSERT_TRUE(next.messages.done());
        const Message told = next.messages.shown().last();
        if (cut) {
            EXPECT_TRUE(told.text.endsWith(": the database is as it was before it."))
                << told.text.toStdString();
        } else if (shown && repair) {
            EXPECT_TRUE(told.text.endsWith("\n\n" + shown->text)) << told.text.toStdString();
            EXPECT_EQ(told.details, shown->details);
        }
        if (repair && !cut) {
            EXPECT_TRUE(told.text.contains(
                "Repair Completed\n\n\"" + file +
                "\" now holds what could be saved: " + QString::number(3000 - lost) + " documents"))
                << told.text.toStdString();
            EXPECT_TRUE(told.text.endsWith("The damaged original was kept as \"" +
                                           dataPath(name + ".000") + "\"."))
                << told.text.toStdString();
            // Every lost document is named, as the repair named it.
            EXPECT_EQ(told.details.split('\n').size(), lost + 1);
        } else if (!cut) {
            EXPECT_TRUE(told.text.endsWith("was completed; Tessivo ended before it could tell so."))
                << told.text.toStdString();
        }

        // Told once.
        const qsizetype toldBefore = next.messages.shown().size();
        expectDamage();
        next.dialogs.expect("frmLogin", logIn("Ann"));
        OpenDatabaseFile(next.program(), path);
        EXPECT_EQ(next.messages.shown().size(), toldBefore + (cut && repair ? 1 : 0));
        EXPECT_TRUE(next.messages.done());
        EXPECT_EQ(databaseFiles().filter(name + ".tdb.stopped"), QStringList());
    }
}

TEST_F(FileMaintenanceTest, FileWorkRunsAwayFromTheWindowsAndCannotBeStartedTwice)
{
    std::atomic<bool> release = false;
    bool secondRan = true;
    bool windowShown = false;
    // While the work runs the program's event loop goes on: the timer fires, the progress
    // window is up, and a second piece of work is refused.
    QTimer::singleShot(0, [&] {
        windowShown = QApplication::activeModalWidget() &&
                      QApplication::activeModalWidget()->objectName() == "FileWorkDialog";
        secondRan = RunFileWork(program(), "Second", [] {});
        release = true;
    });
    EXPECT_TRUE(RunFileWork(program(), "Compacting Database . . .", [&] {
        while (!release)
            std::this_thread::yield();
    }));
    EXPECT_TRUE(windowShown);
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(t.messages.beeps(), 1);
    EXPECT_FALSE(program().fileWorkBusy);

    // What the work throws arrives here.
    EXPECT_THROW(RunFileWork(program(), "Failing", [] { throw DataError(3045, "x", "held"); }),
                 DataError);
    EXPECT_TRUE(RunFileWork(program(), "Again", [] {}));
}

} // namespace
