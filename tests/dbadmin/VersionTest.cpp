/*
 * Tests how vuvIVUDataBase recognises version 1 and version 2 files, picks a free backup file name
 * and doubles quotes. The fixture writes each case to a file of its own in a temporary folder, so
 * one case never reads another's table, and it holds one vuvIVUDataBase for the tests to call.
 */
#include "dbadmin/vuvIVUDataBase.h"

#include "LegacyFixtures.h"
#include "platform/data/DataError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class VersionTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    /// A file with `table` holding one `DatabaseVersion` row.
    QString versionFile(const QString &table, const QVariant &version)
    {
        // ++count names the first file v1.tdb, the second v2.tdb, and so on.
        const QString file = path(QString("v%1.tdb").arg(++count));
        LegacyFixtures::writeVersionTable(file, table, version);
        return file;
    }

    QString textFile()
    {
        const QString file = path("notes.tdb");
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write("This is not a database file, only a few lines of text.\n");
        return file;
    }

    QTemporaryDir dir;
    int count = 0;
    vuvIVUDataBase db;
};

// By these cases, a text counts as version 1 when its first word is Document in any letter case
// and a 1 follows later. A first word of Documents, a 2 where the 1 would be, or a Null value give
// false.
TEST_F(VersionTest, Version1TextsAreRecognisedWithoutRegardToCase)
{
    const struct
    {
        QVariant version;
        bool expected;
    } cases[] = {
        {"Document register 1a", true},
        {"DOCUMENT SET V1.", true},
        {"document x1y", true},
        {"Document 2.0", false},
        {"Documents 1", false},
        {"Register 1a", false},
        {QVariant::fromValue(nullptr), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(db.IsVersion1ZAD(versionFile("Configuration", c.version)), c.expected)
            << c.version.toString().toStdString();
}

// Only the leading 02 matters: 02.05 passes, while 2.01 without the zero and 03.00 fail.
TEST_F(VersionTest, Version2TextsBeginWith02)
{
    const struct
    {
        QVariant version;
        bool expected;
    } cases[] = {
        {"02.01", true}, {"02.00", true},  {"02.05", true},
        {"2.01", false}, {"03.00", false}, {QVariant::fromValue(nullptr), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(db.IsVersion2ZAD(versionFile("ZADConfig", c.version)), c.expected)
            << c.version.toString().toStdString();
}

// The file holds only a ZADConfig table. Here IsVersion1ZAD raises, whereas IsVersion2ZAD gives
// false for files of the other version.
TEST_F(VersionTest, Version1TestRaisesTableNotFoundForAVersion2File)
{
    try {
        db.IsVersion1ZAD(versionFile("ZADConfig", "02.01"));
        FAIL() << "no error raised";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), EngineError::TableNotFound);
    }
}

TEST_F(VersionTest, Version1TestRaisesTheEngineErrorForFilesItCannotRead)
{
    const QString missing = path("missing.tdb");
    // The third file holds an empty QVariant as its version and is expected to raise, whereas the
    // Null case of the first test gives false.
    const QStringList files = {missing, textFile(), versionFile("Configuration", QVariant())};
    for (const QString &file : files) {
        try {
            db.IsVersion1ZAD(file);
            ADD_FAILURE() << "no error raised for " << file.toStdString();
        } catch (const DataError &e) {
            EXPECT_NE(e.number(), 0);
            EXPECT_NE(e.number(), EngineError::TableNotFound) << file.toStdString();
        }
    }
    // Checking the version must not leave a new empty file at the missing path.
    EXPECT_FALSE(QFile::exists(missing)) << "a version test must not create the file";
}

TEST_F(VersionTest, Version2TestGivesFalseForEveryOtherFile)
{
    const QString missing = path("missing.tdb");
    EXPECT_FALSE(db.IsVersion2ZAD(versionFile("Configuration", "Document register 1a")));
    EXPECT_FALSE(db.IsVersion2ZAD(versionFile("ZADConfig", QVariant())));
    EXPECT_FALSE(db.IsVersion2ZAD(textFile()));
    EXPECT_FALSE(db.IsVersion2ZAD(missing));
    EXPECT_FALSE(QFile::exists(missing));
}

// A backup name replaces the extension with a three-digit number from 000 to 999 and takes the
// lowest one unused. With 000, 001 and 003 present the result is Plant.002; with all 1000 present
// it is an empty string.
TEST_F(VersionTest, BackupNameTakesTheFirstFreeNumber)
{
    const QString database = path("Plant.tdb");
    EXPECT_EQ(vuvIVUDataBase::GetBackupFileName(database), path("Plant.000"));

    for (const char *taken : {"Plant.000", "Plant.001", "Plant.003"})
        QFile(path(taken)).open(QIODevice::WriteOnly);
    EXPECT_EQ(vuvIVUDataBase::GetBackupFileName(database), path("Plant.002"));

    for (int n = 0; n < 1000; ++n)
        QFile(path(QString("Plant.%1").arg(n, 3, 10, QChar('0')))).open(QIODevice::WriteOnly);
    EXPECT_EQ(vuvIVUDataBase::GetBackupFileName(database), QString());
}

TEST_F(VersionTest, BackupNameOfAPathShorterThanThreeCharactersIsAnInvalidArgument)
{
    try {
        vuvIVUDataBase::GetBackupFileName("ab");
        FAIL() << "no error raised";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), EngineError::InvalidArgument);
    }
}

// Each apostrophe is doubled, the way an SQL string literal escapes it. Text without one, and the
// empty string, come back unchanged.
TEST(FixQuotes, DoublesEveryApostrophe)
{
    EXPECT_EQ(vuvIVUDataBase::FixQuotes("O'Brien"), "O''Brien");
    EXPECT_EQ(vuvIVUDataBase::FixQuotes("''"), "''''");
    EXPECT_EQ(vuvIVUDataBase::FixQuotes("'a'b'"), "''a''b''");
    EXPECT_EQ(vuvIVUDataBase::FixQuotes("Welding"), "Welding");
    EXPECT_EQ(vuvIVUDataBase::FixQuotes(""), "");
}

} // namespace
