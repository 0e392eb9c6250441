// Maintenance on a full disk, in a folder the user may not write and on a read-only file system:
// each error names its cause with the number that fits it and the file, and nothing is left
// beside the original.
#include "dbadmin/vuvIVUDataBase.h"

#include "FileSystemLimits.h"
#include "LegacyFixtures.h"
#include "SqliteFile.h"
#include "SystemCallFilter.h"
#include "platform/data/DataError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/syscall.h>

namespace {

using FileSystemLimits::Limit;

const QString fileName = QStringLiteral("Plant.tdb");

QString fileIn(const QString &folder)
{
    return QDir(folder).filePath(fileName);
}

/// A current file with enough rows to fill a few hundred pages.
void currentFile(const QString &folder)
{
    vuvIVUDataBase().NewDatabase(fileIn(folder), "Ann", "", true);
    LegacyFixtures::addDocuments(fileIn(folder), 1500);
}

void oldFile(const QString &folder)
{
    LegacyFixtures::writeOldVersion2File(fileIn(folder), 1500);
}

/// A version-1 file that is large for what the conversion carries over: most of it is a table
/// no version of the layout knows.
void largeVersion1File(const QString &folder)
{
    LegacyFixtures::writeVersion1File(fileIn(folder), {});
    SqliteFile file(fileIn(folder));
    file.exec("CREATE TABLE Attachments (Data BLOB)");
    file.exec("INSERT INTO Attachments VALUES (zeroblob(3000000))");
}

struct Case
{
    const char *what;
    Limit limit;
    std::function<void(const QString &)> prepare;
    std::function<void(const QString &)> operation;
    /// Free bytes on the full disk, as a share of the file's size.
    double freeShare;
    int number;
    const char *cause;
};

const Case cases[] = {
    {"compaction on a full disk", Limit::DiskFull, currentFile,
     [](const QString &folder) { vuvIVUDataBase().Compact(fileIn(folder)); }, 0.1,
     EngineError::DiskFull, "the disk is full"},
    {"rebuild on a full disk", Limit::DiskFull, oldFile,
     [](const QString &folder) {
         vuvIVUDataBase().ConvertToNewZADFile(fileIn(folder), [](const QString &) {});
     },
     0.5, EngineError::DiskFull, "the disk is full"},
    {"conversion with room for the new file but not for the backup", Limit::DiskFull,
     largeVersion1File,
     [](const QString &folder) { vuvIVUDataBase().ConvertToZAD2(fileIn(folder), "Ann", ""); }, 0.5,
     EngineError::DiskFull, "the disk is full"},
    // A folder that refuses is named before the work starts.
    {"compaction in a read-only folder", Limit::ReadOnlyFolder, currentFile,
     [](const QString &folder) { vuvIVUDataBase().Compact(fileIn(folder)); }, 0,
     EngineError::ReadOnlyDatabase, "may write the file but not its folder"},
    {"rebuild in a read-only folder", Limit::ReadOnlyFolder, oldFile,
     [](const QString &folder) {
         vuvIVUDataBase().ConvertToNewZADFile(fileIn(folder), [](const QString &) {});
     },
     0, EngineError::ReadOnlyDatabase, "may write the file but not its folder"},
    {"compaction on a read-only file system", Limit::ReadOnlyFileSystem, currentFile,
     [](const QString &folder) { vuvIVUDataBase().Compact(fileIn(folder)); }, 0,
     EngineError::ReadOnlyDatabase, "the file system is read-only"},
    {"repair on a read-only file system", Limit::ReadOnlyFileSystem, currentFile,
     [](const QString &folder) { vuvIVUDataBase().Repair(fileIn(folder)); }, 0,
     EngineError::ReadOnlyDatabase, "the file system is read-only"},
};

TEST(FileSystemErrors, EachNamesItsCauseAndTheFile)
{
    int limited = 0;
    for (const Case &c : cases) {
        const FileSystemLimits::Outcome outcome = FileSystemLimits::run(
            c.limit,
            [&](const QString &folder) {
                c.prepare(folder);
                // A session has used the file before: its lock file is there.
                QFile(fileIn(folder) + ".lock").open(QIODevice::WriteOnly);
            },
            c.operation, c.freeShare);
        if (!outcome.supported)
            continue;
        ++limited;
        ASSERT_TRUE(outcome.number.has_value()) << c.what << " did not fail";
        EXPECT_EQ(*outcome.number, c.number) << c.what << ": " << qPrintable(outcome.description);
        EXPECT_TRUE(outcome.description.contains(c.cause))
            << c.what << ": " << qPrintable(outcome.description);
        EXPECT_TRUE(outcome.description.contains(fileName))
            << c.what << ": " << qPrintable(outcome.description);
        if (c.limit == Limit::DiskFull) {
            EXPECT_TRUE(outcome.description.contains("/" + fileName + "\" was left unchanged"))
                << c.what << ": " << qPrintable(outcome.description);
        }
        EXPECT_EQ(outcome.files, QStringList({fileName, fileName + ".lock"})) << c.what;
    }
    if (limited == 0)
        GTEST_SKIP() << "this system does not let a test limit a folder";
}

// A new database the disk has no room for: the error names the file asked for, never the name
// it had while it was built, and nothing is left.
TEST(FileSystemErrors, ANewDatabaseOnAFullDiskNamesTheFileAskedFor)
{
    const FileSystemLimits::Outcome outcome = FileSystemLimits::run(
        Limit::DiskFull, [](const QString &) {},
        [](const QString &folder) {
            vuvIVUDataBase().NewDatabase(fileIn(folder), "Ann", "", true);
        });
    if (!outcome.supported)
        GTEST_SKIP() << "this system does not let a test limit a folder";
    ASSERT_TRUE(outcome.number.has_value());
    EXPECT_EQ(*outcome.number, EngineError::DiskFull);
    EXPECT_TRUE(outcome.description.contains("/" + fileName + "\"") &&
                outcome.description.contains("No database was created") &&
                !outcome.description.contains(".new"))
        << qPrintable(outcome.description);
    EXPECT_EQ(outcome.files, QStringList());
}

// An SMB share refuses to rename over a file that is open anywhere ("Device or resource busy"):
// the step fails, the database stays as it was, nothing is left beside it, and the message says
// what happened and what to do.
TEST(FileSystemErrors, AShareThatRefusesTheRenameLeavesNothingBehind)
{
    if (!SystemCallFilter::supported())
        GTEST_SKIP() << "this system does not let a test refuse system calls";
    const struct
    {
        const char *what;
        std::function<void(const QString &)> prepare;
        std::function<void(const QString &)> operation;
        const char *told;
    } steps[] = {
        {"compaction", currentFile,
         [](const QString &folder) { vuvIVUDataBase().Compact(fileIn(folder)); },
         "close the database in every program that may have it open, and try again"},
        // The share refuses the first rename, that of the backup's copy.
        {"conversion", oldFile,
         [](const QString &folder) {
             vuvIVUDataBase().ConvertToNewZADFile(fileIn(folder), [](const QString &) {});
         },
         "Cannot keep a backup of"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        QTemporaryDir dir;
        step.prepare(dir.path());
        QFile original(fileIn(dir.path()));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();
        const QString thrown = SystemCallFilter::failureInChild(
            {SYS_rename}, EBUSY, [&](const std::function<void()> &failFromHere) {
                failFromHere();
                step.operation(dir.path());
            });
        EXPECT_TRUE(thrown.contains(step.told)) << qPrintable(thrown);
        EXPECT_TRUE(thrown.contains(fileIn(dir.path()) + "\"")) << qPrintable(thrown);
        EXPECT_TRUE(thrown.contains("left unchanged")) << qPrintable(thrown);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_TRUE(original.readAll() == before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  QStringList({fileName, fileName + ".lock"}));
    }
}

} // namespace
