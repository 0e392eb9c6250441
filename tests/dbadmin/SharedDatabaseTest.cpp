// A database in a folder that a company's group shares, used by several unix accounts of the
// group, each with its own umask: what one account's program leaves beside the file never shuts
// another out, a lock held by another session reads as "in use", a change cut off part way is
// undone by the next account that may write, and an account that may only read the file is told
// so in plain words.
#include "dbadmin/vuvIVUDataBase.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"
#include "tests/support/OtherAccount.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr gid_t company = 5100;
const std::string ok = "ok";

/// An account of the company's group.
OtherAccount member(uid_t uid, mode_t umask)
{
    return OtherAccount(uid, uid, {uid, company}, umask);
}

/// "ok" when `work` went through, else the description of the DataError it threw (or what
/// else ended the child).
std::string attempt(const OtherAccount &account, const std::function<void()> &work)
{
    const OtherAccount::Outcome outcome = account.run([&] {
        try {
            work();
        } catch (const DataError &e) {
            return e.description();
        }
        return QStringLiteral("ok");
    });
    return (outcome.succeeded() ? outcome.text
                                : QString("%1: %2").arg(outcome.exitCode).arg(outcome.text))
        .toStdString();
}

/// Mode and group of a file, as "660 5100".
std::string accessOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return "missing";
    return QStringLiteral("%1 %2").arg(info.st_mode & 07777, 0, 8).arg(info.st_gid).toStdString();
}

void logInAndWrite(const QString &path)
{
    const auto db = Connection::open(path);
    db->execute("UPDATE Users SET Title = 'Engineer' WHERE UserName = 'Ann'");
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Logs in, writes, and checks that no change that was cut off part way is left in the file.
void logInAndWriteAfterCutOff(const QString &path)
{
    logInAndWrite(path);
    if (Connection::open(path)->hasTable("CutOff"))
        throw DataError(0, "test", "the change that was cut off is still there");
}

struct Case
{
    const char *name;
    mode_t creatorUmask;
    mode_t otherUmask;
    /// The lock file as a program that gave it its own umask left it (0 for none).
    mode_t leftLock;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class SharedDatabaseTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_OTHER_ACCOUNTS();
        OtherAccount::shareFolder(dir.path(), company);
        path = dir.filePath("Plant.tdb");
    }

    /// Ann makes the database and works in it once, as the first person of the company.
    void annMakesTheDatabase(mode_t umask) const
    {
        ASSERT_EQ(attempt(member(ann, umask),
                          [&] {
                              vuvIVUDataBase().NewDatabase(path, "Ann", "", true);
                              logInAndWrite(path);
                          }),
                  ok);
    }

    /// Ann makes the database anew (umask 077) in the folder shared set-group-ID, which then
    /// gets `folderMode`.
    void annMakesTheDatabaseAnew(mode_t folderMode) const
    {
        QFile::remove(path);
        QFile::remove(DatabaseLock::lockPath(path));
        OtherAccount::shareFolder(dir.path(), company);
        annMakesTheDatabase(077);
        OtherAccount::shareFolder(dir.path(), company, folderMode);
    }

    /// Ann begins a change and her program is killed before it commits: the change's journal
    /// is left beside the file. A change that reaches the file (her page cache cannot hold it)
    /// has synced its journal; one cut off before that leaves the journal's header zeroed,
    /// with nothing to undo, and the file as it was.
    void annIsCutOffInAWrite(bool reachingTheFile) const
    {
        const QByteArray before = contents(path);
        const OtherAccount::Outcome outcome = member(ann, 077).run([&]() -> QString {
            const auto db = Connection::open(path);
            if (reachingTheFile)
                db->execute("PRAGMA cache_size = 2");
            db->execute("BEGIN IMMEDIATE");
            db->execute("CREATE TABLE CutOff (Body TEXT)");
            for (int row = 0; reachingTheFile && row < 100; ++row)
                db->execute("INSERT INTO CutOff VALUES (?)", {QString(2000, QLatin1Char('x'))});
            ::_exit(cutOff); // neither commits nor cleans up, as a killed program
        });
        ASSERT_EQ(outcome.exitCode, cutOff) << outcome.text.toStdString();
        ASSERT_EQ(contents(path) != before, reachingTheFile);
        ASSERT_EQ(contents(journal()).startsWith(QByteArray(8, '\0')), !reachingTheFile);
    }

    /// "ok" when `reader` reads the users of the database, else why not.
    std::string readAs(const OtherAccount &reader) const
    {
        return attempt(reader,
                       [&] { Connection::open(path)->scalar("SELECT count(*) FROM Users"); });
    }

    QString journal() const { return path + "-journal"; }

    static constexpr int cutOff = 9;
    static constexpr uid_t ann = 5101;
    static constexpr uid_t ben = 5102;
    QTemporaryDir dir;
    QString path;
};

TEST_P(SharedDatabaseTest, TheOtherMemberCanLogInWriteCompactAndRepair)
{
    const Case c = GetParam();
    annMakesTheDatabase(c.creatorUmask);
    if (c.leftLock) {
        QFile::remove(DatabaseLock::lockPath(path));
        ASSERT_EQ(member(ann, 0)
                      .run([&] {
                          const int fd =
                              ::open(QFile::encodeName(DatabaseLock::lockPath(path)).constData(),
                                     O_CREAT | O_WRONLY, c.leftLock);
                          return QString::number(fd >= 0 ? ::close(fd) : -1);
                      })
                      .text,
                  "0");
    }
    EXPECT_EQ(accessOf(path), "660 5100");

    const OtherAccount benAccount = member(ben, c.otherUmask);
    EXPECT_EQ(attempt(benAccount, [&] { logInAndWrite(path); }), ok);
    EXPECT_EQ(attempt(benAccount, [&] { vuvIVUDataBase().Compact(path); }), ok);
    EXPECT_EQ(attempt(benAccount, [&] { vuvIVUDataBase().Repair(path); }), ok);
    // Ann works on in the file that Ben's compaction put in place.
    EXPECT_EQ(attempt(member(ann, c.creatorUmask), [&] { logInAndWrite(path); }), ok);
    EXPECT_EQ(accessOf(path), "660 5100");
    EXPECT_EQ(accessOf(DatabaseLock::lockPath(path)), "660 5100");
}

INSTANTIATE_TEST_SUITE_P(Umasks, SharedDatabaseTest,
                         ::testing::Values(Case{"BothOpen", 022, 022, 0},
                                           Case{"BothCareful", 077, 077, 0},
                                           Case{"CarefulCreator", 077, 022, 0},
                                           Case{"CarefulOther", 022, 077, 0},
                                           Case{"PrivateLockLeft", 077, 022, 0600},
                                           Case{"ReadableLockLeft", 022, 022, 0644}),
                         [](const auto &info) { return std::string(info.param.name); });

class SharedDatabaseInUseTest : public SharedDatabaseTest
{
protected:
    /// Ann makes the database anew in a set-group-ID folder, and the administrator lets the
    /// outsider, who is not of the group, write the folder and the database by entries of
    /// their access-control lists.
    void annMakesItAndTheOutsiderIsLetIn()
    {
        annMakesTheDatabaseAnew(02770);
        const QString entry = QStringLiteral("u:%1:").arg(outsider);
        OtherAccount::grant(dir.path(), entry + "rwx");
        OtherAccount::grant(path, entry + "rw");
    }

    static constexpr uid_t outsider = 5103;
};

TEST_F(SharedDatabaseInUseTest, AnotherSessionMakesTheFileReadInUseForEveryone)
{
    for (const mode_t umask : {022, 077}) {
        QFile::remove(path);
        QFile::remove(DatabaseLock::lockPath(path));
        annMakesTheDatabase(umask);
        const auto annSession = Connection::open(path);
        const QString compact = QString::fromStdString(
            attempt(member(ben, umask), [&] { vuvIVUDataBase().Compact(path); }));
        EXPECT_TRUE(compact.contains("file already in use") && compact.contains(path))
            << compact.toStdString();
        EXPECT_EQ(attempt(member(ben, umask), [&] { logInAndWrite(path); }), ok);
    }
}

TEST_F(SharedDatabaseInUseTest, AnAccountThatMayOnlyReadIsToldSoInPlainWords)
{
    annMakesTheDatabase(077);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const OtherAccount reader = member(ben, 022);
    EXPECT_EQ(attempt(reader,
                      [&] {
                          const auto db = Connection::open(path);
                          if (!db->readOnly())
                              throw DataError(0, "test", "opened for writing");
                          db->scalar("SELECT count(*) FROM Users");
                      }),
              ok);
    const QString write = QString::fromStdString(attempt(reader, [&] { logInAndWrite(path); }));
    EXPECT_FALSE(write.contains("attempt to write")) << write.toStdString();
    EXPECT_TRUE(write.contains(path) && write.contains("administrator")) << write.toStdString();

    // The administrator lets others read the file after its lock file was made for the group:
    // someone outside the group still logs in to read.
    OtherAccount::shareFolder(dir.path(), company, 02771);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const OtherAccount outsider(5103, 5103, {}, 022);
    EXPECT_EQ(
        attempt(outsider, [&] { Connection::open(path)->scalar("SELECT count(*) FROM Users"); }),
        ok);
    EXPECT_EQ(accessOf(DatabaseLock::lockPath(path)), "660 5100");
}

TEST_F(SharedDatabaseInUseTest, AChangeCutOffPartWayIsUndoneByTheNextAccountThatMayWrite)
{
    for (const mode_t folderMode : {02770, 0770}) {
        SCOPED_TRACE(QString::number(folderMode, 8).toStdString());
        annMakesTheDatabaseAnew(folderMode);
        annIsCutOffInAWrite(true);
        EXPECT_EQ(accessOf(journal()), "660 5100");

        // Whoever may only read learns that the change waits for someone who may write: a member
        // of the group, and someone outside it, who may not read the journal either.
        OtherAccount::shareFolder(dir.path(), company, folderMode | 01);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
        for (const OtherAccount &reader : {member(ben, 077), OtherAccount(5103, 5103, {}, 077)}) {
            const QString read = QString::fromStdString(attempt(
                reader, [&] { Connection::open(path)->scalar("SELECT count(*) FROM Users"); }));
            EXPECT_TRUE(read.contains(path) && read.contains("interrupted") &&
                        read.contains("may write") && !read.contains("You may only read"))
                << read.toStdString();
        }

        OtherAccount::shareFolder(dir.path(), company, folderMode);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0660), 0);
        EXPECT_EQ(attempt(member(ben, 077), [&] { logInAndWriteAfterCutOff(path); }), ok);
        EXPECT_FALSE(QFile::exists(journal()));
    }
}

// A reader whom the administrator let in by an entry of the access-control lists of the
// folder and the database reads on after another member compacted the file, and a writer's
// save cut off before its journal's first sync holds nothing to undo: the reader, who may read
// the journal as he may read the database, opens the file, and a writer's opening clears it.
TEST_F(SharedDatabaseInUseTest, AReaderLetInByAnAccessListReadsOnAfterCompactionsAndCutOffs)
{
    SKIP_UNLESS_ACCESS_LISTS();
    const OtherAccount reader(5103, 5103, {}, 077);
    for (const mode_t folderMode : {02770, 0770}) {
        SCOPED_TRACE(QString::number(folderMode, 8).toStdString());
        annMakesTheDatabaseAnew(folderMode);
        OtherAccount::grant(dir.path(), "u:5103:rx");
        OtherAccount::grant(path, "u:5103:r");
        EXPECT_EQ(readAs(reader), ok);

        EXPECT_EQ(attempt(member(ben, 077), [&] { vuvIVUDataBase().Compact(path); }), ok);
        EXPECT_EQ(readAs(reader), ok);

        annIsCutOffInAWrite(false);
        EXPECT_EQ(readAs(reader), ok);
        EXPECT_EQ(attempt(member(ben, 077), [&] { Connection::open(path); }), ok);
        EXPECT_FALSE(QFile::exists(journal()));
        EXPECT_EQ(attempt(member(ben, 077), [&] { logInAndWriteAfterCutOff(path); }), ok);
    }
}

// Someone outside the group whom the administrator let write the database by entries of the
// access-control lists opens the lock file a member's program made, as he opens the database:
// he never puts another lock file in its place, so a session still open on the file keeps
// maintenance away from it.
TEST_F(SharedDatabaseInUseTest, AWriterLetInByAnAccessListKeepsTheLockOfOpenSessions)
{
    SKIP_UNLESS_ACCESS_LISTS();
    const OtherAccount writer(outsider, outsider, {}, 077);
    annMakesItAndTheOutsiderIsLetIn();
    QFile::remove(DatabaseLock::lockPath(path));
    EXPECT_EQ(attempt(member(ben, 077), [&] { logInAndWrite(path); }), ok);

    const auto session = Connection::open(path);
    EXPECT_EQ(attempt(writer, [&] { logInAndWrite(path); }), ok);
    const QString compact =
        QString::fromStdString(attempt(member(ben, 077), [&] { vuvIVUDataBase().Compact(path); }));
    EXPECT_TRUE(compact.contains("file already in use") && compact.contains(path))
        << compact.toStdString();
}

// Let in by the administrator after the lock file was made, he may not open that lock file:
// while a session of this computer holds it he is told how he gets in, and nothing replaces
// it; once nobody holds it, his program puts one he may use in its place.
TEST_F(SharedDatabaseInUseTest, AWriterLetInAfterTheLockFileWasMadeWaitsForItsSessions)
{
    SKIP_UNLESS_ACCESS_LISTS();
    const OtherAccount writer(outsider, outsider, {}, 077);
    annMakesItAndTheOutsiderIsLetIn();
    const QString lock = DatabaseLock::lockPath(path);

    auto session = Connection::open(path);
    const QString refused = QString::fromStdString(attempt(writer, [&] { logInAndWrite(path); }));
    EXPECT_TRUE(refused.contains(lock) && refused.contains("administrator") &&
                refused.contains("has the database open"))
        << refused.toStdString();
    const QString compact =
        QString::fromStdString(attempt(member(ben, 077), [&] { vuvIVUDataBase().Compact(path); }));
    EXPECT_TRUE(compact.contains("file already in use")) << compact.toStdString();

    session.reset();
    EXPECT_EQ(attempt(writer, [&] { logInAndWrite(path); }), ok);
    EXPECT_EQ(attempt(member(ben, 077), [&] { logInAndWrite(path); }), ok);
}

// A journal with nothing to undo that the reader may not read (left by a program that did not
// give it the database's access list) waits for a writer's opening, which clears it.
TEST_F(SharedDatabaseInUseTest, AWritersOpeningClearsAJournalWithNothingToUndo)
{
    annMakesTheDatabase(077);
    OtherAccount::shareFolder(dir.path(), company, 02771);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);
    annIsCutOffInAWrite(false);
    ASSERT_EQ(::chmod(QFile::encodeName(journal()).constData(), 0660), 0);
    const OtherAccount outsider(5103, 5103, {}, 022);
    const QString refused = QString::fromStdString(readAs(outsider));
    EXPECT_TRUE(refused.contains("may write the database to open it")) << refused.toStdString();

    EXPECT_EQ(attempt(member(ben, 077), [&] { Connection::open(path); }), ok);
    EXPECT_FALSE(QFile::exists(journal()));
    EXPECT_EQ(readAs(outsider), ok);
}

// A database the account may not read, or one in a folder it may not enter, is named with the
// remedy; never "Cannot open \"\"", never "not found".
TEST_F(SharedDatabaseInUseTest, ADatabaseTheAccountMayNotReadIsNamedWithTheRemedy)
{
    annMakesTheDatabase(077);
    const OtherAccount outsider(5103, 5103, {}, 022);
    for (const mode_t folderMode : {02770, 02771}) {
        OtherAccount::shareFolder(dir.path(), company, folderMode);
        const QString refused = QString::fromStdString(readAs(outsider));
        EXPECT_TRUE(refused.contains("Cannot open \"" + path + "\": you may not read this file") &&
                    refused.contains("administrator"))
            << refused.toStdString();
    }
}

TEST_F(SharedDatabaseInUseTest, AJournalOthersMayNotUseIsNamedWithWhoMayUndoItsChange)
{
    annMakesTheDatabase(077);
    OtherAccount::shareFolder(dir.path(), company, 0770);
    annIsCutOffInAWrite(true);
    // As a program that gave the journal its maker's own group left it.
    ASSERT_EQ(::chown(QFile::encodeName(journal()).constData(), uid_t(-1), ann), 0);

    const QString refused =
        QString::fromStdString(attempt(member(ben, 077), [&] { logInAndWrite(path); }));
    EXPECT_TRUE(refused.contains(journal()) && refused.contains("interrupted") &&
                refused.contains("account 5101") && refused.contains("set-group-ID"))
        << refused.toStdString();

    // Ann undoes her change when she opens the database again, and the others are let in.
    EXPECT_EQ(attempt(member(ann, 077), [&] { logInAndWriteAfterCutOff(path); }), ok);
    EXPECT_EQ(attempt(member(ben, 077), [&] { logInAndWriteAfterCutOff(path); }), ok);
}

} // namespace
