// A database in a folder that two workstations reach through a share whose locks do not
// travel between them, as two FUSE views of one folder show it, or that one program reaches on
// the folder itself, where locks work, while another comes through a view: whatever the two do
// at once, the file is never damaged, no save is lost without a word, and whoever is kept out is
// told who holds the file and what to do.
#include "dbadmin/vuvIVUDataBase.h"

#include "KillHarness.h"
#include "LegacyFixtures.h"
#include "MaintenanceOperations.h"
#include "SqliteFile.h"
#include "dbadmin/ReplacementFile.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"
#include "platform/data/FileCalls.h"
#include "platform/data/OpeningHold.h"
#include "platform/data/Transaction.h"
#include "platform/data/WorkstationLock.h"
#include "tests/support/DataErrorOf.h"
#include "tests/support/ShareView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

using namespace std::chrono;

/// While it lives, the engine finds the file at `path` under the number it had when this began,
/// whatever file stands there, as smbnetfs and sshfs number files by their paths: a file moved
/// over the database is not told by its number. (bindfs passes the folder's numbers on.)
class NumberedByPath
{
public:
    explicit NumberedByPath(const QString &path)
    {
        struct stat info = {};
        s_path = QFile::encodeName(path);
        if (::stat(s_path.constData(), &info) != 0)
            return;
        s_number = info.st_ino;
        m_engine = sqlite3_vfs_find(nullptr);
        m_engine->xSetSystemCall(m_engine, "stat", reinterpret_cast<sqlite3_syscall_ptr>(&statOf));
    }
    ~NumberedByPath()
    {
        if (m_engine)
            m_engine->xSetSystemCall(m_engine, "stat", nullptr);
    }
    NumberedByPath(const NumberedByPath &) = delete;
    NumberedByPath &operator=(const NumberedByPath &) = delete;

private:
    static int statOf(const char *path, struct stat *info)
    {
        const int rc = ::stat(path, info);
        if (rc == 0 && s_path == path)
            info->st_ino = s_number;
        return rc;
    }

    static inline QByteArray s_path;
    static inline ino_t s_number = 0;
    sqlite3_vfs *m_engine = nullptr;
};

/// Counts, while it lives, the engine's looks at the journals beside a database (the engine asks
/// whether one is there by the file's status): the rollback journal's and the write-ahead log's.
class JournalLooks
{
public:
    JournalLooks()
    {
        s_journals = s_logs = 0;
        m_engine = sqlite3_vfs_find(nullptr);
        m_engine->xSetSystemCall(m_engine, "stat", reinterpret_cast<sqlite3_syscall_ptr>(&statOf));
    }
    ~JournalLooks() { m_engine->xSetSystemCall(m_engine, "stat", nullptr); }
    JournalLooks(const JournalLooks &) = delete;
    JournalLooks &operator=(const JournalLooks &) = delete;

    int journals() const { return s_journals; }
    int logs() const { return s_logs; }

private:
    static int statOf(const char *path, struct stat *info)
    {
        const QByteArray name(path);
        s_journals += name.endsWith("-journal");
        s_logs += name.endsWith("-wal");
        return ::stat(path, info);
    }

    static inline int s_journals = 0;
    static inline int s_logs = 0;
    sqlite3_vfs *m_engine = nullptr;
};

/// Another program of this computer that opens the database at a path and saves into it, and
/// keeps it open until it is closed or killed.
class OtherProgram
{
public:
    explicit OtherProgram(const QString &path)
    {
        int ready[2];
        int go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            char answer = 'n';
            try {
                auto db = Connection::open(path);
                db->execute("INSERT INTO Personals (UserID, DocumentID) VALUES ('User1', 'O1')");
                answer = 'y';
                (void)!::write(ready[1], &answer, 1);
                (void)!::read(go[0], &answer, 1);
            } catch (...) {
                (void)!::write(ready[1], &answer, 1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        m_go = go[1];
        char answer = 'n';
        m_opened = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~OtherProgram() { close(); }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    bool opened() const { return m_opened; }

    /// Closes the database and ends.
    void close() { end(false); }
    /// Ends without closing anything, as a program killed or crashed.
    void kill() { end(true); }

private:
    void end(bool killed)
    {
        if (m_pid <= 0)
            return;
        if (killed)
            ::kill(m_pid, SIGKILL);
        ::close(m_go);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    pid_t m_pid = -1;
    int m_go = -1;
    bool m_opened = false;
};

class ShareWithoutLocksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_SHARE_VIEW(a);
        SKIP_WITHOUT_SHARE_VIEW(b);
        vuvIVUDataBase().NewDatabase(folder.filePath("Plant.tdb"), "Ann", "", true);
    }

    /// Adds a personal-list row for the document `document` through `db`: a save.
    static void save(Connection &db, const QString &document)
    {
        db.execute("INSERT INTO Personals (UserID, DocumentID) VALUES ('User1', ?)", {document});
    }

    /// The documents of the personal list, read from the folder itself.
    QStringList saved() const
    {
        QStringList documents;
        for (const QStringList &row :
             SqliteFile(folder.filePath("Plant.tdb"))
                 .rows("SELECT DocumentID FROM Personals ORDER BY ReleaseID"))
            documents << row.first();
        return documents;
    }

    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    /// The files beside the database, its own lock file aside.
    QStringList filesLeft() const
    {
        QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll("Plant.tdb.lock");
        return names;
    }

    /// Expects `refused` to be the refusal of `database` that a program on one view meets while
    /// this process holds the file through the other view, with what to do.
    void expectHeldThroughA(const DataError &refused, const QString &database) const
    {
        EXPECT_EQ(refused.number(), EngineError::FileInUse);
        for (const QString &told :
             {QStringLiteral("Could not use '%1'; file already in use: ").arg(database),
              QStringLiteral(" has had it open in Tessivo on this computer since "),
              QStringLiteral("through %1).").arg(QDir::cleanPath(a.filePath({}))),
              QStringLiteral("The database is on a FUSE file system"),
              QStringLiteral("Close the database in that program and try again.")})
            EXPECT_TRUE(refused.description().contains(told))
                << refused.description().toStdString();
    }

    // The folder on the server, and two workstations' views of it.
    QTemporaryDir folder;
    ShareView a{folder.path()};
    ShareView b{folder.path()};
};

// A share that stops answering while the check of a new place reads the file is told as one
// that cannot be reached, never as damage found in the file. The file is larger than what the
// file layer fetches ahead at the check's first steps, so that the check still reads from the
// share when it drops.
TEST_F(ShareWithoutLocksTest, AShareThatDropsDuringTheCheckIsToldAsOneThatCannotBeReached)
{
    LegacyFixtures::addDocuments(folder.filePath("Plant.tdb"), 20000);
    bool dropped = false;
    const DataError refused = dataErrorOf([&] {
        vuvIVUDataBase::QuickCheck(a.filePath("Plant.tdb"), [&](double) {
            if (!std::exchange(dropped, true))
                a.drop(ShareView::Drop::ServerGone);
            return true;
        });
    });
    EXPECT_EQ(refused.number(), EngineError::Unreachable);
    EXPECT_TRUE(refused.description().contains("cannot be reached"))
        << refused.description().toStdString();
    ASSERT_TRUE(a.mountAgain()) << a.unavailableReason().toStdString();
    WorkstationLock::removeMarksLeft();
}

// The check of a new place reads the file through the share in large pieces, not a page at a
// time.
TEST_F(ShareWithoutLocksTest, TheCheckReadsTheFileThroughTheShareInLargePieces)
{
    LegacyFixtures::addDocuments(folder.filePath("Plant.tdb"), 20000);
    const qint64 size = QFileInfo(folder.filePath("Plant.tdb")).size();
    const FileCalls::Counts before = FileCalls::counts();
    const auto found =
        vuvIVUDataBase::QuickCheck(a.filePath("Plant.tdb"), [](double) { return true; });
    const FileCalls::Counts check = FileCalls::counts().since(before);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->isEmpty()) << found->join('\n').toStdString();
    EXPECT_GE(check.bytesRead, size);
    EXPECT_LT(check.reads, size / (64 * 1024)) << "of " << size << " bytes";
    WorkstationLock::removeMarksLeft();
}

TEST_F(ShareWithoutLocksTest, ACompactionThroughOneViewWaitsForTheSessionOfTheOther)
{
    auto dana = Connection::open(a.filePath("Plant.tdb"));
    save(*dana, "D1");

    expectHeldThroughA(dataErrorOf([&] { vuvIVUDataBase().Compact(b.filePath("Plant.tdb")); }),
                       b.filePath("Plant.tdb"));

    // Saves made after the refusal are in the file, not in one a compaction put aside.
    save(*dana, "D2");
    dana.reset();
    EXPECT_EQ(saved(), QStringList({"D1", "D2"}));

    vuvIVUDataBase().Compact(b.filePath("Plant.tdb"));
    EXPECT_EQ(integrityOf(folder.filePath("Plant.tdb")), "ok");
    EXPECT_EQ(saved(), QStringList({"D1", "D2"}));
    EXPECT_EQ(filesLeft(), QStringList{"Plant.tdb"});
}

TEST_F(ShareWithoutLocksTest, NoStepThroughOneViewReplacesAFileASessionOfTheOtherHasOpen)
{
    std::vector<std::pair<QString, std::function<void(const QString &)>>> steps;
    for (const MaintenanceOperation &operation : maintenanceOperations())
        steps.emplace_back(operation.name, operation.run);
    bool movedAside = false;
    steps.emplace_back("new database", [&](const QString &path) {
        vuvIVUDataBase().NewDatabase(path, "Bob", "", true,
                                     [&](const QString &) { movedAside = true; });
    });
    const auto fixtures = maintenanceOperations();
    for (std::size_t n = 0; n < steps.size(); ++n) {
        const auto &[name, run] = steps[n];
        SCOPED_TRACE(name.toStdString());
        const QString file = folder.filePath(QStringLiteral("Step%1.tdb").arg(n));
        fixtures[n % fixtures.size()].writeFixture(file);
        const QString database = QFileInfo(file).fileName();
        const QByteArray before = contentOf(file);
        {
            const DatabaseLock session(a.filePath(database), DatabaseLock::Mode::Shared);
            expectHeldThroughA(dataErrorOf([&] { run(b.filePath(database)); }),
                               b.filePath(database));
        }
        EXPECT_EQ(contentOf(file), before);
        EXPECT_FALSE(QFileInfo::exists(WorkstationLock::lockPath(file)));
    }
    EXPECT_FALSE(movedAside);
}

TEST_F(ShareWithoutLocksTest, TwoWritersThroughTheTwoViewsTakeTurnsAndKeepEverySave)
{
    auto dana = Connection::open(a.filePath("Plant.tdb"));
    save(*dana, "D1");
    expectHeldThroughA(dataErrorOf([&] { Connection::open(b.filePath("Plant.tdb")); }),
                       b.filePath("Plant.tdb"));
    save(*dana, "D2");
    dana.reset();

    auto marcus = Connection::open(b.filePath("Plant.tdb"));
    EXPECT_EQ(marcus->scalar("SELECT count(*) FROM Personals").toInt(), 2);
    save(*marcus, "M1");
    EXPECT_EQ(dataErrorOf([&] { Connection::open(a.filePath("Plant.tdb")); }).number(),
              EngineError::FileInUse);
    marcus.reset();

    EXPECT_EQ(saved(), QStringList({"D1", "D2", "M1"}));
    EXPECT_EQ(integrityOf(folder.filePath("Plant.tdb")), "ok");
    EXPECT_EQ(filesLeft(), QStringList{"Plant.tdb"});
}

// The listing of the folder made once the lock file is taken tells the holder that no journal
// and no write-ahead log lie beside the file, so the engine asks the share for neither; one that
// is there it looks at. A journal the listing shows is cleared at the opening, also where the
// engine takes it for none: an empty journal is removed. A journal made through the view and
// deleted through another way is still known by its name to the view, which then refuses to make
// a new one: the holder still saves.
TEST_F(ShareWithoutLocksTest, TheHolderLooksOnlyForJournalsItsListingShowedAndClearsWhatIsLeft)
{
    const auto make = [](const QString &path, const QByteArray &content) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    {
        JournalLooks looks;
        auto db = Connection::open(a.filePath("Plant.tdb"));
        save(*db, "J1");
        EXPECT_EQ(looks.logs(), 0);
        EXPECT_EQ(looks.journals(), 0);
    }
    ASSERT_TRUE(make(a.filePath("Plant.tdb-journal"), QByteArray(512, 'x')));
    ASSERT_TRUE(QFile::remove(folder.filePath("Plant.tdb-journal")));
    ASSERT_TRUE(make(folder.filePath("Plant.tdb-wal"), {})); // the engine takes it for none
    {
        JournalLooks looks;
        auto db = Connection::open(a.filePath("Plant.tdb"));
        save(*db, "J2");
        EXPECT_GT(looks.logs(), 0);
    }
    EXPECT_EQ(saved(), QStringList({"J1", "J2"}));
    ASSERT_TRUE(QFile::remove(folder.filePath("Plant.tdb-wal")));
    ASSERT_TRUE(make(a.filePath("Plant.tdb-journal"), {}));
    Connection::open(a.filePath("Plant.tdb")).reset();
    EXPECT_EQ(filesLeft(), QStringList{"Plant.tdb"});
}

// The steps of an opening each open the file under one hold of its marks: the lock file is made
// once, stays between the steps and keeps another computer out meanwhile, and goes with the hold.
// A hold that another computer's lock file refuses holds nothing: the step that opens the file
// tells the refusal. A hold whose lock file was deleted and taken by another computer while this
// one slept is let go by a step after the pause, which then meets the other computer's hold.
TEST_F(ShareWithoutLocksTest, TheStepsOfAnOpeningShareOneHold)
{
    const QString lock = folder.filePath("Plant.tdb.inuse");
    // Who the lock file names, less the count its holder raises while it runs.
    const auto named = [&lock] {
        const QByteArray content = contentOf(lock);
        return content.left(content.indexOf("alive="));
    };
    {
        const OpeningHold hold(a.filePath("Plant.tdb"));
        ASSERT_TRUE(hold.held());
        const QByteArray made = named();
        Connection::open(a.filePath("Plant.tdb")).reset();
        EXPECT_EQ(named(), made);
        EXPECT_EQ(dataErrorOf([&] { Connection::open(b.filePath("Plant.tdb")); }).number(),
                  EngineError::FileInUse);
        save(*Connection::open(a.filePath("Plant.tdb")), "H1");
        EXPECT_EQ(named(), made);
    }
    EXPECT_FALSE(QFileInfo::exists(lock));
    auto other = Connection::open(b.filePath("Plant.tdb"));
    {
        const OpeningHold hold(a.filePath("Plant.tdb"));
        EXPECT_FALSE(hold.held());
        EXPECT_EQ(dataErrorOf([&] { Connection::open(a.filePath("Plant.tdb")); }).number(),
                  EngineError::FileInUse);
    }
    other.reset();
    {
        OpeningHold hold(a.filePath("Plant.tdb"));
        ASSERT_TRUE(QFile::remove(lock));
        other = Connection::open(b.filePath("Plant.tdb"));
        hold.renew();
        EXPECT_TRUE(hold.held()) << "nothing found yet: the hold stands";
        WorkstationLock::keepMarks();
        hold.renew();
        EXPECT_FALSE(hold.held());
        EXPECT_EQ(dataErrorOf([&] { Connection::open(a.filePath("Plant.tdb")); }).number(),
                  EngineError::FileInUse);
    }
    other.reset();
    EXPECT_EQ(saved(), QStringList{"H1"});
    EXPECT_EQ(filesLeft(), QStringList{"Plant.tdb"});
}

TEST_F(ShareWithoutLocksTest, TheHoldersConnectionsSeeEachOthersSavesThroughWhatIsKeptInMemory)
{
    auto first = Connection::open(a.filePath("Plant.tdb"));
    auto second = Connection::open(a.filePath("Plant.tdb"));
    const auto count = [](Connection &db) {
        return db.scalar("SELECT count(*) FROM Personals").toInt();
    };
    EXPECT_EQ(count(*first), 0);
    save(*second, "S1");
    EXPECT_EQ(count(*first), 1);
    {
        Transaction transaction(*first);
        for (int n = 0; n < 500; ++n)
            save(*first, QStringLiteral("F%1").arg(n));
        transaction.commit();
    }
    EXPECT_EQ(count(*second), 501);
    first->execute("DELETE FROM Personals WHERE DocumentID <> 'S1'");
    first->execute("VACUUM");
    EXPECT_EQ(count(*second), 1);
    first.reset();
    second.reset();
    EXPECT_EQ(saved(), QStringList{"S1"});
    EXPECT_EQ(integrityOf(folder.filePath("Plant.tdb")), "ok");
}

// An older copy of the database put back on the server under the session of the program that
// holds it alone through a view, copied over the file (cp) or moved over it (mv): the session's
// next save is refused as of a replaced file, and neither the copy put back nor the file the
// session had open is written. The view shows the file as smbnetfs does: the copy written over
// it keeps the time of change the session saw last (Samba keeps the time of a handle's writes
// until the handle closes), and a file moved over it has the number of the one before.
TEST_F(ShareWithoutLocksTest, ABackupPutBackUnderTheHoldersSessionRefusesItsNextSave)
{
    const QString onServer = folder.filePath("Plant.tdb");
    const QString backup = folder.filePath("Plant backup.tdb");
    const QString opened = folder.filePath("opened.tdb");
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved over the file" : "copied over the file");
        QFile::remove(opened);
        const NumberedByPath numbered(a.filePath("Plant.tdb"));
        auto session = Connection::open(a.filePath("Plant.tdb"));
        save(*session, moved ? "M1" : "C1");
        QFile::remove(backup);
        ASSERT_TRUE(QFile::copy(onServer, backup));
        save(*session, moved ? "M2" : "C2");
        EXPECT_EQ(session->scalar("SELECT count(*) FROM Personals").toInt(), moved ? 3 : 2);
        const QByteArray restored = contentOf(backup);
        if (moved) {
            // The file the session has open stays reachable by a second name.
            ASSERT_EQ(::link(QFile::encodeName(onServer).constData(),
                             QFile::encodeName(opened).constData()),
                      0);
            ASSERT_EQ(::rename(QFile::encodeName(backup).constData(),
                               QFile::encodeName(onServer).constData()),
                      0);
        } else {
            struct stat before = {};
            ASSERT_EQ(::stat(QFile::encodeName(onServer).constData(), &before), 0);
            ASSERT_EQ(before.st_size, restored.size()) << "the copy should be of the same size";
            QFile file(onServer);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(restored), restored.size());
            file.close();
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(onServer).constData(), times, 0), 0);
        }
        const QByteArray wasOpen = contentOf(opened);

        const DataError refused = dataErrorOf([&] {
            session->execute("DELETE FROM Personals WHERE DocumentID = ?", {moved ? "M1" : "C1"});
        });
        EXPECT_EQ(refused.number(), EngineError::Unreachable);
        EXPECT_TRUE(refused.description().contains("\"" + a.filePath("Plant.tdb") +
                                                   "\" was replaced or moved while it was open"))
            << refused.description().toStdString();
        EXPECT_TRUE(refused.description().contains("your change was not saved"))
            << refused.description().toStdString();
        session.reset();

        EXPECT_EQ(contentOf(onServer), restored);
        EXPECT_EQ(integrityOf(onServer), "ok");
        if (moved) {
            EXPECT_EQ(contentOf(opened), wasOpen);
        }
    }
}

// The holder through a view cannot answer for a while (its computer sleeps, or the program is
// stopped) and a person deletes its lock file on the server, as the refusal lets him, whether he
// then lets another program in on the server's disk or not. When the holder goes on, its next
// save is refused, between two saves or in the middle of one, and so is everything after it: the
// lock file is not made again, since a program may have come and gone meanwhile. Nothing of the
// holder reaches the file; the other program's saves are kept.
TEST_F(ShareWithoutLocksTest, AHolderWhoseLockFileWentWhileItCouldNotAnswerSavesNothingMore)
{
    const QString onServer = folder.filePath("Plant.tdb");
    for (const bool letIn : {true, false})
        for (const bool midSave : {false, true}) {
            SCOPED_TRACE(std::string(letIn ? "another let in" : "nobody let in") +
                         (midSave ? ", in the middle of a save" : ", between saves"));
            SqliteFile(onServer).exec("DELETE FROM Personals");
            auto dana = Connection::open(a.filePath("Plant.tdb"));
            save(*dana, "D1");
            std::optional<Transaction> saving;
            if (midSave) {
                saving.emplace(*dana);
                save(*dana, "D2");
            }

            ASSERT_TRUE(QFile::remove(onServer + ".inuse"));
            std::shared_ptr<Connection> marcus;
            if (letIn) {
                marcus = Connection::open(onServer);
                save(*marcus, "M1");
            }

            const DataError refused = dataErrorOf([&] {
                if (midSave)
                    saving->commit();
                else
                    save(*dana, "D3");
            });
            EXPECT_EQ(refused.number(), EngineError::Unreachable);
            for (const QString &told :
                 {QStringLiteral("Nothing more can be saved in \"%1\"")
                      .arg(a.filePath("Plant.tdb")),
                  QStringLiteral("was deleted, or another program's stands there now"),
                  QStringLiteral("another program may have been let in"),
                  QStringLiteral("Your change was not saved."),
                  // The session is closed with its windows as this is told: it is opened again.
                  QStringLiteral("Open the database again (File > Open Database), then make "
                                 "again what was not saved.")})
                EXPECT_TRUE(refused.description().contains(told))
                    << refused.description().toStdString();
            // Its closing finds the database lost, so its windows go without storing anything.
            EXPECT_EQ(dataErrorOf([&] { dana->requireReachable(); }).number(),
                      EngineError::Unreachable);
            EXPECT_EQ(dataErrorOf([&] { save(*dana, "D4"); }).number(), EngineError::Unreachable);
            saving.reset();
            dana.reset();
            if (letIn) {
                save(*marcus, "M2");
                marcus.reset();
            }

            EXPECT_EQ(saved(), letIn ? QStringList({"D1", "M1", "M2"}) : QStringList{"D1"});
            EXPECT_EQ(integrityOf(onServer), "ok");
            EXPECT_EQ(filesLeft(), QStringList{"Plant.tdb"});
            // Opened again, it holds the file anew.
            save(*Connection::open(a.filePath("Plant.tdb")), "D5");
            EXPECT_TRUE(saved().contains("D5"));
        }
}

TEST_F(ShareWithoutLocksTest, AProgramKilledMidSaveLeavesTheOtherViewAWholeFile)
{
    const auto saveMany = [&](const std::function<void()> &start) {
        auto db = Connection::open(a.filePath("Plant.tdb"));
        start();
        Transaction transaction(*db);
        for (int n = 0; n < 2000; ++n)
            save(*db, QStringLiteral("K%1").arg(n));
        transaction.commit();
    };
    const microseconds duration = KillHarness::fastestInChild(
        2, [&] { SqliteFile(folder.filePath("Plant.tdb")).exec("DELETE FROM Personals"); },
        saveMany);
    constexpr int points = 4;
    for (int k = 0; k < points; ++k) {
        SqliteFile(folder.filePath("Plant.tdb")).exec("DELETE FROM Personals");
        KillHarness::killAfter(saveMany, duration * k / points);

        // The lock file of the killed program is this computer's and its process is gone.
        auto other = Connection::open(b.filePath("Plant.tdb"));
        const int rows = other->scalar("SELECT count(*) FROM Personals").toInt();
        EXPECT_TRUE(rows == 0 || rows == 2000) << rows << " rows after a kill at point " << k;
        save(*other, "after");
        other.reset();
        EXPECT_EQ(integrityOf(folder.filePath("Plant.tdb")), "ok") << "point " << k;
        EXPECT_EQ(filesLeft(), QStringList{"Plant.tdb"}) << "point " << k;
    }
}

TEST_F(ShareWithoutLocksTest, AProgramWhereLocksWorkAndOneThroughAViewNeverHaveTheFileAtOnce)
{
    const QString itself = folder.filePath("Plant.tdb");
    const QString throughView = a.filePath("Plant.tdb");
    const struct
    {
        const char *name;
        QString first;
        QString second;
        QString firstMark;
        QStringList told;
    } cases[] = {
        {"the folder itself first",
         itself,
         throughView,
         "Plant.tdb.shared.",
         {" has had it open in Tessivo on this computer since ", "That program reaches it through ",
          "where programs share the file by its locks.", "The database is on a FUSE file system",
          "Close the database in that program and try again. Or open the database the way they "
          "do."}},
        {"the view first",
         throughView,
         itself,
         "Plant.tdb.inuse",
         {" has had it open in Tessivo on this computer since ",
          QStringLiteral("through %1).").arg(QDir::cleanPath(a.filePath({}))),
          "That program reaches the database through a FUSE file system",
          "not even on the server's own disk or through a share that passes locks.",
          "Close the database in that program and try again."}},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        OtherProgram other(each.first);
        ASSERT_TRUE(other.opened());
        const QStringList marks = filesLeft().filter(each.firstMark);
        ASSERT_EQ(marks.size(), 1);
        const QByteArray mark = contentOf(folder.filePath(marks.first()));

        for (const DataError &refused :
             {dataErrorOf([&] { Connection::open(each.second); }),
              dataErrorOf([&] { vuvIVUDataBase().Compact(each.second); })}) {
            EXPECT_EQ(refused.number(), EngineError::FileInUse);
            EXPECT_TRUE(refused.description().startsWith(
                QStringLiteral("Could not use '%1'; file already in use: ").arg(each.second)))
                << refused.description().toStdString();
            for (const QString &told : each.told)
                EXPECT_TRUE(refused.description().contains(told))
                    << refused.description().toStdString();
        }
        // The other program's mark is its own to delete.
        EXPECT_EQ(contentOf(folder.filePath(marks.first())), mark);

        // A killed program's mark is this computer's and its process is gone.
        other.kill();
        auto db = Connection::open(each.second);
        save(*db, "S1");
        db.reset();
        EXPECT_EQ(saved().count("O1"), saved().count("S1"));
        EXPECT_EQ(integrityOf(itself), "ok");
        EXPECT_EQ(filesLeft(), QStringList{"Plant.tdb"});
    }
    EXPECT_EQ(saved(), QStringList({"O1", "S1", "O1", "S1"}));
}

TEST_F(ShareWithoutLocksTest, ProgramsWhereLocksWorkShareTheFileAsBefore)
{
    const QString itself = folder.filePath("Plant.tdb");
    OtherProgram other(itself);
    ASSERT_TRUE(other.opened());
    {
        auto db = Connection::open(itself);
        save(*db, "S1");
        vuvIVUDataBase vantry;
        EXPECT_EQ(dataErrorOf([&] { vantry.Compact(itself); }).number(), EngineError::FileInUse);
    }
    other.close();
    EXPECT_EQ(saved(), QStringList({"O1", "S1"}));
    EXPECT_EQ(filesLeft(), QStringList{"Plant.tdb"});
}

TEST_F(ShareWithoutLocksTest, AViewThatCannotMakeTheLockFileOnlyReadsAndSaysWhy)
{
    // A view that shows the folder writable while the file system under it refuses every new
    // file, as a share that cannot make the lock file does.
    const ShareView readOnly(folder.path(), ShareView::Locks::Own, {"-o", "ro"});
    SKIP_WITHOUT_SHARE_VIEW(readOnly);
    const ShareView refusing(readOnly.filePath({}), ShareView::Locks::Own, {"--perms=a+w"});
    SKIP_WITHOUT_SHARE_VIEW(refusing);
    const QString path = refusing.filePath("Plant.tdb");

    auto db = Connection::open(path);
    EXPECT_TRUE(db->readOnly());
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Personals").toInt(), 0);
    for (const DataError &refused : {dataErrorOf([&] { save(*db, "R1"); }),
                                     dataErrorOf([&] { vuvIVUDataBase().Compact(path); })}) {
        EXPECT_EQ(refused.number(), EngineError::ReadOnlyDatabase);
        for (const QString &told :
             {QStringLiteral("You may only read \"%1\" here: ").arg(path),
              QStringLiteral("does not let Tessivo make the file \"%1.inuse\"").arg(path),
              QStringLiteral("though your account may write the folder"),
              QStringLiteral("open it through a share that writes in place")})
            EXPECT_TRUE(refused.description().contains(told))
                << refused.description().toStdString();
        EXPECT_FALSE(refused.description().contains("administrator"));
    }
    db.reset();
    EXPECT_EQ(integrityOf(folder.filePath("Plant.tdb")), "ok");
    EXPECT_EQ(filesLeft(), QStringList{"Plant.tdb"});
}

} // namespace

namespace {

class StepCutOffByADropTest : public ::testing::TestWithParam<ShareView::Drop>
{
protected:
    QTemporaryDir folder;
    ShareView view{folder.path()};
};

// A compaction cut off by the share dropping leaves its new file and that file's journal beside
// the database: they go once the share is back, and before the lock file, which keeps every
// other program from making such files meanwhile.
TEST_P(StepCutOffByADropTest, WhatItLeftGoesOnceTheShareIsBackBeforeTheLockFile)
{
    SKIP_WITHOUT_SHARE_VIEW(view);
    const QString database = view.filePath("Big.tdb");
    QFile(database).open(QIODevice::WriteOnly);
    {
        const DatabaseLock alone(database, DatabaseLock::Mode::Exclusive);
        ASSERT_TRUE(alone.workstation().held());
        std::optional<ReplacementFile> compacted(std::in_place, DatabaseLock::fileLedTo(database),
                                                 ".temp.compact");
        QFile journal(compacted->path() + "-journal");
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.close();
        view.drop(GetParam());
        compacted.reset();
    }
    const QStringList cutOff = {"Big.tdb", "Big.tdb.inuse", "Big.tdb.lock", "Big.tdb.temp.compact",
                                "Big.tdb.temp.compact-journal"};
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name), cutOff);
    WorkstationLock::removeMarksLeft();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name), cutOff);

    ASSERT_TRUE(view.mountAgain()) << view.unavailableReason().toStdString();
    WorkstationLock::removeMarksLeft();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
              QStringList({"Big.tdb", "Big.tdb.lock"}));
}

/// While it lives, the engine's reads are counted, and its `dropAt`-th read first calls `drop`:
/// the share drops at a chosen moment of a step's work, however fast. With `dropAt` 0 it only
/// counts.
class DropAtRead
{
public:
    DropAtRead(long dropAt, std::function<void()> drop)
    {
        s_reads = 0;
        s_dropAt = dropAt;
        s_drop = std::move(drop);
        m_engine = sqlite3_vfs_find(nullptr);
        s_read = reinterpret_cast<ReadCall>(m_engine->xGetSystemCall(m_engine, "read"));
        s_pread = reinterpret_cast<PreadCall>(m_engine->xGetSystemCall(m_engine, "pread"));
        s_pread64 = reinterpret_cast<PreadCall>(m_engine->xGetSystemCall(m_engine, "pread64"));
        m_engine->xSetSystemCall(m_engine, "read", reinterpret_cast<sqlite3_syscall_ptr>(&read));
        if (s_pread)
            m_engine->xSetSystemCall(m_engine, "pread",
                                     reinterpret_cast<sqlite3_syscall_ptr>(&pread));
        if (s_pread64)
            m_engine->xSetSystemCall(m_engine, "pread64",
                                     reinterpret_cast<sqlite3_syscall_ptr>(&pread64));
    }
    ~DropAtRead()
    {
        for (const char *call : {"read", "pread", "pread64"})
            m_engine->xSetSystemCall(m_engine, call, nullptr);
    }
    DropAtRead(const DropAtRead &) = delete;
    DropAtRead &operator=(const DropAtRead &) = delete;

    static long reads() { return s_reads; }

private:
    using ReadCall = ssize_t (*)(int, void *, size_t);
    using PreadCall = ssize_t (*)(int, void *, size_t, off_t);

    static void count()
    {
        if (++s_reads == s_dropAt)
            s_drop();
    }
    static ssize_t read(int fd, void *buffer, size_t size)
    {
        count();
        return s_read(fd, buffer, size);
    }
    static ssize_t pread(int fd, void *buffer, size_t size, off_t offset)
    {
        count();
        return s_pread(fd, buffer, size, offset);
    }
    static ssize_t pread64(int fd, void *buffer, size_t size, off_t offset)
    {
        count();
        return s_pread64(fd, buffer, size, offset);
    }

    static inline long s_reads = 0;
    static inline long s_dropAt = 0;
    static inline std::function<void()> s_drop;
    static inline ReadCall s_read = nullptr;
    static inline PreadCall s_pread = nullptr;
    static inline PreadCall s_pread64 = nullptr;
    sqlite3_vfs *m_engine = nullptr;
};

// A repair cut off by the share dropping under it, early or late in its work, says that it
// stopped and that the database was left as it was. It names the database alone, never a file
// of its own that may never have reached the server; the file there is as it was, and what the
// repair left beside it goes once the share is back.
TEST(RepairCutOffByADropTest, ItSaysItStoppedAndThatTheDatabaseWasLeftAsItWas)
{
    QTemporaryDir folder;
    ShareView view(folder.path());
    SKIP_WITHOUT_SHARE_VIEW(view);
    const QString damaged = folder.filePath("Damaged.tdb");
    vuvIVUDataBase().NewDatabase(damaged, "Ann", "", true);
    LegacyFixtures::addDocuments(damaged, 3000);
    damageMiddlePage(damaged, "Documents");
    const QString onServer = folder.filePath("Big.tdb");
    const QString database = view.filePath("Big.tdb");
    const auto contentOnServer = [&] {
        QFile file(onServer);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    const auto putDamagedFile = [&] {
        QFile::remove(onServer);
        ASSERT_TRUE(QFile::copy(damaged, onServer));
    };
    putDamagedFile();
    long reads = 0;
    {
        const DropAtRead counting(0, {});
        vuvIVUDataBase().Repair(database);
        reads = DropAtRead::reads();
    }
    ASSERT_GT(reads, 20);

    for (const long dropAt : {reads / 10, reads / 2, reads * 9 / 10}) {
        SCOPED_TRACE("dropped at read " + std::to_string(dropAt) + " of " + std::to_string(reads));
        for (const QString &name : QDir(folder.path()).entryList({"Big.*"}, QDir::Files))
            QFile::remove(folder.filePath(name));
        putDamagedFile();
        const QByteArray before = contentOnServer();
        const DataError stopped = dataErrorOf([&] {
            const DropAtRead dropping(dropAt, [&] { view.drop(ShareView::Drop::ServerGone); });
            vuvIVUDataBase().Repair(database);
        });
        EXPECT_EQ(stopped.number(), EngineError::Unreachable);
        const QString told = stopped.description();
        EXPECT_TRUE(told.startsWith("The repair of \"" + database + "\" stopped: "))
            << told.toStdString();
        EXPECT_TRUE(told.contains("The database was left as it was")) << told.toStdString();
        EXPECT_FALSE(told.contains(".temp")) << told.toStdString();
        EXPECT_TRUE(contentOnServer() == before);

        ASSERT_TRUE(view.mountAgain()) << view.unavailableReason().toStdString();
        WorkstationLock::removeMarksLeft();
        EXPECT_EQ(QDir(folder.path()).entryList({"Big.*"}, QDir::Files, QDir::Name),
                  QStringList({"Big.tdb", "Big.tdb.lock"}));
    }
}

// A compaction through a view whose lock file is deleted on the server part way, as while its
// computer slept: the share answers, so the stop is told as the lock file taken, not as a share
// that dropped, and the database on the server is as it was.
TEST(CompactionWhoseMarkWasTakenTest, ItSaysTheLockFileWasTakenWhileThisComputerWasAway)
{
    QTemporaryDir folder;
    ShareView view(folder.path());
    SKIP_WITHOUT_SHARE_VIEW(view);
    const QString onServer = folder.filePath("Plant.tdb");
    vuvIVUDataBase().NewDatabase(onServer, "Ann", "", true);
    LegacyFixtures::addDocuments(onServer, 3000);
    const QString database = view.filePath("Plant.tdb");
    long reads = 0;
    {
        const DropAtRead counting(0, {});
        vuvIVUDataBase().Compact(database);
        reads = DropAtRead::reads();
    }
    ASSERT_GT(reads, 20);
    const auto contentOnServer = [&] {
        QFile file(onServer);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    const QByteArray before = contentOnServer();
    const DataError stopped = dataErrorOf([&] {
        const DropAtRead taking(reads / 2, [&] {
            QFile::remove(onServer + ".inuse");
            WorkstationLock::keepMarks();
        });
        vuvIVUDataBase().Compact(database);
    });
    EXPECT_EQ(stopped.number(), EngineError::Unreachable);
    const QString told = stopped.description();
    for (const QString &part :
         {"The compaction of \"" + database + "\" stopped: this program no longer had it to itself",
          "its lock file \"" + database + ".inuse\", which kept other programs away, was deleted",
          QString("That happened while this computer was away"),
          QString("The database was left as it was"),
          QString("Once no other program has it open, run the compaction again")})
        EXPECT_TRUE(told.contains(part)) << told.toStdString();
    EXPECT_FALSE(told.contains("dropped")) << told.toStdString();
    EXPECT_TRUE(contentOnServer() == before);
    WorkstationLock::removeMarksLeft();
}

INSTANTIATE_TEST_SUITE_P(EachWay, StepCutOffByADropTest,
                         ::testing::Values(ShareView::Drop::Unmounted, ShareView::Drop::ServerGone),
                         [](const ::testing::TestParamInfo<ShareView::Drop> &info) {
                             return info.param == ShareView::Drop::Unmounted ? "Unmounted"
                                                                             : "ServerGone";
                         });

} // namespace
