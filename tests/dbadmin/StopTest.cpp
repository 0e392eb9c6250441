// Maintenance steps stopped as they run (Cancel, a logout), and what steps that the program's
// end cut off left: the database as it was, nothing of the step beside it, and a note for the
// next login of a super user where nobody was told.
#include "dbadmin/CheckCopy.h"
#include "dbadmin/StoppedStep.h"
#include "dbadmin/vuvIVUDataBase.h"
#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"

#include "MaintenanceOperations.h"
#include "SqliteFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

QByteArray contentOf(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

/// The files in `dir`, the database's lock file, which stays in place, aside.
QStringList filesIn(const QTemporaryDir &dir)
{
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    names.removeAll("Plant.tdb.lock");
    return names;
}

/// Sets the time of change of `path` `seconds` back.
void age(const QString &path, int seconds)
{
    const time_t then = time(nullptr) - seconds;
    const struct utimbuf times = {then, then};
    ::utime(QFile::encodeName(path).constData(), &times);
}

class StopTest : public ::testing::TestWithParam<MaintenanceOperation>
{
};

// Stopped at its first look at the progress, part way through, or just before its new file
// takes the database's place: the step says so in one sentence, and leaves the database and its
// folder as they were. Not stopped, a compaction tells a progress that never goes back and ends
// at 1 (the other steps tell theirs alike).
TEST_P(StopTest, AStepStoppedAtAnyMomentLeavesTheDatabaseAsItWas)
{
    const MaintenanceOperation &op = GetParam();
    struct Moment
    {
        const char *name;
        double at; ///< the first share done at which the progress asks to stop
    };
    for (const Moment &moment : {Moment{"at once", 0}, Moment{"part way", 0.2},
                                 Moment{"before the new file is put in place", 1}}) {
        SCOPED_TRACE(moment.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("Plant.tdb");
        op.writeFixture(path);
        const QByteArray before = contentOf(path);
        const QStringList filesBefore = filesIn(dir);
        try {
            op.runWatched(path, [&](double done) { return done < moment.at; });
            ADD_FAILURE() << "not stopped";
        } catch (const DataError &e) {
            EXPECT_EQ(e.number(), vuvIVUDataBase::StepStopped) << e.description().toStdString();
            EXPECT_EQ(e.description(), "The " + op.step + " of \"" + path +
                                           "\" was stopped: the database is as it was before it.");
        }
        EXPECT_TRUE(contentOf(path) == before);
        EXPECT_EQ(filesIn(dir), filesBefore);
    }

    if (op.step != "compaction")
        return;
    QTemporaryDir dir;
    const QString path = dir.filePath("Plant.tdb");
    op.writeFixture(path);
    QList<double> told;
    op.runWatched(path, [&](double done) {
        told << done;
        return true;
    });
    ASSERT_GT(told.size(), 2);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.last(), 1);
}

// A program of this computer killed while it had the database leaves its mark beside it; the
// next step clears it as an opening does, so that it keeps nobody out through another way.
TEST_P(StopTest, AStepClearsTheMarkOfAKilledProgramOfThisComputer)
{
    const MaintenanceOperation &op = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("Plant.tdb");
    op.writeFixture(path);
    const auto marks = [&] {
        return QDir(dir.path()).entryList({"Plant.tdb.shared.*"}, QDir::Files | QDir::Hidden);
    };
    const pid_t child = ::fork();
    if (child == 0) {
        const DatabaseLock held(path, DatabaseLock::Mode::Shared);
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_EQ(marks().size(), 1);

    op.run(path);
    EXPECT_EQ(marks(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Maintenance, StopTest, ::testing::ValuesIn(maintenanceOperations()),
                         [](const auto &info) { return std::string(info.param.name); });

// What a step that the program's end cut off left beside the database is cleared by the next
// opening, which keeps a note of it for a super user; a step that a logout cut, and noted so
// itself, is noted once.
TEST(CutOffStep, TheNextOpeningClearsWhatItLeftAndKeepsANote)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Plant.tdb");
    vuvIVUDataBase().NewDatabase(path, "Ann", "", true);
    const QByteArray before = contentOf(path);
    QFile left(path + ".temp.compact");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("part of a compacted file");
    left.close();
    age(left.fileName(), 600);

    vuvIVUDataBase::settleInterruptedMaintenance(path);
    EXPECT_TRUE(contentOf(path) == before);
    EXPECT_FALSE(QFileInfo::exists(left.fileName()));
    const QList<StoppedStep> kept = StoppedStep::kept(path);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].step, "compaction");
    EXPECT_EQ(kept[0].cause, StoppedStep::Cause::ProgramEnded);
    EXPECT_LE(std::abs(kept[0].when.secsTo(QDateTime::currentDateTime().addSecs(-600))), 5);
    EXPECT_TRUE(kept[0].told(path).startsWith("The compaction of \"" + path +
                                              "\" was cut off when Tessivo ended at "));
    EXPECT_TRUE(kept[0].told(path).endsWith(": the database is as it was before it."));

    // A repair that a logout cut noted itself; what it left is cleared without a second note.
    const StoppedStep logout{"repair", QDateTime::currentDateTimeUtc(), StoppedStep::Cause::Logout};
    StoppedStep::keep(path, logout);
    QFile(path + ".temp.repair").open(QIODevice::WriteOnly);
    vuvIVUDataBase::settleInterruptedMaintenance(path);
    EXPECT_EQ(StoppedStep::kept(path).size(), 2);
    EXPECT_TRUE(
        logout.told(path).startsWith("The repair of \"" + path + "\" was stopped by a logout at "));

    StoppedStep::forget(path, StoppedStep::kept(path));
    EXPECT_EQ(StoppedStep::kept(path), QList<StoppedStep>());
    EXPECT_EQ(filesIn(dir), QStringList({"Plant.tdb"}));
}

// The note is the company's: whoever may use the database may read and clear it, whatever the
// umask of the account whose program kept it, also in a folder that is not set-group-ID.
TEST(CutOffStep, TheNoteHasTheDatabasesAccessWhateverTheUmask)
{
    const group *staff = ::getgrnam("users");
    if (::geteuid() != 0 || !staff)
        GTEST_SKIP() << "giving a file another group needs root and the group \"users\"";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0770), 0);
    const QString path = dir.filePath("Plant.tdb");
    vuvIVUDataBase().NewDatabase(path, "Ann", "", true);
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::chown(name.constData(), ::geteuid(), staff->gr_gid), 0);
    ASSERT_EQ(::chmod(name.constData(), 0660), 0);

    const mode_t umask = ::umask(077);
    StoppedStep::keep(path,
                      {"compaction", QDateTime::currentDateTimeUtc(), StoppedStep::Cause::Logout});
    ::umask(umask);

    struct stat note = {};
    ASSERT_EQ(::stat(QFile::encodeName(StoppedStep::filePath(path)).constData(), &note), 0);
    EXPECT_EQ(note.st_gid, staff->gr_gid);
    EXPECT_EQ(note.st_mode & 0777, 0660) << std::oct << (note.st_mode & 0777);
}

// The check's private copy holds the company's data: only this account may read it, and one
// that a killed check left goes at the next check (or start); one of a check that runs stays.
TEST(CheckCopyLeftBehind, AKilledChecksCopyGoesAndARunningOnesStays)
{
    QTemporaryDir temporary;
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    QTemporaryDir dir;
    const QString path = dir.filePath("Plant.tdb");
    vuvIVUDataBase().NewDatabase(path, "Ann", "", true);

    const auto copies = [&] {
        return QDir(temporary.path()).entryList({"tessivo-check-*"}, QDir::Dirs);
    };
    // A check killed outright as it copies.
    const pid_t child = ::fork();
    if (child == 0) {
        vuvIVUDataBase::QuickCheck(path, [&](double) {
            const QString copy = QDir(temporary.path()).filePath(copies().value(0)) + "/check.tdb";
            struct stat file = {};
            struct stat folder = {};
            ::stat(QFile::encodeName(copy).constData(), &file);
            ::stat(QFile::encodeName(QFileInfo(copy).path()).constData(), &folder);
            // Tells the parent, through its exit status, whether the copy was private.
            if ((file.st_mode & 0077) == 0 && (folder.st_mode & 0077) == 0)
                ::raise(SIGKILL);
            ::_exit(3);
            return true;
        });
        ::_exit(4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the copy was not private, or not made: " << status;
    ASSERT_EQ(copies().size(), 1);
    const QString killed = QDir(temporary.path()).filePath(copies()[0]);

    // Another program's check runs in a folder it holds locked.
    const QString running = QDir(temporary.path()).filePath("tessivo-check-runs01");
    ASSERT_TRUE(QDir().mkpath(running));
    const int lock = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    for (const QString &folder : {killed, running})
        age(folder, 120);

    CheckCopy::clearLeftBehind();
    EXPECT_EQ(copies(), QStringList{"tessivo-check-runs01"});
    // A check cleans up after itself.
    EXPECT_EQ(vuvIVUDataBase::QuickCheck(path), QStringList());
    EXPECT_EQ(copies(), QStringList{"tessivo-check-runs01"});
    ::close(lock);
    if (oldTemporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemporary);
}

} // namespace
