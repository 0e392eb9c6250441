#include "dbadmin/vuvIVUDataBase.h"

#include "LegacyFixtures.h"
#include "SqliteFile.h"
#include "dbadmin/MaintenanceNote.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"

#include "tests/dbadmin/FolderFixture.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>

#include <gtest/gtest.h>

namespace {

class CompactRepairTest : public FolderFixture
{
protected:
    /// A current file with `documents` documents.
    QString currentFile(int documents)
    {
        const QString file = path("Plant.tdb");
        db.NewDatabase(file, "Ann", "", true);
        LegacyFixtures::addDocuments(file, documents);
        return file;
    }
    /// A current file of 200 documents, each with three revisions (the last current), an
    /// approval of each, an owner, an approver, a place in a manual and a released copy, and of
    /// 300 users in a workgroup.
    QString registerFile()
    {
        const QString file = path("Plant.tdb");
        db.NewDatabase(file, "Ann", "", true);
        constexpr int documents = 200;
        constexpr int users = 300;
        SqliteFile f(file);
        f.exec("BEGIN");
        f.exec("INSERT INTO ZADGroups (GroupID, GroupName, Access) VALUES (1, 'Staff', '1')");
        f.exec("INSERT INTO Manuals (ManualID, ManualName) VALUES ('M1', 'Quality manual')");
        for (int u = 2; u < users + 2; ++u) {
            const QString id = QString("User%1").arg(u);
            const QString name = QString("Person %1").arg(u, 3, 10, QChar('0'));
            f.exec("INSERT INTO Users (UserID, UserName, UserNotes) VALUES (?, ?, ?)",
                   {id, name, QString("notes ").repeated(20)});
            f.exec("INSERT INTO ZADProfiles (UserID, UserName, GroupID) VALUES (?, ?, 1)",
                   {id, name});
        }
        for (int d = 0; d < documents; ++d) {
            const QString id = QString("D%1").arg(d);
            const QString owner = QString("User%1").arg(2 + d % users);
            const QString approver = QString("User%1").arg(2 + (d * 7 + 1) % users);
            for (const char *level : {"A", "B", "C"}) {
                const bool current = QString(level) == "C";
                f.exec("INSERT INTO Revisions (DocumentID, RevisionLevel, RevisionStatus, "
                       "ChangeDescription) VALUES (?, ?, ?, ?)",
                       {id, level, current ? 1 : 0, QString("a change ").repeated(30)});
                f.exec("INSERT INTO ApprovalRouting (RevID, UserID, ApprovalStatus) VALUES "
                       "(last_insert_rowid(), ?, 1)",
                       {approver});
            }
            f.exec("INSERT INTO Documents (DocumentID, DocumentNumber, DocumentTitle, "
                   "RevisionLevel, Controlled, CurrentRevID) VALUES (?, ?, ?, 'C', -1, (SELECT "
                   "max(RevisionID) FROM Revisions))",
                   {id, QString("SP-%1").arg(d, 3, 10, QChar('0')), QString("Title %1").arg(d)});
            f.exec("INSERT INTO Owners (DocumentID, UserID) VALUES (?, ?)", {id, owner});
            f.exec("INSERT INTO Routing (UserID, DocumentID, ListOrder) VALUES (?, ?, 1)",
                   {approver, id});
            f.exec("INSERT INTO ManualContents (ManualID, DocumentID) VALUES ('M1', ?)", {id});
            // A copy of a document names the manual "0", none.
            f.exec("INSERT INTO Personals (UserID, DocumentID, ManualID, RevisionID, HardCopy) "
                   "VALUES (?, ?, '0', (SELECT CurrentRevID FROM Documents WHERE DocumentID = ?), "
                   "-1)",
                   {owner, id, id});
        }
        f.exec("COMMIT");
        return file;
    }
    /// Expects `operation` to be refused while a session holds the file, which stays as it was.
    void expectRefusedWhileInUse(const QString &file, const std::function<void()> &operation)
    {
        const QByteArray before = contentOf(file);
        DatabaseLock session(file, DatabaseLock::Mode::Shared);
        // The session's own mark is there while it holds the file.
        const QStringList filesBefore = filesInDir();
        try {
            operation();
            ADD_FAILURE() << "no error raised";
        } catch (const DataError &e) {
            EXPECT_EQ(e.number(), EngineError::FileInUse);
            EXPECT_FALSE(e.description().isEmpty());
        }
        EXPECT_EQ(contentOf(file), before);
        EXPECT_EQ(filesInDir(), filesBefore);
    }
};

TEST_F(CompactRepairTest, CompactionKeepsEveryRowInASmallerFile)
{
    const QString file = currentFile(2000);
    SqliteFile(file).exec("DELETE FROM Documents WHERE ID > 100");
    const QStringList rows = SqliteFile(file).dump();
    const qint64 before = QFileInfo(file).size();
    // A copy left by an earlier compaction that was cut short.
    QFile stale(file + ".temp.compact");
    stale.open(QIODevice::WriteOnly);
    stale.write("left over");
    stale.close();

    db.Compact(file);

    EXPECT_LT(QFileInfo(file).size(), before);
    EXPECT_EQ(integrityOf(file), "ok");
    EXPECT_EQ(SqliteFile(file).dump(), rows);
    // The compaction cut short is noted for the next login of a super user.
    EXPECT_EQ(filesInDir(), QStringList({"Plant.tdb", "Plant.tdb.stopped"}));
}

TEST_F(CompactRepairTest, CompactionGivesAFileOfAnEarlierBuildTheIndexesListsAreReadThrough)
{
    const QString file = currentFile(20);
    SqliteFile(file).exec("DROP INDEX Documents_SpeedTitle");

    db.Compact(file);

    EXPECT_EQ(SqliteFile(file).value("SELECT sql FROM sqlite_schema WHERE name = "
                                     "'Documents_SpeedTitle'"),
              "CREATE INDEX \"Documents_SpeedTitle\" ON \"Documents\" (\"DocumentTitle\" ASC, "
              "\"SecurityLevel\" ASC)");
    EXPECT_EQ(integrityOf(file), "ok");
}

TEST_F(CompactRepairTest, CompactionIsRefusedWhileTheFileIsInUseAndFailsForAMissingFile)
{
    const QString file = currentFile(10);
    expectRefusedWhileInUse(file, [&] { db.Compact(file); });
    try {
        db.Compact(path("missing.tdb"));
        FAIL() << "no error raised";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), EngineError::FileNotFound);
    }
    EXPECT_FALSE(QFile::exists(path("missing.tdb")));
}

TEST_F(CompactRepairTest, AFileThatIsNoDatabaseOfTheSystemIsNeitherCompactedNorRepaired)
{
    // The engine reads an empty file as an empty database, and a file of another program as
    // one without the system's tables: compacted or repaired, either would leave an empty
    // database.
    const QString other = path("other.tdb");
    SqliteFile(other).exec("CREATE TABLE Parts (Name TEXT)");
    const QByteArray otherContent = contentOf(other);
    const struct
    {
        const char *name;
        std::function<void(const QString &)> run;
        const char *done;
    } operations[] = {
        {"compaction", [&](const QString &file) { db.Compact(file); }, "compacted"},
        {"repair", [&](const QString &file) { db.Repair(file); }, "repaired"},
    };
    const struct
    {
        QString file;
        QByteArray content;
        QString refusal;
    } cases[] = {
        {path("empty.tdb"), "", "is not a Tessivo database; it was not %1."},
        {other, otherContent, "is not a Tessivo database; it was not %1."},
        {path("notes.tdb"), QByteArray(4096, 'x'), "the file is not a database."},
    };
    for (const auto &operation : operations) {
        for (const auto &c : cases) {
            SCOPED_TRACE(operation.name + (" of " + c.file.toStdString()));
            QFile file(c.file);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
            file.close();
            try {
                operation.run(c.file);
                ADD_FAILURE() << "no error raised";
            } catch (const DataError &e) {
                EXPECT_TRUE(e.description().contains(c.file)) << e.description().toStdString();
                EXPECT_TRUE(e.description().endsWith(c.refusal.arg(operation.done)))
                    << e.description().toStdString();
            }
            EXPECT_EQ(contentOf(c.file), c.content);
            EXPECT_EQ(filesInDir().filter(".temp."), QStringList());
        }
    }
}

// The check of a database at a new place: a sound file says nothing and tells its progress up
// to the end; a copy taken while a session saved, and a damaged page, are found; the original
// of the copy stays sound.
TEST_F(CompactRepairTest, TheQuickCheckFindsACopyTakenMidSaveAndADamagedPage)
{
    const QString file = currentFile(300);
    QList<double> told;
    EXPECT_EQ(vuvIVUDataBase::QuickCheck(file,
                                         [&](double done) {
                                             told << done;
                                             return true;
                                         }),
              QStringList());
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.last(), 1.0);

    const QString copy = path("Copy.tdb");
    copyTakenMidSave(file, copy);
    EXPECT_EQ(vuvIVUDataBase::QuickCheck(file), QStringList());
    // One finding a line, at most twenty, as the program lists them.
    const QStringList found = vuvIVUDataBase::QuickCheck(copy).value();
    EXPECT_FALSE(found.isEmpty());
    EXPECT_LE(found.size(), 20);
    for (const QString &line : found)
        EXPECT_FALSE(line.contains('\n') || line.startsWith("***")) << line.toStdString();

    const QString damaged = path("Damaged.tdb");
    ASSERT_TRUE(QFile::copy(file, damaged));
    damageMiddlePage(damaged, "Documents");
    // The check stops at the page: that is told as a finding, with no remedy of its own.
    EXPECT_EQ(vuvIVUDataBase::QuickCheck(damaged).value(),
              QStringList{"the check had to stop at a part of the file that cannot be read: it "
                          "is damaged or cut short"});
}

// The check tells how far it has got from the first pages it copies on, through the pages it
// reads as it checks the copy, and stops at its next read when asked at any moment. Its copy
// goes from the temporary folder, however the check ends.
TEST_F(CompactRepairTest, TheQuickCheckTellsThePagesReadAndStopsWhenAsked)
{
    const QString file = currentFile(4000);
    QTemporaryDir temporary;
    const QByteArray earlier = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const auto restored = qScopeGuard([&] { qputenv("TMPDIR", earlier); });

    QList<double> told;
    EXPECT_EQ(vuvIVUDataBase::QuickCheck(file,
                                         [&](double done) {
                                             told << done;
                                             return true;
                                         }),
              QStringList());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.last(), 1.0);
    // Told from the first pages copied on, and at each page the check reads.
    EXPECT_LT(told.first(), 0.2);
    EXPECT_GT(told.size(), SqliteFile(file).value("PRAGMA page_count").toInt());
    EXPECT_TRUE(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));

    for (const double stopAt : {0.0, 0.3, 0.5}) {
        bool stopped = false;
        int toldAfter = 0;
        EXPECT_EQ(vuvIVUDataBase::QuickCheck(file,
                                             [&](double done) {
                                                 toldAfter += stopped;
                                                 stopped = stopped || done >= stopAt;
                                                 return !stopped;
                                             }),
                  std::nullopt)
            << stopAt;
        EXPECT_EQ(toldAfter, 0) << stopAt;
        EXPECT_TRUE(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    }
}

TEST_F(CompactRepairTest, RepairLeavesASoundFileAndAMissingPathAlone)
{
    const QString file = currentFile(10);
    const QByteArray before = contentOf(file);
    EXPECT_EQ(db.Repair(file).backup, QString());
    EXPECT_EQ(db.Repair(path("missing.tdb")).backup, QString());
    EXPECT_EQ(contentOf(file), before);
    EXPECT_EQ(filesInDir(), QStringList{"Plant.tdb"});
}

TEST_F(CompactRepairTest, RepairCopiesEveryRowThatCanStillBeRead)
{
    const QString file = currentFile(3000);
    const QStringList rows = SqliteFile(file).dump();
    const int lost = damageMiddlePage(file, "Documents");
    ASSERT_NE(integrityOf(file), "ok");
    const QByteArray damaged = contentOf(file);

    EXPECT_EQ(db.Repair(file).backup, path("Plant.000"));

    EXPECT_EQ(integrityOf(file), "ok");
    EXPECT_EQ(contentOf(path("Plant.000")), damaged);
    const QStringList repaired = SqliteFile(file).dump();
    EXPECT_EQ(repaired.size(), rows.size() - lost);
    for (const QString &row : repaired)
        EXPECT_TRUE(rows.contains(row)) << row.toStdString();
    // The counters go on after the rows kept.
    EXPECT_EQ(SqliteFile(file).value("SELECT seq FROM sqlite_sequence WHERE name = 'Documents'"),
              "3000");
    EXPECT_EQ(filesInDir(), (QStringList{"Plant.000", "Plant.tdb"}));
}

TEST_F(CompactRepairTest, RepairSavesWhatAFileCutShortStillHolds)
{
    const QString file = currentFile(3000);
    const QStringList rows = SqliteFile(file).dump();
    ASSERT_TRUE(QFile::resize(file, QFileInfo(file).size() * 2 / 3));
    const QByteArray cut = contentOf(file);

    EXPECT_EQ(db.Repair(file).backup, path("Plant.000"));

    EXPECT_EQ(integrityOf(file), "ok");
    EXPECT_EQ(contentOf(path("Plant.000")), cut);
    // The configuration lies at the start of the file, the documents all through it.
    EXPECT_EQ(SqliteFile(file).value("SELECT count(*) FROM ZADConfig"), "1");
    const int documents = SqliteFile(file).value("SELECT count(*) FROM Documents").toInt();
    EXPECT_GT(documents, 0);
    EXPECT_LT(documents, 3000);
    const QStringList repaired = SqliteFile(file).dump();
    for (const QString &row : repaired)
        EXPECT_TRUE(rows.contains(row)) << row.toStdString();
}

// The repair counts what the repaired file holds, so that the user learns what was lost. A file
// cut before its users keeps none, and nobody could log in to it, unless its users are kept in
// another file.
TEST_F(CompactRepairTest, RepairCountsTheRecordsTheRepairedFileKeeps)
{
    const struct
    {
        const char *what;
        bool externalUsers;
        // Damages the file; returns how many documents it keeps.
        std::function<qint64(const QString &)> damage;
        std::optional<qint64> users;
    } cases[] = {
        {"a damaged page of documents", false,
         [](const QString &file) { return 3000 - damageMiddlePage(file, "Documents"); }, 1},
        {"cut before its users", false,
         [](const QString &file) {
             cutBeforeTable(file, "Users");
             return 0;
         },
         0},
        {"cut before its users, which are kept in another file", true,
         [](const QString &file) {
             cutBeforeTable(file, "Users");
             return 0;
         },
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = currentFile(3000);
        {
            SqliteFile f(file);
            f.exec("INSERT INTO Manuals (ManualID, ManualName) VALUES ('M1', 'Quality manual')");
            f.exec("INSERT INTO Revisions (DocumentID, RevisionLevel) VALUES ('D1', 'A'), "
                   "('D1', 'B')");
            if (c.externalUsers)
                f.exec("UPDATE ZADConfig SET ExternalActionSystem = -1, UserDBLocation = ?",
                       {path("Users.tdb")});
        }
        const qint64 documents = c.damage(file);

        const vuvIVUDataBase::RepairResult result = db.Repair(file);

        EXPECT_EQ(result.backup, path("Plant.000"));
        EXPECT_EQ(result.documents, documents);
        // The revisions of a document that was lost go with it.
        EXPECT_EQ(result.revisions, documents > 0 ? 2 : 0);
        EXPECT_EQ(result.manuals, 1);
        EXPECT_EQ(result.users, c.users);
        EXPECT_EQ(SqliteFile(file).value("SELECT count(*) FROM Documents").toLongLong(), documents);
        QFile::remove(file);
        QFile::remove(result.backup);
    }
}

// The repair tells each table that lost rows, with the rows the damaged file held where the
// damage left them countable (a table's index may be whole where its pages are not), and the
// users whose workgroup was lost: they would be left with none of its rights.
TEST_F(CompactRepairTest, RepairTellsTheRowsItLostAndWhoIsLeftWithoutAWorkgroup)
{
    const QString file = currentFile(3000);
    {
        SqliteFile f(file);
        f.exec("INSERT INTO ZADGroups (GroupID, GroupName, Access) VALUES (1, 'Engineering', "
               "'1111'), (2, 'Quality', '1010')");
        f.exec("INSERT INTO Users (UserID, UserName) VALUES ('User2', 'Bea'), ('User3', 'Carl'), "
               "('User4', 'Dora')");
        // Dora is in no workgroup, a new user's state; Ed's profile alone keeps his name.
        f.exec("INSERT INTO ZADProfiles (UserID, GroupID) VALUES ('User2', 2), ('User3', 1), "
               "('User4', NULL)");
        f.exec("INSERT INTO ZADProfiles (UserID, UserName, GroupID) VALUES ('User9', 'Ed', 2)");
    }
    overwriteTablePages(file, "ZADGroups");
    // A table without an index cannot be counted once its pages are gone.
    overwriteTablePages(file, "DocumentConfig");
    const int documentsLost = damageMiddlePage(file, "Documents");

    const vuvIVUDataBase::RepairResult result = db.Repair(file);

    ASSERT_EQ(result.backup, path("Plant.000"));
    ASSERT_EQ(result.lost.size(), 3);
    EXPECT_EQ(result.lost[0].table, "ZADGroups");
    EXPECT_EQ(result.lost[0].held, 2);
    EXPECT_EQ(result.lost[0].kept, 0);
    EXPECT_EQ(result.lost[1].table, "DocumentConfig");
    EXPECT_EQ(result.lost[1].held, std::nullopt);
    EXPECT_EQ(result.lost[1].kept, 0);
    EXPECT_EQ(result.lost[2].table, "Documents");
    EXPECT_EQ(result.lost[2].held, 3000);
    EXPECT_EQ(result.lost[2].kept, 3000 - documentsLost);
    // The super user and a user in no workgroup are not among them, nor Ed, whose profile
    // names a user the file does not hold: he is told as lost, and his profile goes.
    EXPECT_EQ(result.usersWithoutWorkgroup, (QStringList{"Bea", "Carl"}));
    EXPECT_EQ(result.lostRecords.users, QStringList{"Ed"});

    // Damaged indexes lose no row: the rows are counted through the table itself.
    const QString other = path("Other.tdb");
    db.NewDatabase(other, "Ann", "", true);
    LegacyFixtures::addDocuments(other, 3000);
    for (const QStringList &index :
         SqliteFile(other).rows("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                "tbl_name = 'Documents'"))
        overwriteTablePages(other, index[0]);
    const vuvIVUDataBase::RepairResult whole = db.Repair(other);
    EXPECT_EQ(whole.backup, path("Other.000"));
    EXPECT_EQ(whole.documents, 3000);
    EXPECT_TRUE(whole.lost.isEmpty());
    EXPECT_TRUE(whole.usersWithoutWorkgroup.isEmpty());
}

// A repair names what it lost: the documents that lost revisions with the levels, and the
// users, found through the damaged file's indexes and the rows that still name them. The rows
// that named them are settled as deleting them would: nothing of the repaired file points at a
// record that is not there, and an approval keeps its approver's name.
TEST_F(CompactRepairTest, RepairNamesWhatItLostAndLeavesNoRowPointingAtIt)
{
    const QString file = registerFile();
    const QList<QStringList> before = SqliteFile(file).rows(
        "SELECT r.RevisionID, d.DocumentNumber, d.DocumentTitle, r.RevisionLevel, "
        "r.RevisionStatus FROM Revisions AS r JOIN Documents AS d USING (DocumentID)");
    const QList<QStringList> usersBefore =
        SqliteFile(file).rows("SELECT UserID, UserName FROM Users");
    damageMiddlePage(file, "Revisions");
    damageMiddlePage(file, "Users");

    const vuvIVUDataBase::RepairResult result = db.Repair(file);
    ASSERT_EQ(result.backup, path("Plant.000"));
    SqliteFile repaired(file);

    // What is gone, named as the test sees it gone.
    QMap<QString, QStringList> lostLevels;
    for (const QStringList &revision : before) {
        if (repaired.value("SELECT count(*) FROM Revisions WHERE RevisionID = ?", {revision[0]}) ==
            "0")
            lostLevels[revision[1] + " " + revision[2]] << revision[3];
    }
    ASSERT_FALSE(lostLevels.isEmpty());
    QStringList lostRevisions;
    for (auto it = lostLevels.begin(); it != lostLevels.end(); ++it) {
        QStringList parts;
        if (it.value().contains("C"))
            parts << "current revision C";
        const qint64 earlier = it.value().size() - (it.value().contains("C") ? 1 : 0);
        if (earlier > 0)
            parts << (earlier == 1 ? QString("1 earlier revision")
                                   : QString("%1 earlier revisions").arg(earlier));
        lostRevisions << it.key() + ": " + parts.join(" and ");
    }
    EXPECT_EQ(result.lostRecords.revisions, lostRevisions);
    QStringList lostUsers;
    for (const QStringList &user : usersBefore) {
        if (repaired.value("SELECT count(*) FROM Users WHERE UserID = ?", {user[0]}) == "0")
            lostUsers << user[1];
    }
    ASSERT_FALSE(lostUsers.isEmpty());
    EXPECT_EQ(result.lostRecords.users, lostUsers);
    EXPECT_TRUE(result.lostRecords.documents.isEmpty());
    EXPECT_TRUE(result.lostRecords.manuals.isEmpty());
    // The lost users are not counted among those left without a workgroup.
    EXPECT_TRUE(result.usersWithoutWorkgroup.isEmpty());
    EXPECT_FALSE(result.lostRecords.settled.isEmpty());

    // No row points at a record that is not there.
    const QStringList orphans = {
        "SELECT count(*) FROM ApprovalRouting WHERE RevID NOT IN (SELECT RevisionID FROM "
        "Revisions)",
        "SELECT count(*) FROM Personals WHERE RevisionID NOT IN (SELECT RevisionID FROM "
        "Revisions)",
        "SELECT count(*) FROM Documents WHERE CurrentRevID <> 0 AND CurrentRevID NOT IN (SELECT "
        "RevisionID FROM Revisions)",
        "SELECT count(*) FROM Documents WHERE CurrentRevID = 0 AND RevisionLevel IS NOT NULL",
        "SELECT count(*) FROM ZADProfiles WHERE UserID NOT IN (SELECT UserID FROM Users)",
        "SELECT count(*) FROM Owners WHERE UserID NOT IN (SELECT UserID FROM Users)",
        "SELECT count(*) FROM Routing WHERE UserID NOT IN (SELECT UserID FROM Users)",
        "SELECT count(*) FROM Personals WHERE UserID NOT IN (SELECT UserID FROM Users)",
        "SELECT count(*) FROM ApprovalRouting WHERE UserID NOT IN (SELECT UserID FROM Users) AND "
        "coalesce(ApproverName, '') = ''",
    };
    for (const QString &orphan : orphans)
        EXPECT_EQ(repaired.value(orphan), "0") << orphan.toStdString();
    // An approval of a lost user keeps his name.
    const QList<QStringList> kept = repaired.rows(
        "SELECT ApproverName FROM ApprovalRouting WHERE UserID NOT IN (SELECT UserID FROM Users) "
        "ORDER BY ApproverName LIMIT 1");
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(lostUsers.contains(kept[0][0])) << kept[0][0].toStdString();
    EXPECT_EQ(integrityOf(file), "ok");
}

// Documents and users lost with their pages: the documents' revisions, approvals and copies go
// with them, and no kept document is said to have lost a revision or its current revision.
TEST_F(CompactRepairTest, ARepairTellsNoRevisionLostThatAKeptDocumentStillHas)
{
    const QString file = registerFile();
    const QList<QStringList> documentsBefore =
        SqliteFile(file).rows("SELECT DocumentID FROM Documents");
    damageMiddlePage(file, "Documents");
    damageMiddlePage(file, "Users");

    const vuvIVUDataBase::RepairResult result = db.Repair(file);
    ASSERT_FALSE(result.backup.isEmpty());
    SqliteFile repaired(file);
    QStringList lostDocuments;
    for (const QStringList &document : documentsBefore) {
        if (repaired.value("SELECT count(*) FROM Documents WHERE DocumentID = ?", {document[0]}) ==
            "0")
            lostDocuments << document[0];
    }
    ASSERT_FALSE(lostDocuments.isEmpty());
    lostDocuments.sort();
    EXPECT_EQ(result.lostRecords.documents, lostDocuments);
    EXPECT_FALSE(result.lostRecords.users.isEmpty());
    EXPECT_EQ(result.lostRecords.revisions, QStringList());
    EXPECT_EQ(result.lostRecords.documentsWithoutCurrentRevision, 0);
    const QString lostRows = QString::number(3 * lostDocuments.size());
    for (const QString &settled : {"Revisions of lost documents removed: " + lostRows,
                                   "Approvals of lost documents removed: " + lostRows})
        EXPECT_TRUE(result.lostRecords.settled.contains(settled)) << settled.toStdString();
    EXPECT_FALSE(result.lostRecords.settled.join('\n').contains("without a current revision"));

    // Every kept document keeps its three revisions, the last current, and their approvals.
    EXPECT_EQ(repaired.value("SELECT count(*) FROM Documents AS d WHERE CurrentRevID <> (SELECT "
                             "max(RevisionID) FROM Revisions AS r WHERE r.DocumentID = "
                             "d.DocumentID) OR (SELECT count(*) FROM Revisions AS r WHERE "
                             "r.DocumentID = d.DocumentID) <> 3"),
              "0");
    EXPECT_EQ(repaired.value("SELECT count(*) FROM Revisions"),
              QString::number(3 * (documentsBefore.size() - lostDocuments.size())));
    EXPECT_EQ(repaired.value("SELECT count(*) FROM ApprovalRouting WHERE RevID NOT IN (SELECT "
                             "RevisionID FROM Revisions)"),
              "0");
    EXPECT_EQ(repaired.value("SELECT count(*) FROM ApprovalRouting"),
              repaired.value("SELECT count(*) FROM Revisions"));
}

// A compaction and a repair keep what they have to tell in the file they put in place, so that
// a program ended before it told it leaves it with the database; a repair of a sound file, which
// replaces nothing, keeps none.
TEST_F(CompactRepairTest, EachStepThatReplacesTheFileKeepsItsNoteInIt)
{
    const QString file = currentFile(3000);
    const auto notes = [&] { return MaintenanceNote::kept(*Connection::open(file)); };
    db.Repair(file);
    EXPECT_TRUE(notes().isEmpty());

    db.Compact(file);
    ASSERT_EQ(notes().size(), 1);
    EXPECT_EQ(notes()[0].step, MaintenanceNote::Step::Compaction);
    EXPECT_TRUE(notes()[0].content.isEmpty());

    damageMiddlePage(file, "Documents");
    const vuvIVUDataBase::RepairResult result = db.Repair(file);
    ASSERT_EQ(notes().size(), 1);
    const MaintenanceNote repair = notes()[0];
    EXPECT_EQ(repair.step, MaintenanceNote::Step::Repair);
    EXPECT_EQ(vuvIVUDataBase::RepairResult::fromJson(repair.content).toJson(), result.toJson());
    EXPECT_EQ(vuvIVUDataBase::RepairResult::fromJson(repair.content).backup, path("Plant.000"));
    EXPECT_FALSE(result.lostRecords.documents.isEmpty());
    EXPECT_TRUE(result.lost.first().held.has_value());

    MaintenanceNote::forgetNewest(file, MaintenanceNote::Step::Repair);
    EXPECT_TRUE(notes().isEmpty());
}

// A file that the engine refuses as damaged: compaction points to the repair, and a repair that
// can read nothing of it says so; each names the file and leaves it as it was.
TEST_F(CompactRepairTest, ADamagedFileIsLeftAsItWasWithItsCause)
{
    const struct
    {
        const char *what;
        std::function<void(const QString &)> damage;
        std::function<void(const QString &)> run;
        const char *message;
    } cases[] = {
        {"compaction of a file with a damaged page",
         [](const QString &file) { damageMiddlePage(file, "Documents"); },
         [&](const QString &file) { db.Compact(file); },
         "is damaged or cut short (database disk image is malformed). It was left unchanged. To "
         "save what can still be read, close the database and choose File > Database "
         "Maintenance > Repair Database."},
        {"repair of a file cut inside its list of tables",
         [](const QString &file) { QFile::resize(file, 100); },
         [&](const QString &file) { db.Repair(file); },
         "\": it is damaged beyond repair. It was left unchanged."},
        {"repair of a file cut after its list of tables",
         [](const QString &file) {
             QFile::resize(file, SqliteFile(file).value("PRAGMA page_size").toInt());
         },
         [&](const QString &file) { db.Repair(file); },
         "\": it is damaged beyond repair. It was left unchanged."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = currentFile(3000);
        c.damage(file);
        const QByteArray damaged = contentOf(file);
        try {
            c.run(file);
            ADD_FAILURE() << "no error raised";
        } catch (const DataError &e) {
            EXPECT_EQ(e.number(), EngineError::Damaged);
            EXPECT_TRUE(e.description().contains("\"" + file + "\""))
                << e.description().toStdString();
            EXPECT_TRUE(e.description().endsWith(c.message)) << e.description().toStdString();
        }
        EXPECT_EQ(contentOf(file), damaged);
        EXPECT_EQ(filesInDir(), QStringList{"Plant.tdb"});
        QFile::remove(file);
    }
}

TEST_F(CompactRepairTest, RepairIsRefusedWhileTheFileIsInUse)
{
    const QString file = currentFile(3000);
    damageMiddlePage(file, "Documents");
    expectRefusedWhileInUse(file, [&] { db.Repair(file); });
}

// What a maintenance run cut short left beside the file, the next one clears; a copy of the
// original that a run made before it replaced the original becomes that run's backup, and one
// made by a run that did not replace it goes.
TEST_F(CompactRepairTest, TheNextRunClearsWhatARunCutShortLeft)
{
    struct Case
    {
        const char *state;
        QStringList left;
        QStringList after;
    };
    const Case cases[] = {
        // A step cut short before it replaced the original is noted for a super user.
        {"cut short while building its new file",
         {".temp.rebuild", ".temp.rebuild-journal", ".temp.rebuild.lock"},
         {"Plant.tdb", "Plant.tdb.stopped"}},
        {"cut short while copying the original",
         {".temp.convert", ".temp.convert.backup.tmp1f2e3d"},
         {"Plant.tdb", "Plant.tdb.stopped"}},
        {"cut short before replacing the original",
         {".temp.repair", ".temp.repair.backup"},
         {"Plant.tdb", "Plant.tdb.stopped"}},
        {"cut short after replacing the original",
         {".temp.convert.backup"},
         {"Plant.000", "Plant.tdb"}},
        {"compaction cut short",
         {".temp.compact", ".temp.compact-journal"},
         {"Plant.tdb", "Plant.tdb.stopped"}},
    };
    for (const Case &c : cases) {
        const QString file = currentFile(10);
        for (const QString &suffix : c.left) {
            QFile leftover(file + suffix);
            leftover.open(QIODevice::WriteOnly);
            leftover.write("left over");
        }
        db.Compact(file);
        EXPECT_EQ(filesInDir(), c.after) << c.state;
        EXPECT_EQ(integrityOf(file), "ok") << c.state;
        for (const QString &name : filesInDir())
            QFile::remove(path(name));
    }
}

// What a killed repair left beside the file goes at the next opening, also while another
// session has the file open; while maintenance runs, what it has beside the file stays.
TEST_F(CompactRepairTest, TheNextOpeningClearsWhatAKilledRepairLeftWhileSessionsHoldTheFile)
{
    const QString file = currentFile(10);
    const auto leaveRepairFiles = [&] {
        for (const char *suffix : {".temp.repair", ".temp.repair-journal", ".temp.repair.lock"}) {
            QFile leftover(file + suffix);
            ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
            leftover.write("left over");
        }
    };
    const auto repairFiles = [&] {
        return QDir(path("")).entryList({"Plant.tdb.temp.repair*"}, QDir::Files);
    };
    leaveRepairFiles();
    {
        DatabaseLock session(file, DatabaseLock::Mode::Shared);
        vuvIVUDataBase::settleInterruptedMaintenance(file);
        EXPECT_EQ(repairFiles(), QStringList{});
    }
    leaveRepairFiles();
    {
        DatabaseLock maintenance(file, DatabaseLock::Mode::Exclusive);
        vuvIVUDataBase::settleInterruptedMaintenance(file);
        EXPECT_EQ(repairFiles().size(), 3);
    }
    EXPECT_EQ(integrityOf(file), "ok");
}

} // namespace
