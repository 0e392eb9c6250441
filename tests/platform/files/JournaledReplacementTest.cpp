#include "platform/files/JournaledReplacement.h"

#include "tests/dbadmin/KillHarness.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

const QByteArray oldContent(8 << 20, 'A');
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
void replaceAndCommit(const QDir &folder)
{
    files::JournaledReplacement step(folder.filePath("Plant.tdb"), key, folder.filePath("new.bin"),
                                     folder.filePath("doc.bin"));
    step.putInPlace();
    write(folder.filePath("committing"), "");
    QFile::rename(folder.filePath("committing"), folder.filePath("committed"));
    step.finish();
}

// Killed at spread-out moments, the replacement is ended by the next settleInterrupted() on
// the side its transaction took, and nothing it made is left.
TEST(JournaledReplacementKillTest, KilledAnywhereItEndsOnTheSideOfItsTransaction)
{
    QTemporaryDir timing;
    const microseconds duration = KillHarness::fastestInChild(
        3,
        [&] {
            QDir(timing.path()).removeRecursively();
            QDir().mkpath(timing.path());
            writeFixture(QDir(timing.path()));
        },
        [&] { replaceAndCommit(QDir(timing.path())); });

    constexpr int points = 12;
    int cutShort = 0;
    for (int k = 0; k < points; ++k) {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        writeFixture(folder);
        if (KillHarness::killAfter([&] { replaceAndCommit(folder); }, duration * k / points))
            ++cutShort;
        const bool committed = folder.exists("committed");
        QFile::remove(folder.filePath("committing")); // this test's own commit, cut short
        files::JournaledReplacement::settleInterrupted(folder.filePath("Plant.tdb"),
                                                       [&](const QStringList &journaled) {
                                                           EXPECT_EQ(journaled, key);
                                                           return committed;
                                                       });
        EXPECT_TRUE(contentOf(folder.filePath("doc.bin")) == (committed ? newContent : oldContent))
            << "killed at point " << k;
        QStringList expected = {"Plant.tdb", "doc.bin", "new.bin"};
        if (committed)
            expected << "committed";
        expected.sort();
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name).join(' ').toStdString(),
                  expected.join(' ').toStdString())
            << "killed at point " << k;
    }
    EXPECT_GE(cutShort, points / 2) << "the replacement ended before most kills";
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

} // namespace
