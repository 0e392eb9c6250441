/*
 * Tests ConvertToNewZADFile, which rebuilds an old version-2 register in the current layout. Each
 * test writes a legacy file into the fixture's folder with LegacyFixtures, runs the rebuild
 * through `rebuild`, and reads the result back with SqliteFile. A successful rebuild is checked
 * for a byte-identical `.000` backup, a clean integrity check, rows that keep their old
 * identifiers, counters that continue past them, and stamped version tables. Each failure is
 * checked for a thrown error, and for a file and folder that are unchanged.
 */
#include "dbadmin/vuvIVUDataBase.h"

#include "LegacyFixtures.h"
#include "SqliteFile.h"
#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"
#include "platform/files/FileError.h"

#include "tests/dbadmin/FolderFixture.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Rows = QList<QStringList>;

class ConvertToNewZADFileTest : public FolderFixture
{
protected:
    bool rebuild(const QString &file)
    {
        // Each progress message goes into `messages` in the order it is reported, so a test can
        // compare the whole list after the run.
        return db.ConvertToNewZADFile(file, [this](const QString &m) { messages << m; });
    }
    /// Expects the rebuild of `file` to fail and to leave the directory as it was.
    void expectRefused(const QString &file)
    {
        // The file bytes and the directory listing are both taken before the attempt, so a partial
        // write, a leftover backup or a temporary file would each show up as a mismatch.
        const QByteArray before = contentOf(file);
        const QStringList filesBefore = filesInDir();
        EXPECT_ANY_THROW(rebuild(file));
        EXPECT_EQ(contentOf(file), before);
        EXPECT_EQ(filesInDir(), filesBefore);
    }

    // Never cleared, so it holds the reports of every rebuild the test has made so far.
    QStringList messages;
};

TEST_F(ConvertToNewZADFileTest, CopiesTheCommonFieldsUnderTheirOldIdentifiersAndStampsTheFile)
{
    const QString file = path("Plant.tdb");
    LegacyFixtures::writeOldVersion2File(file);
    const QByteArray original = contentOf(file);

    EXPECT_TRUE(rebuild(file));

    // The folder starts empty, so `.000` is the first free backup name, and it must hold the file
    // exactly as it was before the rebuild.
    EXPECT_EQ(contentOf(path("Plant.000")), original);
    EXPECT_EQ(integrityOf(file), "ok");
    SqliteFile rebuilt(file);
    // Identifiers 2 and 4 are carried over unchanged rather than renumbered, and NULL cells read
    // back as the text `<null>`.
    EXPECT_EQ(rebuilt.rows("SELECT ID, DocumentID, DocumentTitle, RevisionLevel, EffectiveDate, "
                           "CurrentRevID, Controlled, Location FROM Documents ORDER BY ID"),
              (Rows{{"2", "D1", "Welding", "B", "2001-03-05 00:00:00", "9", "-1", "<null>"},
                    {"4", "D2", "O'Brien's checklist", "A", "<null>", "5", "0", "<null>"}}));
    // A column of the old Documents table that the current layout lacks is dropped rather than
    // copied.
    EXPECT_EQ(rebuilt.value("SELECT count(*) FROM pragma_table_info('Documents') "
                            "WHERE name = 'ReviewedBy'"),
              "0");
    EXPECT_EQ(rebuilt.rows("SELECT RevisionID, DocumentID, RevisionStatus FROM Revisions"),
              (Rows{{"5", "D2", "1"}, {"9", "D1", "1"}}));
    EXPECT_EQ(rebuilt.rows("SELECT ID, UserID, UserName FROM Users ORDER BY ID"),
              (Rows{{"1", "User1", "Ann"}, {"3", "User3", "Bob"}}));
    // The counters go on after the copied identifiers.
    EXPECT_EQ(rebuilt.rows("SELECT name, seq FROM sqlite_sequence WHERE name IN "
                           "('Documents', 'Revisions', 'Users') ORDER BY name"),
              (Rows{{"Documents", "4"}, {"Revisions", "9"}, {"Users", "3"}}));
    // CompanyName matches the file's base name `Plant`, and the version is stamped as 02.01.
    EXPECT_EQ(rebuilt.rows("SELECT DatabaseVersion, CompanyName, DBID, OwnerRights FROM ZADConfig"),
              (Rows{{"02.01", "Plant", "ZAD010203040506", "<null>"}}));
    EXPECT_EQ(rebuilt.value("SELECT Version FROM ActionConfig"), "1.003.006");
    EXPECT_EQ(rebuilt.value("SELECT Version FROM UserConfig"), "1.003.006");
    // A table of the old file that has no place in the current layout is not carried over.
    EXPECT_EQ(rebuilt.value("SELECT count(*) FROM sqlite_master WHERE name = 'Scratch'"), "0");
    // The table the current layout lacks is reported and skipped; the walk goes on past it.
    EXPECT_EQ(messages, QStringList{"Conversion error copying table: problemreports\r\n\r\n"});
    EXPECT_TRUE(db.IsVersion2ZAD(file));
}

TEST_F(ConvertToNewZADFileTest, APathWithAnApostropheAndEmptyConfigurationTablesRebuild)
{
    // The apostrophes in the path must survive both the rebuild and the naming of the backup.
    const QString file = path("O'Neil's Plant.tdb");
    LegacyFixtures::writeOldVersion2File(file);
    {
        SqliteFile old(file);
        old.exec("DELETE FROM ActionConfig");
        old.exec("DELETE FROM UserConfig");
    }

    // The result is not checked; an exception escaping here would fail the test.
    rebuild(file);

    SqliteFile rebuilt(file);
    EXPECT_EQ(rebuilt.value("SELECT count(*) FROM Documents"), "2");
    EXPECT_EQ(rebuilt.value("SELECT count(*) FROM ActionConfig"), "0");
    EXPECT_EQ(rebuilt.value("SELECT count(*) FROM UserConfig"), "0");
    EXPECT_TRUE(QFile::exists(path("O'Neil's Plant.000")));
}

TEST_F(ConvertToNewZADFileTest, AFailureLeavesTheFileAsItWas)
{
    // A row the current layout refuses (a user name over 50 characters).
    const QString tooLong = path("TooLong.tdb");
    LegacyFixtures::writeOldVersion2File(tooLong);
    // 51 characters, one more than the 50 that the current layout accepts for a user name.
    SqliteFile(tooLong).exec("UPDATE Users SET UserName = ? WHERE ID = 3",
                             {QString(51, QChar('x'))});
    expectRefused(tooLong);

    // A file held open by a session.
    const QString inUse = path("InUse.tdb");
    LegacyFixtures::writeOldVersion2File(inUse);
    {
        // The shared lock lasts until the end of this block, and the rebuild must fail with
        // FileInUse while it is held.
        DatabaseLock session(inUse, DatabaseLock::Mode::Shared);
        try {
            rebuild(inUse);
            ADD_FAILURE() << "no error raised";
        } catch (const DataError &e) {
            EXPECT_EQ(e.number(), EngineError::FileInUse);
        }
    }

    // No free backup name: the refusal says where the backups are and what to do.
    const QString noBackup = path("Full.tdb");
    LegacyFixtures::writeOldVersion2File(noBackup);
    // Creates `Full.000` to `Full.999`, for example n = 7 gives `Full.007`, so no backup name is
    // left.
    for (int n = 0; n < 1000; ++n)
        QFile(path(QString("Full.%1").arg(n, 3, 10, QChar('0')))).open(QIODevice::WriteOnly);
    expectRefused(noBackup);
    // A second attempt, made only to read the message; `expectRefused` has already shown that
    // nothing changed.
    try {
        rebuild(noBackup);
        ADD_FAILURE() << "no error raised";
    } catch (const DataError &e) {
        EXPECT_TRUE(e.description().startsWith(
            "No backup of \"" + QFileInfo(noBackup).absoluteFilePath() +
            "\" can be kept: every backup name from 000 to 999 is taken by the "
            "backups that earlier repairs, conversions and updates kept in \"" +
            QFileInfo(noBackup).absolutePath() +
            "\". Move the backups you still want to another folder, delete the "
            "others, then try again."))
            << e.description().toStdString();
    }
}

} // namespace
