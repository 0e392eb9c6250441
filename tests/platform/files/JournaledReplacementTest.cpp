#include "platform/files/JournaledReplacement.h"
#include "platform/files/ShareWait.h"

#include "tests/dbadmin/FileSystemLimits.h"
#include "tests/dbadmin/KillHarness.h"
#include "tests/dbadmin/SystemCallFilter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <sys/syscall.h>

namespace {

using namespace std::chrono;

// The replaced file is the larger, so that many kills fall while it is copied aside.
const QByteArray oldContent(32 << 20, 'A');
const QByteArray newContent(8 << 20, 'B');
const QStringList key = {"DOC1", "12"};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

/// A database file, the document's file doc.bin and the file new.bin that replaces it.
void writeFixture(const QDir &folder)
{
    write(folder.filePath("Plant.tdb"), "database");
    write(folder.filePath("doc.bin"), oldContent);
    write(folder.filePath("new.bin"), newContent);
}

/// The replacement as a caller with a transaction makes it; its commit is the marker file
/// "committed", renamed into place between the rename of the file and finish().
/// `beforePutInPlace` runs once the copy is made.
void replaceAndCommit(const QDir &folder, const std::function<void()> &beforePutInPlace = {})
{
    files::JournaledReplacement step(folder.filePath("Plant.tdb"), key, folder.filePath("new.bin"),
                                     folder.filePath("doc.bin"));
    if (beforePutInPlace)
        beforePutInPlace();
    step.putInPlace();
    write(folder.filePath("committing"), "");
    QFile::rename(folder.filePath("committing"), folder.filePath("committed"));
    step.finish();
}

/// Settles what a killed replaceAndCommit() left in `folder` and checks that the target is on
/// the side of the commit and that nothing the replacement made is left.
void expectSettled(const QDir &folder, const std::string &where)
{
    const bool committed = folder.exists("committed");
    QFile::remove(folder.filePath("committing")); // this test's own commit, cut short
    files::JournaledReplacement::settleInterrupted(folder.filePath("Plant.tdb"),
                                                   [&](const QStringList &journaled) {
                                                       EXPECT_EQ(journaled, key);
                                                       return committed;
                                                   });
    const QByteArray target = contentOf(folder.filePath("doc.bin"));
    EXPECT_TRUE(target == (committed ? newContent : oldContent))
        << where << ": the target holds " << target.size() << " bytes";
    QStringList expected = {"Plant.tdb", "doc.bin", "new.bin"};
    if (committed)
        expected << "committed";
    expected.sort();
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name).join(' ').toStdString(),
              expected.join(' ').toStdString())
        << where;
}

/// Over what the kills are spread, and whether the file system refuses hard links (no links, or
/// the file at its link limit): the replaced file is copied aside either way, no link needed.
struct KillSpread
{
    const char *name;
    bool refuseLinks;
    /// From putInPlace() on, rather than over the whole replacement.
    bool fromPutInPlace;
};

void PrintTo(const KillSpread &spread, std::ostream *os)
{
    *os << spread.name;
}

class JournaledReplacementKillTest : public ::testing::TestWithParam<KillSpread>
{
protected:
    void SetUp() override
    {
        if (GetParam().refuseLinks && !SystemCallFilter::supported())
            GTEST_SKIP() << "this system does not let a test refuse hard links";
    }

    /// replaceAndCommit() in a child, under the links of the test, with the clock started
    /// where the kills of the test begin.
    void replaceAndCommitIn(const QDir &folder, const std::function<void()> &start) const
    {
        if (GetParam().refuseLinks && !FileSystemLimits::refuseLinks())
            throw std::runtime_error("cannot refuse hard links");
        if (GetParam().fromPutInPlace) {
            replaceAndCommit(folder, start);
        } else {
            start();
            replaceAndCommit(folder);
        }
    }
};

// Killed at spread-out moments, the replacement is ended by the next settleInterrupted() on
// the side its transaction took, and nothing it made is left. Where links are refused, the
// kills from putInPlace() on mostly come while the replaced file is being copied aside: that
// partial copy is never put back.
TEST_P(JournaledReplacementKillTest, KilledAnywhereItEndsOnTheSideOfItsTransaction)
{
    QTemporaryDir timing;
    const microseconds duration = KillHarness::fastestInChild(
        3,
        [&] {
            QDir(timing.path()).removeRecursively();
            QDir().mkpath(timing.path());
            writeFixture(QDir(timing.path()));
        },
        [&](const std::function<void()> &start) {
            replaceAndCommitIn(QDir(timing.path()), start);
        });

    constexpr int points = 12;
    int cutShort = 0;
    for (int k = 0; k < points; ++k) {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        writeFixture(folder);
        if (KillHarness::killAfter(
                [&](const std::function<void()> &start) { replaceAndCommitIn(folder, start); },
                duration * k / points))
            ++cutShort;
        expectSettled(folder, "killed at point " + std::to_string(k));
    }
    EXPECT_GE(cutShort, points / 2) << "the replacement ended before most kills";
}

INSTANTIATE_TEST_SUITE_P(Spread, JournaledReplacementKillTest,
                         ::testing::Values(KillSpread{"LinksMade", false, false},
                                           KillSpread{"LinksRefused", true, false},
                                           KillSpread{"LinksRefusedFromPutInPlace", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// The replaced file is copied aside, into the file made for it, before the copy is renamed over
// it: killed at that rename, the replacement leaves the target as it was.
TEST(JournaledReplacementKilledAtAStep, KilledAtTheRenameLeavesTheTarget)
{
    if (!SystemCallFilter::supported())
        GTEST_SKIP() << "this system does not let a test kill a process at a system call";
    QTemporaryDir dir;
    const QDir folder(dir.path());
    writeFixture(folder);
    ASSERT_TRUE(KillHarness::killAtSystemCall([&] { replaceAndCommit(folder); },
                                              {SYS_rename, SYS_link, SYS_linkat}));
    expectSettled(folder, "killed at the rename");
}

// An SMB share does not remove a file that a program of another computer has open just then
// ("Device or resource busy"): the finished replacement's kept file and its journal stay, and the
// next settle removes them without a word, keeping the new file.
TEST(JournaledReplacement, AJournalTheShareKeepsForAMomentIsRemovedLaterWithoutAWord)
{
    if (!SystemCallFilter::supported())
        GTEST_SKIP() << "this system does not let a test refuse system calls";
    QTemporaryDir dir;
    const QDir folder(dir.path());
    writeFixture(folder);
    const QString thrown = SystemCallFilter::failureInChild(
        {SYS_unlink}, EBUSY, [&](const std::function<void()> &failFromHere) {
            files::JournaledReplacement step(folder.filePath("Plant.tdb"), key,
                                             folder.filePath("new.bin"),
                                             folder.filePath("doc.bin"));
            step.putInPlace();
            failFromHere();
            step.finish();
        });
    EXPECT_EQ(thrown, QString());
    EXPECT_EQ(folder.entryList({"Plant.tdb.replacing*"}, QDir::Files | QDir::Hidden).size(), 1);
    files::JournaledReplacement::settleInterrupted(folder.filePath("Plant.tdb"),
                                                   [](const QStringList &) { return true; });
    EXPECT_TRUE(contentOf(folder.filePath("doc.bin")) == newContent);
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"Plant.tdb", "doc.bin", "new.bin"}));
}

TEST(JournaledReplacement, AReplacementStillRunningIsLeftAlone)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    writeFixture(folder);
    files::JournaledReplacement step(folder.filePath("Plant.tdb"), key, folder.filePath("new.bin"),
                                     folder.filePath("doc.bin"));
    step.putInPlace();
    files::JournaledReplacement::settleInterrupted(folder.filePath("Plant.tdb"),
                                                   [](const QStringList &) {
                                                       ADD_FAILURE() << "settled a running step";
                                                       return false;
                                                   });
    step.finish();
    EXPECT_TRUE(contentOf(folder.filePath("doc.bin")) == newContent);
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"Plant.tdb", "doc.bin", "new.bin"}));
}

// Over a slow link each call of the step takes several round trips: each tells the pieces that
// answered, so that the window's wait shows it going rather than a share that does not answer.
TEST(JournaledReplacement, EachCallTellsThePiecesThatAnswered)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    writeFixture(folder);
    const QString target = folder.filePath("doc.bin");
    const auto work = std::make_shared<ShareWait::Work>();
    ASSERT_TRUE(work->callStarts(target));
    const ShareWait::Work::Scope scope(work);
    std::optional<files::JournaledReplacement> step;
    const struct
    {
        const char *call;
        std::function<void()> run;
    } calls[] = {
        {"making the journal and the copy",
         [&] {
             step.emplace(folder.filePath("Plant.tdb"), key, folder.filePath("new.bin"), target);
         }},
        {"putting the copy in place", [&] { step->putInPlace(); }},
        {"finishing", [&] { step->finish(); }},
    };
    int answers = 0;
    for (const auto &call : calls) {
        SCOPED_TRACE(call.call);
        call.run();
        ASSERT_TRUE(work->pending());
        EXPECT_GT(work->pending()->answers, answers);
        answers = work->pending()->answers;
    }
    EXPECT_TRUE(contentOf(target) == newContent);
}

} // namespace
