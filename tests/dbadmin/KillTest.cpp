#include "dbadmin/vuvIVUDataBase.h"
#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"

#include "KillHarness.h"
#include "MaintenanceOperations.h"
#include "SqliteFile.h"
#include "SystemCallFilter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/syscall.h>

namespace {

using namespace std::chrono;

QByteArray contentOf(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

/// A maintenance run killed at a system call, in a folder of its own: the operation, its file
/// ("Plant.tdb") and what the file held before the run.
struct KilledRun
{
    explicit KilledRun(const MaintenanceOperation &operation) : op(operation) {}

    const MaintenanceOperation &op;
    QTemporaryDir dir;
    QString path = dir.filePath("Plant.tdb");
    QByteArray original;
};

/// For each operation that keeps a backup and each of `nextSteps` (named for the trace), kills
/// a run of the operation at the first `systemCall` it makes and calls `check` with the run and
/// the step's index.
void forEachKilledBackupRun(long systemCall, const QStringList &nextSteps,
                            const std::function<void(KilledRun &, int)> &check)
{
    for (const MaintenanceOperation &op : maintenanceOperations()) {
        if (!op.keepsBackup)
            continue;
        for (int next = 0; next < nextSteps.size(); ++next) {
            SCOPED_TRACE(std::string(op.name) + " killed, then " + nextSteps[next].toStdString());
            KilledRun run(op);
            op.writeFixture(run.path);
            run.original = contentOf(run.path);
            ASSERT_TRUE(KillHarness::killAtSystemCall([&] { op.run(run.path); }, {systemCall}));
            check(run, next);
        }
    }
}

class KillTest : public ::testing::TestWithParam<MaintenanceOperation>
{
};

// Kills the operation at spread-out moments of its run. Each time the file must be either
// untouched or the complete result, never anything in between. The next run of the same
// operation (when the killed one had not ended its file work) must succeed, whatever the
// killed run left beside it, and once the database is used again nothing is left beside the file
// but its lock file and the one backup of the original that a completed run keeps.
TEST_P(KillTest, KilledAtAnyMomentLeavesTheFileWholeAndCanBeRunAgain)
{
    const MaintenanceOperation &op = GetParam();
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
        if (untouched || !left.filter(op.suffix).isEmpty()) {
            EXPECT_NO_THROW(op.run(path)) << op.name << " after a kill at point " << k;
            // The killed run's mark is cleared by the run that follows, as by an opening.
            EXPECT_EQ(QDir(dir.path()).entryList({"Plant.tdb.shared.*"}, QDir::Files),
                      QStringList())
                << op.name << " after a kill at point " << k;
        }
        // A run cut off before it replaced the file is noted for a super user by the next run
        // that clears what it left.
        const bool noted = untouched && !left.filter(op.suffix).isEmpty();
        // A run killed after its file work cannot take its own mark away; the next use of the
        // database does.
        EXPECT_NO_THROW(DatabaseLock(path, DatabaseLock::Mode::Shared))
            << op.name << " killed at point " << k;
        QStringList expected = {"Plant.tdb", "Plant.tdb.lock"};
        if (noted)
            expected << "Plant.tdb.stopped";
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

INSTANTIATE_TEST_SUITE_P(Maintenance, KillTest, ::testing::ValuesIn(maintenanceOperations()),
                         [](const auto &info) { return std::string(info.param.name); });

// A run cut short right after it replaced the file leaves the complete result with its copy of
// the original beside it: the next run of the same operation makes that copy the one backup
// and does not run again.
TEST(KilledAfterTheRename, TheNextRunKeepsOneBackupOfTheOriginal)
{
    for (const MaintenanceOperation &op : maintenanceOperations()) {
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

// A run killed between putting its new file in place and giving the copy it kept of the
// original its backup name leaves that copy under its temporary name: the next opening of the
// database, or the next maintenance of any kind, gives it the backup name and clears the rest.
TEST(KilledBeforeNamingTheBackup, TheNextOpeningOrMaintenanceNamesTheBackup)
{
    if (!SystemCallFilter::supported())
        GTEST_SKIP() << "this system cannot kill a process at a system call";
    const std::function<void(const QString &)> nextSteps[] = {
        vuvIVUDataBase::settleInterruptedMaintenance,
        [](const QString &path) { vuvIVUDataBase().Compact(path); },
    };
    // The backup name is given by the only rename that refuses to replace a file.
    forEachKilledBackupRun(SYS_renameat2, {"opening", "compaction"}, [&](KilledRun &run, int next) {
        ASSERT_TRUE(run.op.isComplete(run.path));
        ASSERT_TRUE(QFile::exists(run.path + run.op.suffix + ".backup"));

        nextSteps[next](run.path);

        EXPECT_TRUE(contentOf(run.dir.filePath("Plant.000")) == run.original);
        EXPECT_EQ(QDir(run.dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  QStringList({"Plant.000", "Plant.tdb", "Plant.tdb.lock"}));
    });
}

// A run killed while it writes the copy of the original that becomes its backup leaves that
// copy's hidden temporary file; so did older versions of the program, under the same name. The
// next run of the same operation, or the next opening, removes it with the rest.
TEST(KilledWhileKeepingTheBackup, TheNextRunOrOpeningLeavesNothingBehind)
{
    if (!SystemCallFilter::supported())
        GTEST_SKIP() << "this system cannot kill a process at a system call";
    // The first rename of a run gives the finished copy its name beside the new file.
    forEachKilledBackupRun(SYS_rename, {"run again", "opening"}, [&](KilledRun &run, int next) {
        const bool runAgain = next == 0;
        ASSERT_TRUE(contentOf(run.path) == run.original);
        ASSERT_FALSE(QDir(run.dir.path())
                         .entryList({".Plant.tdb" + run.op.suffix + ".backup.tmp*"},
                                    QDir::Files | QDir::Hidden)
                         .isEmpty());

        if (runAgain) {
            run.op.run(run.path);
            EXPECT_TRUE(run.op.isComplete(run.path));
            EXPECT_TRUE(contentOf(run.dir.filePath("Plant.000")) == run.original);
        } else {
            vuvIVUDataBase::settleInterruptedMaintenance(run.path);
            EXPECT_TRUE(contentOf(run.path) == run.original);
        }
        // The run cut off before it replaced the file is noted for a super user.
        QStringList expected = {"Plant.tdb", "Plant.tdb.lock", "Plant.tdb.stopped"};
        if (runAgain)
            expected.prepend("Plant.000");
        EXPECT_EQ(QDir(run.dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    });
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
