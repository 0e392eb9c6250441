// The lock file that keeps a database on a share whose locks do not travel to one program at a
// time: what it names, who it refuses and with what words, which lock files left behind are
// cleared, and what an account that may not make one does.
#include "platform/data/WorkstationLock.h"

#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"
#include "platform/data/FileShare.h"
#include "platform/files/ShareWait.h"
#include "platform/runtime/Runtime.h"
#include "tests/support/BusyRemovals.h"
#include "tests/support/DataErrorOf.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ShareView.h"
#include "tests/support/ShownAfterDeletion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSysInfo>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const FileShare sshfs{"fuse.sshfs", "bob@server:/srv/qms", "/mnt/qms", {}, false};
const FileShare localDisk{"ext4", "/dev/sda1", "/", {}, true};
const FileShare rclone{"fuse.rclone", "remote:qms", "/mnt/qms", {}, false, false};

qint64 startOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    const QByteArray text = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
    return text.mid(text.lastIndexOf(')') + 2).split(' ').value(19).toLongLong();
}

using Fields = QMap<QString, QString>;

Fields fieldsOf(const QString &lockFile)
{
    Fields fields;
    QFile file(lockFile);
    if (!file.open(QIODevice::ReadOnly))
        return fields;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.contains('=') && !line.startsWith('#'))
            fields.insert(QString::fromUtf8(line.left(line.indexOf('='))),
                          QString::fromUtf8(line.mid(line.indexOf('=') + 1)));
    }
    return fields;
}

/// The fields of a lock file that the program `pid` of this computer wrote.
Fields ofThisComputer(pid_t pid)
{
    // This computer's ids as this process writes them.
    QTemporaryDir dir;
    QFile(dir.filePath("Other.tdb")).open(QIODevice::WriteOnly);
    const WorkstationLock own(dir.filePath("Other.tdb"), sshfs);
    Fields fields = fieldsOf(WorkstationLock::lockPath(dir.filePath("Other.tdb")));
    fields["account"] = "dana";
    fields["name"] = "Dana Whitfield";
    fields["mount"] = "/mnt/a";
    fields["pid"] = QString::number(pid);
    fields["started"] = QString::number(startOf(pid));
    fields["since"] = "2025-03-14T10:02:00Z";
    fields["token"] = "5eed";
    fields.remove("alive"); // as an earlier version wrote it: nothing to watch
    return fields;
}

Fields ofAnotherComputer()
{
    return {{"account", "dana"},
            {"name", "Dana Whitfield"},
            {"computer", "ws-b"},
            {"mount", "/mnt/qms"},
            {"machine", "b0b0"},
            {"boot", "b007"},
            {"processes", "pid:[4026531836]"},
            {"pid", "4242"},
            {"started", "99"},
            {"since", "2025-03-14T10:02:00Z"},
            {"token", "5eed"}};
}

/// The process id of a process that has ended.
pid_t goneProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

QString since()
{
    return rt::shortDateText(QDateTime(QDate(2025, 3, 14), QTime(10, 2), Qt::UTC).toLocalTime());
}

class WorkstationLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile file(database);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    void writeLockFile(const Fields &fields) const
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (auto field = fields.begin(); field != fields.end(); ++field)
            file.write((field.key() + '=' + field.value() + '\n').toUtf8());
    }

    /// What the lock file names, less the count its holder raises while it runs.
    Fields lockFile() const
    {
        Fields fields = fieldsOf(lock);
        fields.remove("alive");
        return fields;
    }

    /// The marks beside the database of the programs that share it by its locks.
    QStringList sharedMarks() const
    {
        return QDir(dir.path()).entryList({"Plant.tdb.shared.*"}, QDir::Files | QDir::Hidden);
    }

    QTemporaryDir dir;
    QString database = dir.filePath("Plant.tdb");
    QString lock = database + ".inuse";
};

TEST_F(WorkstationLockTest, TheLockFileNamesThisProgramAndGoesWithItsLastHolder)
{
    {
        WorkstationLock first(database, sshfs);
        EXPECT_TRUE(first.held());
        const Fields made = lockFile();
        EXPECT_EQ(made["account"], QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
        EXPECT_EQ(made["computer"], QSysInfo::machineHostName());
        EXPECT_EQ(made["mount"], "/mnt/qms");
        EXPECT_EQ(made["pid"], QString::number(::getpid()));
        EXPECT_TRUE(QDateTime::fromString(made["since"], Qt::ISODate).isValid());
        {
            // Another connection of this program, by a link to the file: the same lock file.
            QFile::link(database, dir.filePath("Link.tdb"));
            const WorkstationLock second(dir.filePath("Link.tdb"), sshfs);
            EXPECT_TRUE(second.held());
        }
        EXPECT_EQ(lockFile(), made);
        const WorkstationLock moved = std::move(first);
        EXPECT_FALSE(first.held());
        EXPECT_EQ(lockFile(), made);
    }
    EXPECT_FALSE(QFile::exists(lock));

    // On a share whose locks travel the engine's locks do the work.
    const WorkstationLock local(database, localDisk);
    EXPECT_FALSE(local.held());
    EXPECT_FALSE(QFile::exists(lock));
}

TEST_F(WorkstationLockTest, ALockFileOfAnotherProgramRefusesWithWhoWhereSinceWhenAndWhatToDo)
{
    const QString share = "an sshfs share (bob@server:/srv/qms on /mnt/qms), whose file locks "
                          "reach neither other computers nor other mounts of the folder";
    const struct
    {
        const char *name;
        Fields fields;
        QStringList told;
    } cases[] = {
        {"another computer",
         ofAnotherComputer(),
         {"Could not use '" + database +
              "'; file already in use on the computer \"ws-b\": Dana "
              "Whitfield (dana) has had it open there since " +
              since() + " (by that computer's clock).",
          " That program does not show whether it runs (an earlier version of Tessivo made the "
          "file).",
          "A sleeping computer is not a switched-off one", share,
          "delete \"" + lock + "\" and open the database again."}},
        {"a program of this computer that runs",
         ofThisComputer(::getppid()),
         {"Could not use '" + database +
              "'; file already in use: Dana Whitfield (dana) has had "
              "it open in Tessivo on this computer since " +
              since() + " (process " + QString::number(::getppid()) + ", through /mnt/a).",
          share, "Close the database in that program and try again."}},
        {"a computer copied from this one's image",
         [] {
             Fields copy = ofThisComputer(goneProcess());
             copy["computer"] = "ws-copy";
             copy["boot"] = "b007";
             return copy;
         }(),
         {"file already in use on the computer \"ws-copy\""}},
        {"a lock file that names nobody",
         {{"what", "ever"}},
         {"its lock file \"" + lock + "\" does not tell who has it open.", share,
          "Try again in a moment."}},
    };
    for (const auto &each : cases) {
        writeLockFile(each.fields);
        const Fields before = lockFile();
        const DataError refused =
            dataErrorOf([&] { const WorkstationLock taken(database, sshfs); });
        EXPECT_EQ(refused.number(), EngineError::FileInUse) << each.name;
        for (const QString &text : each.told)
            EXPECT_TRUE(refused.description().contains(text))
                << each.name << ": " << refused.description().toStdString();
        EXPECT_EQ(lockFile(), before) << each.name;
    }
}

// While the program holds the lock file it raises the count in it, by which the programs it keeps
// out tell that it runs; the file's time of change moves with it, as earlier versions read it.
TEST_F(WorkstationLockTest, TheHolderShowsThatItRunsByTheCountInItsLockFile)
{
    const WorkstationLock taken(database, sshfs);
    const Fields made = lockFile();
    const qulonglong first = fieldsOf(lock)["alive"].toULongLong();
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const struct timespec longAgo[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(lock).constData(), longAgo, 0), 0);
    WorkstationLock::keepMarks();
    EXPECT_GT(fieldsOf(lock)["alive"].toULongLong(), first);
    EXPECT_EQ(lockFile(), made);
    EXPECT_GE(QFileInfo(lock).lastModified(), before);

    // So does a program that shares the database by its locks, in its own mark.
    const QString other = dir.filePath("Other.tdb");
    QFile(other).open(QIODevice::WriteOnly);
    const WorkstationLock beside(other, localDisk);
    const QStringList marks = QDir(dir.path()).entryList({"Other.tdb.shared.*"}, QDir::Files);
    ASSERT_EQ(marks.size(), 1);
    const QString mark = dir.filePath(marks.first());
    const qulonglong shown = fieldsOf(mark)["alive"].toULongLong();
    WorkstationLock::keepMarks();
    EXPECT_GT(fieldsOf(mark)["alive"].toULongLong(), shown);
}

/// A program that holds a database through sshfs from a process namespace of its own, which this
/// process cannot look into, as the program of another computer is to it; its clock, by which it
/// dates its lock file, set hours back. It shows that it runs as its keeper does, every second.
class HolderElsewhere
{
public:
    HolderElsewhere(const QString &database, std::chrono::hours behind)
    {
        int told[2];
        if (::pipe(told) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(told[0]);
            const auto tell = [&](const QByteArray &text) {
                (void)!::write(told[1], text.constData(), size_t(text.size()));
            };
            if (::unshare(CLONE_NEWPID) != 0) {
                tell("no process namespace of its own");
                ::_exit(0);
            }
            const pid_t holder = ::fork();
            if (holder == 0) {
                rt::setFixedNow(QDateTime::currentDateTime().addSecs(-3600 * behind.count()));
                try {
                    const WorkstationLock lock(database, sshfs);
                    tell("held\n");
                    for (;;) {
                        ::sleep(1);
                        WorkstationLock::keepMarks();
                    }
                } catch (const DataError &e) {
                    tell(e.description().toUtf8());
                }
                ::_exit(0);
            }
            tell(QByteArray::number(holder) + '\n');
            ::waitpid(holder, nullptr, 0);
            ::_exit(0);
        }
        ::close(told[1]);
        QByteArray text;
        char buffer[512];
        for (ssize_t n;
             !text.contains("held\n") && (n = ::read(told[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, n);
        ::close(told[0]);
        m_holder = text.split('\n').value(0).toInt();
        if (!text.contains("held\n"))
            m_reason = QString::fromUtf8(text);
    }
    ~HolderElsewhere()
    {
        if (m_holder > 0)
            ::kill(m_holder, SIGKILL);
        if (m_child > 0)
            ::waitpid(m_child, nullptr, 0);
    }
    HolderElsewhere(const HolderElsewhere &) = delete;
    HolderElsewhere &operator=(const HolderElsewhere &) = delete;

    /// Why the holder does not hold the database; empty while it does.
    const QString &unavailableReason() const { return m_reason; }
    /// Stops the holder, as a computer that sleeps or a program stopped.
    void stop() const { ::kill(m_holder, SIGSTOP); }

private:
    pid_t m_child = -1;
    pid_t m_holder = -1;
    QString m_reason;
};

// Whether the program of another computer runs is told by the count in its lock file, watched a
// few seconds, never by the two computers' clocks: one whose clock is hours behind is told as
// running, with its times as its own, and nobody is told to delete its lock file; a stopped one
// is told as not showing that it runs, with the way to clear its file.
TEST_F(WorkstationLockTest, WhetherTheHolderRunsIsToldByItsCountWhateverItsClock)
{
    const struct
    {
        const char *name;
        bool stopped;
        QStringList told;
        QStringList notTold;
    } cases[] = {
        {"runs with its clock hours behind",
         false,
         {"That program is running", "Try again when it has been closed there, or ask "},
         {"delete", "did not show"}},
        {"stopped",
         true,
         {"That program did not show that it runs while Tessivo watched its lock file",
          "delete \""},
         {"is running"}},
    };
    for (const auto &each : cases) {
        const QString path = dir.filePath(QString("%1.tdb").arg(each.stopped ? "Stopped" : "Runs"));
        QFile(path).open(QIODevice::WriteOnly);
        const HolderElsewhere holder(path, std::chrono::hours(5));
        if (!holder.unavailableReason().isEmpty())
            GTEST_SKIP() << holder.unavailableReason().toStdString();
        if (each.stopped)
            holder.stop();
        const Fields held = fieldsOf(WorkstationLock::lockPath(path));
        const QDateTime since = QDateTime::fromString(held["since"], Qt::ISODate);
        EXPECT_LT(since, QDateTime::currentDateTimeUtc().addSecs(-4 * 3600)) << each.name;

        // The opening runs as a call the window waits for: the watch tells that the share answers
        // its reads, so that the wait is not shown as a share that does not answer.
        const auto work = std::make_shared<ShareWait::Work>();
        const ShareWait::Work::Scope scope(work);
        ASSERT_TRUE(work->callStarts(path));
        const DataError refused = dataErrorOf([&] { const WorkstationLock taken(path, sshfs); });
        const std::optional<ShareWait::Work::Pending> watched = work->pending();
        work->callEnds();
        EXPECT_EQ(refused.number(), EngineError::FileInUse) << each.name;
        ASSERT_TRUE(watched);
        EXPECT_GT(watched->moved, 0) << each.name;
        EXPECT_LT(std::chrono::steady_clock::now() - watched->lastMoved, std::chrono::seconds(1))
            << each.name;
        const QString description = refused.description();
        EXPECT_TRUE(description.contains("since " + rt::shortDateText(since.toLocalTime()) +
                                         " (by that computer's clock)"))
            << each.name << ": " << description.toStdString();
        for (const QString &text : each.told)
            EXPECT_TRUE(description.contains(text))
                << each.name << ": " << description.toStdString();
        for (const QString &text : each.notTold)
            EXPECT_FALSE(description.contains(text))
                << each.name << ": " << description.toStdString();
    }
}

TEST_F(WorkstationLockTest, ALockFileThatAGoneProgramOfThisComputerLeftIsTakenOver)
{
    Fields restarted = ofThisComputer(::getpid());
    restarted["boot"] = "an-earlier-start";
    Fields ownLeftover = ofThisComputer(::getpid());
    ownLeftover["token"] = "not-held-any-more";
    const struct
    {
        const char *name;
        Fields fields;
    } cases[] = {
        {"its process is gone", ofThisComputer(goneProcess())},
        {"the computer started again since", restarted},
        {"this program could not delete it when it closed", ownLeftover},
    };
    for (const auto &each : cases) {
        if (each.fields["machine"].isEmpty() || each.fields["boot"].isEmpty())
            GTEST_SKIP() << "this system tells no machine or boot id";
        writeLockFile(each.fields);
        {
            const WorkstationLock taken(database, sshfs);
            EXPECT_TRUE(taken.held()) << each.name;
            EXPECT_EQ(lockFile()["pid"], QString::number(::getpid())) << each.name;
        }
        EXPECT_FALSE(QFile::exists(lock)) << each.name;
    }
}

// A share may show for a few seconds a lock file that its server deleted a moment ago (the program
// that had the database closed it through another way), and refuse to make it anew: the program
// tries again at once and takes the database. It is never told to delete a lock file that is not
// there, not even where the share keeps showing it.
TEST_F(WorkstationLockTest, ALockFileThatWentIsTriedAgainAtOnceAndNeverToldToBeDeleted)
{
    {
        const ShownAfterDeletion shown(".inuse", 3);
        const WorkstationLock taken(database, sshfs);
        EXPECT_TRUE(taken.held());
        EXPECT_EQ(shown.refused(), 3);
    }
    const ShownAfterDeletion shown(".inuse", 1'000'000);
    const DataError refused = dataErrorOf([&] { const WorkstationLock taken(database, sshfs); });
    EXPECT_EQ(refused.number(), EngineError::FileInUse);
    const QString told = refused.description();
    EXPECT_TRUE(told.contains("the program that had it open closed it a moment ago and its lock "
                              "file \"" +
                              lock + "\" is gone"))
        << told.toStdString();
    EXPECT_TRUE(told.contains("nothing needs to be deleted")) << told.toStdString();
    EXPECT_FALSE(told.contains("does not tell who")) << told.toStdString();
    EXPECT_FALSE(QFile::exists(lock));
}

TEST_F(WorkstationLockTest, AnAccountThatMayNotMakeTheLockFileReadsWithoutOneUnlessItIsInUse)
{
    SKIP_UNLESS_OTHER_ACCOUNTS();
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(database).constData(), 0644);
    const OtherAccount reader(5101, 5101);
    const auto open = [&] {
        return reader
            .run([&] {
                const WorkstationLock lock(database, sshfs);
                return QString(lock.held() ? "held" : "reads without");
            })
            .text.toStdString();
    };
    EXPECT_EQ(open(), "reads without");
    EXPECT_FALSE(QFile::exists(lock));

    // Left by a gone program: the reader cannot clear it, and nobody writes meanwhile.
    writeLockFile(ofThisComputer(goneProcess()));
    EXPECT_EQ(open(), "reads without");
    EXPECT_TRUE(QFile::exists(lock));

    writeLockFile(ofAnotherComputer());
    EXPECT_NE(open().find("file already in use on the computer \"ws-b\""), std::string::npos);
}

TEST_F(WorkstationLockTest, WhereLocksTravelEachProgramMarksTheFileAndIsKeptOutByTheLockFile)
{
    {
        const WorkstationLock first(database, localDisk);
        const WorkstationLock second(database, localDisk);
        EXPECT_FALSE(first.held());
        EXPECT_FALSE(first.writeRefusal());
        ASSERT_EQ(sharedMarks().size(), 1);
        const Fields mark = fieldsOf(dir.filePath(sharedMarks().first()));
        EXPECT_EQ(mark["pid"], QString::number(::getpid()));
        EXPECT_EQ(mark["share"], localDisk.description());
        EXPECT_FALSE(QFile::exists(lock));
    }
    EXPECT_TRUE(sharedMarks().isEmpty());

    Fields heldThroughSshfs = ofAnotherComputer();
    heldThroughSshfs["share"] = sshfs.description();
    writeLockFile(heldThroughSshfs);
    const DataError refused =
        dataErrorOf([&] { const WorkstationLock taken(database, localDisk); });
    EXPECT_EQ(refused.number(), EngineError::FileInUse);
    for (const QString &told :
         {"Could not use '" + database +
              "'; file already in use on the computer \"ws-b\": Dana Whitfield (dana) has had it "
              "open there since " +
              since() + " (by that computer's clock).",
          "That program reaches the database through " + sshfs.description(),
          "delete \"" + lock + "\" and open the database again."})
        EXPECT_TRUE(refused.description().contains(told)) << refused.description().toStdString();
    EXPECT_TRUE(sharedMarks().isEmpty());
    EXPECT_EQ(lockFile(), heldThroughSshfs);

    // One that a gone program of this computer left is cleared, and so are the marks that gone
    // programs sharing by locks left; another computer's stays.
    writeLockFile(ofThisComputer(goneProcess()));
    for (const auto &[token, fields] : {std::pair{"0dd", ofThisComputer(goneProcess())},
                                        std::pair{"5eed", ofAnotherComputer()}}) {
        QFile mark(database + ".shared." + token);
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        for (auto field = fields.begin(); field != fields.end(); ++field)
            mark.write((field.key() + '=' + field.value() + '\n').toUtf8());
    }
    {
        const WorkstationLock taken(database, localDisk);
        EXPECT_FALSE(QFile::exists(lock));
        EXPECT_EQ(sharedMarks().size(), 2);
        EXPECT_TRUE(sharedMarks().contains("Plant.tdb.shared.5eed"));
    }
    EXPECT_EQ(sharedMarks(), QStringList{"Plant.tdb.shared.5eed"});
}

// A program killed between making its mark and writing it leaves the mark empty, naming
// nobody. Once it is clearly older than the mark the next program makes, by the share's own
// clock, it goes; a fresh one may be a program writing it just now and stays.
TEST_F(WorkstationLockTest, AnEmptyMarkGoesOnceItIsOldAndStaysWhileItMayBeBeingWritten)
{
    const struct
    {
        const char *mark;
        int age; // seconds
        bool stays;
    } cases[] = {{"Plant.tdb.shared.0dd", 3600, false}, {"Plant.tdb.shared.5eed", 0, true}};
    for (const auto &c : cases) {
        QFile mark(dir.filePath(c.mark));
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        mark.setFileTime(QDateTime::currentDateTime().addSecs(-c.age),
                         QFileDevice::FileModificationTime);
    }
    for (const FileShare &share : {localDisk, sshfs}) {
        SCOPED_TRACE(share.type.toStdString());
        try {
            const WorkstationLock taken(database, share);
        } catch (const DataError &e) {
            // The fresh mark keeps a program whose locks do not travel out, as it did.
            EXPECT_EQ(share.type, sshfs.type) << e.what();
        }
        for (const auto &c : cases)
            EXPECT_EQ(sharedMarks().contains(c.mark), c.stays) << c.mark;
    }
}

TEST_F(WorkstationLockTest, ThroughAShareWhoseLocksDoNotTravelTheMarksOfLockSharersKeepAProgramOut)
{
    const auto writeMark = [&](const QString &token, const Fields &fields) {
        QFile file(database + ".shared." + token);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (auto field = fields.begin(); field != fields.end(); ++field)
            file.write((field.key() + '=' + field.value() + '\n').toUtf8());
    };
    // Another database's marks, named after this one's, are not this one's.
    writeMark("x.shared.5eed", ofAnotherComputer());
    QFile(database + ".shared.notatoken").open(QIODevice::WriteOnly);
    // A mark of a gone program of this computer is cleared; one of another computer keeps the
    // lock file from being taken, and stays.
    writeMark("0dd", ofThisComputer(goneProcess()));
    Fields onServer = ofAnotherComputer();
    onServer["computer"] = "server";
    onServer["share"] = localDisk.description();
    writeMark("5eed", onServer);

    const DataError refused = dataErrorOf([&] { const WorkstationLock taken(database, sshfs); });
    EXPECT_EQ(refused.number(), EngineError::FileInUse);
    for (const QString &told :
         {"Could not use '" + database +
              "'; file already in use on the computer \"server\": Dana Whitfield (dana) has had "
              "it open there since " +
              since() + " (by that computer's clock). That program reaches it through " +
              localDisk.description() + ", where programs share the file by its locks.",
          "The database is on " + sshfs.description(),
          "delete \"" + database + ".shared.5eed\" and open the database again."})
        EXPECT_TRUE(refused.description().contains(told)) << refused.description().toStdString();
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_EQ(sharedMarks(), QStringList({"Plant.tdb.shared.5eed", "Plant.tdb.shared.notatoken",
                                          "Plant.tdb.shared.x.shared.5eed"}));

    QFile::remove(database + ".shared.5eed");
    const WorkstationLock taken(database, sshfs);
    EXPECT_TRUE(taken.held());
}

TEST_F(WorkstationLockTest, AShareThatKeepsCopiesOfFilesLetsTheProgramOnlyReadAndSaysWhy)
{
    const WorkstationLock taken(database, rclone);
    EXPECT_FALSE(taken.held());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden) == QStringList{"Plant.tdb"});
    const std::optional<DataError> refusal = taken.writeRefusal();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->number(), EngineError::ReadOnlyDatabase);
    for (const QString &told :
         {"You may only read \"" + database + "\" here: it is on " + rclone.description() +
              ", which keeps a copy of the files it opens",
          QString("what you see is this share's copy, which may be behind what others have "
                  "saved."),
          QString("open it through a share that writes in place: the system's SMB client")})
        EXPECT_TRUE(refusal->description().contains(told)) << refusal->description().toStdString();
    // Every refusal of a change to the file tells the same while the program has it open.
    EXPECT_EQ(readOnlyDatabase(database, "Test").description(), refusal->description());
}

// The desktop's network places write no file in place: a program there only reads, and keeps
// nobody out while it does.
TEST_F(WorkstationLockTest, ANetworkPlaceOfTheDesktopLetsTheProgramOnlyReadAndKeepsNobodyOut)
{
    const FileShare places{"fuse.gvfsd-fuse",
                           "gvfsd-fuse",
                           "/run/user/1000/gvfs",
                           {},
                           false,
                           FileShare::knownToWriteInPlace("fuse.gvfsd-fuse", "gvfsd-fuse")};
    const WorkstationLock reading(database, places);
    EXPECT_FALSE(reading.held());
    EXPECT_FALSE(QFile::exists(lock));
    const std::optional<DataError> refusal = reading.writeRefusal();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->description(),
              "You may only read \"" + database + "\" here: it is on " + places.description() +
                  ", which opens a file only to read it or to write it anew, never to change it "
                  "in place as saving in a database does, so Tessivo opens it for reading only. "
                  "To work in the database, open it through a share that writes in place: the "
                  "system's SMB client (mount -t cifs), NFS, sshfs or smbnetfs, or on the "
                  "server's own disk (see \"Where to keep the database\" in the help).");
}

// Through smbnetfs the server refuses for a moment to delete a mark that the program has just read
// and closed (EBUSY): the mark goes all the same, whether the program closes the database or is
// refused it, so that nobody is kept out by a program that does not have the database.
TEST_F(WorkstationLockTest, AMarkThatTheShareHoldsForAMomentGoesAllTheSame)
{
    {
        const BusyRemovals busy(".inuse", 3);
        {
            const WorkstationLock taken(database, sshfs);
        }
        EXPECT_EQ(busy.refused(), 3);
    }
    EXPECT_FALSE(QFile::exists(lock));
    {
        std::optional<WorkstationLock> taken(std::in_place, database, localDisk);
        ASSERT_EQ(sharedMarks().size(), 1);
        const BusyRemovals busy(sharedMarks().first().toUtf8(), 3);
        taken.reset();
        EXPECT_EQ(busy.refused(), 3);
    }
    EXPECT_TRUE(sharedMarks().isEmpty());

    Fields onServer = ofAnotherComputer();
    onServer["share"] = localDisk.description();
    QFile mark(database + ".shared.5eed");
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    for (auto field = onServer.begin(); field != onServer.end(); ++field)
        mark.write((field.key() + '=' + field.value() + '\n').toUtf8());
    mark.close();
    {
        const BusyRemovals busy(".inuse", 3);
        const DataError refused =
            dataErrorOf([&] { const WorkstationLock taken(database, sshfs); });
        EXPECT_EQ(refused.number(), EngineError::FileInUse);
        EXPECT_EQ(busy.refused(), 3);
    }
    EXPECT_FALSE(QFile::exists(lock));
}

// A mark that cannot be deleted when the program lets go of the database (its share dropped)
// is deleted once the share lets it go, while the program runs on: it keeps nobody out then.
TEST_F(WorkstationLockTest, AMarkLeftOnAShareThatDroppedIsDeletedWhenItComesBack)
{
    {
        const BusyRemovals gone(".inuse", 1000);
        {
            const WorkstationLock taken(database, sshfs);
        }
        EXPECT_TRUE(QFile::exists(lock));
        WorkstationLock::removeMarksLeft();
        EXPECT_TRUE(QFile::exists(lock));
    }
    WorkstationLock::removeMarksLeft();
    EXPECT_FALSE(QFile::exists(lock));
    const WorkstationLock next(database, sshfs);
    EXPECT_TRUE(next.held());
}

} // namespace

namespace {

/// A database in a folder that this program reaches through a FUSE view, which drops in each
/// way a share drops and is mounted again at the same path.
class MarkOnADroppedShareTest : public ::testing::TestWithParam<ShareView::Drop>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_SHARE_VIEW(view);
        QFile file(dir.filePath("Plant.tdb"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    /// The refusal that another program of this computer gets for the database in the folder
    /// itself; empty when it gets in.
    QString refusalOfAnotherProgram() const
    {
        int told[2];
        if (::pipe(told) != 0)
            return "no pipe";
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(told[0]);
            QByteArray text;
            try {
                const WorkstationLock other(dir.filePath("Plant.tdb"), localDisk);
            } catch (const DataError &e) {
                text = e.description().toUtf8();
            }
            (void)!::write(told[1], text.constData(), size_t(text.size()));
            ::_exit(0);
        }
        ::close(told[1]);
        QByteArray text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, n);
        ::close(told[0]);
        ::waitpid(child, nullptr, 0);
        return QString::fromUtf8(text);
    }

    QTemporaryDir dir;
    ShareView view{dir.path()};
    QString lock = dir.filePath("Plant.tdb.inuse");
};

// The lock file that the program could not delete when the share dropped (let go in a thread of
// its own, as a compaction does) keeps others out with the truth while the share is gone, and
// goes within seconds of the share being mounted again, while the program runs on.
TEST_P(MarkOnADroppedShareTest, GoesOnceTheShareIsBackAndMeanwhileTellsTheTruth)
{
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    const QCoreApplication program(argc, argv);
    auto taken = std::make_unique<WorkstationLock>(view.filePath("Plant.tdb"));
    ASSERT_TRUE(taken->held());
    ASSERT_TRUE(QFile::exists(lock));

    view.drop(GetParam());
    std::thread([&taken] { taken.reset(); }).join();
    EXPECT_TRUE(QFile::exists(lock));
    WorkstationLock::removeMarksLeft();
    EXPECT_TRUE(QFile::exists(lock));

    const QString refusal = refusalOfAnotherProgram();
    EXPECT_TRUE(refusal.contains("no longer has the database open")) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QString("(process %1").arg(::getpid()))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains("quitting that program clears it")) << refusal.toStdString();

    ASSERT_TRUE(view.mountAgain()) << view.unavailableReason().toStdString();
    QDeadlineTimer deadline(10000);
    while (QFile::exists(lock) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_FALSE(QFile::exists(lock));
    const WorkstationLock again(view.filePath("Plant.tdb"));
    EXPECT_TRUE(again.held());
}

// A hold that the program let go when the share dropped under it (an opening's hold, a login tried
// while the share was gone) keeps nobody out: the database taken again once the share is back is
// taken anew, whether the lock file left was deleted by then or not, and stays held when the
// earlier hold lets go and what it left is cleared.
TEST_P(MarkOnADroppedShareTest, TakenAgainAfterTheDropItIsHeldAnewAndTheEarlierHoldLetsGoApart)
{
    for (const bool leftDeletedFirst : {true, false}) {
        SCOPED_TRACE(leftDeletedFirst ? "the lock file left deleted first" : "taken back");
        auto earlier = std::make_unique<WorkstationLock>(view.filePath("Plant.tdb"));
        ASSERT_TRUE(earlier->held());
        view.drop(GetParam());
        WorkstationLock::keepMarks(); // the holder's look meets the drop
        EXPECT_TRUE(earlier->lost());
        ASSERT_TRUE(view.mountAgain()) << view.unavailableReason().toStdString();
        if (leftDeletedFirst) {
            WorkstationLock::removeMarksLeft();
            EXPECT_FALSE(QFile::exists(lock));
        }
        const WorkstationLock again(view.filePath("Plant.tdb"));
        EXPECT_TRUE(again.held());
        EXPECT_FALSE(again.lost());
        earlier.reset();
        WorkstationLock::keepMarks();
        WorkstationLock::removeMarksLeft();
        EXPECT_TRUE(QFile::exists(lock));
        EXPECT_FALSE(refusalOfAnotherProgram().isEmpty());
    }
}

// The program opens the database again once the share is back, before the mark it left is
// deleted: the mark is its own again, and stays while it has the database.
TEST_P(MarkOnADroppedShareTest, OpenedAgainBeforeTheMarkGoesKeepsIt)
{
    auto taken = std::make_unique<WorkstationLock>(view.filePath("Plant.tdb"));
    view.drop(GetParam());
    taken.reset();
    ASSERT_TRUE(view.mountAgain()) << view.unavailableReason().toStdString();
    const WorkstationLock again(view.filePath("Plant.tdb"));
    EXPECT_TRUE(again.held());
    WorkstationLock::removeMarksLeft();
    EXPECT_TRUE(QFile::exists(lock));
    EXPECT_FALSE(refusalOfAnotherProgram().isEmpty());
}

// The share drops under a program that keeps the database open (its session lost with it) and
// comes back: the lock file goes once the share is back, whether it came back before the program
// looked or after, without the database being closed; meanwhile it tells the truth.
TEST_P(MarkOnADroppedShareTest, GoesOnceTheShareIsBackWhileTheProgramKeepsTheDatabaseOpen)
{
    for (const bool backBeforeALook : {true, false}) {
        SCOPED_TRACE(backBeforeALook ? "back before the program looked" : "looked while gone");
        const WorkstationLock taken(view.filePath("Plant.tdb"));
        ASSERT_TRUE(taken.held());
        view.drop(GetParam());
        if (!backBeforeALook) {
            WorkstationLock::keepMarks();
            WorkstationLock::removeMarksLeft();
            EXPECT_TRUE(QFile::exists(lock));
            const QString refusal = refusalOfAnotherProgram();
            EXPECT_TRUE(refusal.contains("no longer has the database open"))
                << refusal.toStdString();
        }
        ASSERT_TRUE(view.mountAgain()) << view.unavailableReason().toStdString();
        WorkstationLock::keepMarks();
        WorkstationLock::removeMarksLeft();
        EXPECT_FALSE(QFile::exists(lock));
        EXPECT_EQ(refusalOfAnotherProgram(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(EachWay, MarkOnADroppedShareTest,
                         ::testing::Values(ShareView::Drop::Unmounted, ShareView::Drop::ServerGone),
                         [](const ::testing::TestParamInfo<ShareView::Drop> &info) {
                             return info.param == ShareView::Drop::Unmounted ? "Unmounted"
                                                                             : "ServerGone";
                         });

} // namespace

/// Holds the lock file of the database at `path` shared as an earlier version of the program
/// did, without a mark beside it; the descriptor that holds it.
static int holdWithoutMark(const QString &path)
{
    const int fd = ::open(QFile::encodeName(DatabaseLock::lockPath(path)).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    struct flock shared = {};
    shared.l_type = F_RDLCK;
    shared.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &shared), 0);
    return fd;
}

// Maintenance needs the file alone: its refusal names who has the file, where and since when,
// as the marks of the sessions tell; this process's own sessions are not named, but told as this
// program's. A program that holds the lock file without a mark, as earlier versions do, is told
// as such.
TEST_F(WorkstationLockTest, TheMaintenanceRefusalNamesWhoHasTheFile)
{
    const Fields thisComputer = ofThisComputer(::getppid());
    if (thisComputer["boot"].isEmpty())
        GTEST_SKIP() << "this system tells no boot id";
    const QString refusal = "Could not use '" + database + "'; file already in use";
    const QString remedy = "Close the database in every session and try again.";
    const QString ownProgram = refusal + ": this program has it open itself. Close the database "
                                         "here (File > Close Database) and try again.";
    const QString unmarked =
        refusal + ": another program has it open that leaves no mark naming who, most likely an "
                  "earlier version of Tessivo";
    const struct
    {
        const char *name;
        bool ownSession;
        QList<Fields> marks;
        QString told;
    } cases[] = {
        {"only this process's own session", true, {}, ownProgram},
        {"another computer and a program of this one",
         true,
         {ofAnotherComputer(), thisComputer},
         refusal + ": Dana Whitfield (dana) has had it open on the computer \"ws-b\" since " +
             since() +
             " (by that computer's clock); Dana Whitfield (dana) has had it open in Tessivo on "
             "this computer since " +
             since() + " (process " + QString::number(::getppid()) + "). " + remedy},
        {"a mark that names nobody, and one a gone program left",
         true,
         {{{"what", "ever"}}, ofThisComputer(goneProcess())},
         ownProgram},
        {"an earlier version, which holds the lock file without a mark", false, {}, unmarked},
    };
    for (const auto &each : cases) {
        std::optional<DatabaseLock> session;
        if (each.ownSession)
            session.emplace(database, DatabaseLock::Mode::Shared);
        const int earlier = each.ownSession ? -1 : holdWithoutMark(database);
        QStringList written;
        for (const Fields &fields : each.marks) {
            written << database + ".shared.a" + QString::number(written.size());
            QFile mark(written.last());
            ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
            for (auto field = fields.begin(); field != fields.end(); ++field)
                mark.write((field.key() + '=' + field.value() + '\n').toUtf8());
        }
        const DataError refused =
            dataErrorOf([&] { const DatabaseLock alone(database, DatabaseLock::Mode::Exclusive); });
        EXPECT_EQ(refused.number(), EngineError::FileInUse) << each.name;
        EXPECT_TRUE(refused.description().startsWith(each.told))
            << each.name << ": " << refused.description().toStdString();
        for (const QString &mark : written)
            QFile::remove(mark);
        if (earlier >= 0)
            ::close(earlier);
    }
}
