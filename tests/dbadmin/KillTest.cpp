#include "dbadmin/vuvIVUDataBase.h"
#include "platform/data/DataError.h"

#include "KillHarness.h"
#include "LegacyFixtures.h"
#include "SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

/// One maintenance operation and what the file at its path may look like after it was
/// killed: untouched, or the complete result.
struct KilledOperation
{
    const char *name;
    QString suffix; ///< of the file it builds beside the original
    std::function<void(const QString &path)> writeFixture;
    std::function<void(const QString &path)> run;
    /// True when the file holds the complete result of the operation.
    std::function<bool(const QString &path)> isComplete;
    /// The operation keeps the file it replaces as a numbered backup.
    bool keepsBackup;
};

QByteArray contentOf(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QString versionOf(const QString &path)
{
    try {
        return SqliteFile(path).value("SELECT DatabaseVersion FROM ZADConfig");
    } catch (const std::exception &) {
        return QString();
    }
}

/// A file of the current layout with enough rows to take a while to process.
void writeCurrentFile(const QString &path)
{
    vuvIVUDataBase().NewDatabase(path, "Ann", "", true);
    LegacyFixtures::addDocuments(path, 4000);
}

LegacyFixtures::Version1Data largeRegister()
{
    LegacyFixtures::Version1Data data;
    for (int i = 0; i < 3000; ++i) {
        const QString id = QString("D%1").arg(i);
        data.documents.append(QVariantList{id, id, QString("Title %1").arg(i), "A",
                                           "2001-03-05 00:00:00", "/docs/" + id, "notes"});
        data.changeHistory.append(QVariantList{id, "A", "2001-03-05 00:00:00", "issued"});
    }
    return data;
}

const KilledOperation operations[] = {
    {"compaction", ".temp.compact", writeCurrentFile,
     [](const QString &path) { vuvIVUDataBase().Compact(path); },
     // Compaction keeps every row, so the row check below covers the result too.
     [](const QString &) { return false; }, false},
    {"repair", ".temp.repair",
     [](const QString &path) {
         writeCurrentFile(path);
         damageMiddlePage(path, "Documents");
     },
     [](const QString &path) { vuvIVUDataBase().Repair(path); },
     [](const QString &path) { return integrityOf(path) == "ok"; }, true},
    {"rebuild", ".temp.rebuild",
     [](const QString &path) { LegacyFixtures::writeOldVersion2File(path, 4000); },
     [](const QString &path) {
         vuvIVUDataBase().ConvertToNewZADFile(path, [](const QString &) {});
     },
     [](const QString &path) {
         return versionOf(path) == "02.01" &&
                SqliteFile(path).value("SELECT count(*) FROM Documents") == "4002";
     },
     true},
    {"conversion", ".temp.convert",
     [](const QString &path) { LegacyFixtures::writeVersion1File(path, largeRegister()); },
     [](const QString &path) { vuvIVUDataBase().ConvertToZAD2(path, "Ann", "secret"); },
     [](const QString &path) {
         return versionOf(path) == "02.01" &&
                SqliteFile(path).value("SELECT count(*) FROM Revisions") == "3000";
     },
     true},
};

void PrintTo(const KilledOperation &op, std::ostream *os)
{
    *os << op.name;
}

class KillTest : public ::testing::TestWithParam<KilledOperation>
{
};

// Kills the operation at spread-out moments of its run. Each time the file must be either
// untouched or the complete result, never anything in between. The next run of the same
// operation (when the killed one had not ended its file work) must succeed, whatever the
// killed run left beside it, and leave nothing beside the file but its lock file and the one
// backup of the original that a completed run keeps.
TEST_P(KillTest, KilledAtAnyMomentLeavesTheFileWholeAndCanBeRunAgain)
{
    const KilledOperation &op = GetParam();
    QTemporaryDir pristineDir;
    const QString pristine = pristineDir.filePath("Pristine.tdb");
    op.writeFixture(pristine);
    const QByteArray original = contentOf(pristine);
    const QStringList originalRows =
        integrityOf(pristine) == "ok" ? SqliteFile(pristine).dump() : QStringList();

    QTemporaryDir timingDir;
    const QString timed = timingDir.filePath("Plant.tdb");
    const microseconds duration = KillHarness::fastestInChild(
        3,
        [&] {
            QDir(timingDir.path()).removeRecursively();
            QDir().mkpath(timingDir.path());
            QFile::copy(pristine, timed);
        },
        [&] { op.run(timed); });

    constexpr int points = 6;
    int cutShort = 0;
    for (int k = 0; k < points; ++k) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Plant.tdb");
        QFile::copy(pristine, path);
        if (KillHarness::killAfter([&] { op.run(path); }, duration * k / points))
            ++cutShort;

        const bool untouched = contentOf(path) == original;
        if (!untouched) {
            EXPECT_EQ(integrityOf(path), "ok") << op.name << " killed at point " << k;
            EXPECT_TRUE(originalRows.isEmpty()
                            ? op.isComplete(path)
                            : SqliteFile(path).dump() == originalRows || op.isComplete(path))
                << op.name << " killed at point " << k << " left a half-made file";
        }
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        if (untouched || !left.filter(op.suffix).isEmpty())
            EXPECT_NO_THROW(op.run(path)) << op.name << " after a kill at point " << k;
        QStringList expected = {"Plant.tdb", "Plant.tdb.lock"};
        if (op.keepsBackup) {
            expected.insert(0, "Plant.000");
            EXPECT_TRUE(contentOf(dir.filePath("Plant.000")) == original)
                << op.name << " killed at point " << k;
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected)
            << op.name << " killed at point " << k;
    }
    EXPECT_GE(cutShort, points / 2) << op.name << " ended before most kills";
}

INSTANTIATE_TEST_SUITE_P(Maintenance, KillTest, ::testing::ValuesIn(operations),
                         [](const auto &info) { return std::string(info.param.name); });

// A run cut short right after it replaced the file leaves the complete result with its copy of
// the original beside it: the next run of the same operation makes that copy the one backup
// and does not run again.
TEST(KilledAfterTheRename, TheNextRunKeepsOneBackupOfTheOriginal)
{
    for (const KilledOperation &op : operations) {
        if (!op.keepsBackup)
            continue;
        QTemporaryDir dir;
        const QString path = dir.filePath("Plant.tdb");
        op.writeFixture(path);
        const QByteArray original = contentOf(path);
        op.run(path);
        const QByteArray result = contentOf(path);
        QFile::remove(dir.filePath("Plant.000"));
        QFile copy(path + op.suffix + ".backup");
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(original);
        copy.close();
        QFile(path + op.suffix + ".lock").open(QIODevice::WriteOnly);

        EXPECT_NO_THROW(op.run(path)) << op.name;
        EXPECT_TRUE(contentOf(path) == result) << op.name << " ran again";
        EXPECT_TRUE(contentOf(dir.filePath("Plant.000")) == original) << op.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  QStringList({"Plant.000", "Plant.tdb", "Plant.tdb.lock"}))
            << op.name;
    }
}

// A creation killed at spread-out moments leaves no file or the whole new one; the next
// creation of the same name clears what the killed one left beside it.
TEST(NewDatabaseKillTest, TheNextCreationClearsWhatAKilledOneLeft)
{
    QTemporaryDir timingDir;
    const microseconds duration = KillHarness::timeInChild(
        [&] { vuvIVUDataBase().NewDatabase(timingDir.filePath("Plant.tdb"), "Ann", "", true); });
    constexpr int points = 8;
    for (int k = 0; k < points; ++k) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Plant.tdb");
        const auto create = [&] { vuvIVUDataBase().NewDatabase(path, "Ann", "", true); };
        KillHarness::killAfter(create, duration * k / points);
        if (QFileInfo::exists(path))
            EXPECT_THROW(create(), DataError) << "killed at point " << k;
        else
            EXPECT_NO_THROW(create()) << "killed at point " << k;
        EXPECT_EQ(integrityOf(path), "ok") << "killed at point " << k;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Plant.tdb"})
            << "killed at point " << k;
    }
}

} // namespace
