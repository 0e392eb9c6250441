// The program ended from outside with its database open: by the system's request to end (a
// desktop's logout or a shutdown sends SIGTERM, a closed terminal SIGHUP, Ctrl+C SIGINT), or by
// exit() when its display went away. It closes the database as Exit does, and leaves no mark
// that would keep others out. The program runs as a child process: the test program itself,
// running the hidden test that plays the program.
#include "app/common/ProgramEnd.h"
#include "app/program/DatabaseFiles.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/files/ShareWait.h"
#include "platform/ui/EndRequests.h"
#include "platform/ui/WindowWaiter.h"
#include "tests/app/program/ShellFixture.h"
#include "tests/support/ShareView.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>

namespace {

/// How the program is ended: a signal, or 0 for exit() as when the display went away.
struct Ending
{
    const char *name;
    int signal;
};

void PrintTo(const Ending &ending, std::ostream *out)
{
    *out << ending.name;
}

/// A test that plays the program in a child process, as the user's desktop starts it.
class ChildProgramFixture : public ShellFixture
{
protected:
    /// The marks and lock files beside the database that keep other programs out.
    QStringList marks() const
    {
        return QDir(dataDir.path())
            .entryList({"Plant.tdb.inuse", "Plant.tdb.shared.*"}, QDir::Files | QDir::Hidden);
    }

    /// Starts the program (DISABLED_Program) in `child` on the database at `path` and waits
    /// until it is ready; returns what it wrote until then.
    QByteArray startProgram(QProcess &child, const QString &path)
    {
        child.setProcessEnvironment(childEnvironment(path));
        child.start(
            QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=ProgramEndTest.DISABLED_Program"});
        QByteArray output;
        const QDeadlineTimer deadline(60000);
        while (!output.contains("ready") && !deadline.hasExpired() &&
               child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(1000);
            output += child.readAllStandardOutput();
        }
        return output;
    }

    /// The environment of a child that plays the program on the database at `path`.
    QProcessEnvironment childEnvironment(const QString &path) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TESSIVO_TEST_DATABASE", path);
        // A program ended by exit() frees nothing, which is no leak of its own; a fault the
        // sanitizer finds ends it with a code of its own.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0:intercept_tls_get_addr=0:exitcode=98");
        // A child ended by exit() leaves its own temporary folders: they go with this one.
        environment.insert("TMPDIR", childTemp.path());
        return environment;
    }

private:
    const QTemporaryDir childTemp;
};

class ProgramEndTest : public ChildProgramFixture, public ::testing::WithParamInterface<Ending>
{
};

// The program (the child process): logged in to the database that the environment names, it
// tells "ready" and runs until it is ended. A line "exit" on its input ends it by exit(1), as
// the desktop's library does when the display goes away.
TEST_F(ProgramEndTest, DISABLED_Program)
{
    const QString path = qEnvironmentVariable("TESSIVO_TEST_DATABASE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the child of the other tests";
    // As the program, it waits for a share that does not answer away from its window's thread.
    WindowWaiter waiter([] {});
    const ShareWait::Installed waits(&waiter);
    t.dialogs.expect("frmLogin", logIn("Ann"));
    QString opened = path;
    OpenDatabaseFile(program(), opened);
    ASSERT_TRUE(program().oZAD);
    const EndRequests requests;
    QObject::connect(&requests, &EndRequests::requested, qApp,
                     [this] { EndProgramOnRequest(program()); });
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [this] {
        char line[16] = {};
        if (!std::fgets(line, sizeof line, stdin) || QByteArray(line).trimmed() != "save")
            std::exit(1);
        // A save, as a window's command makes one.
        try {
            program().oZAD->DataServer()->Connection()->database()->execute(
                "PRAGMA user_version = 7");
            std::puts("saved");
        } catch (const DataError &) {
            std::puts("not saved");
        }
        std::fflush(stdout);
    });
    QTimer::singleShot(std::chrono::seconds(30), qApp, [] { QCoreApplication::exit(3); });
    std::puts("ready");
    std::fflush(stdout);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(program().oZAD);
}

TEST_P(ProgramEndTest, EndedFromOutsideLeavesNoMark)
{
    newDatabase("Plant.tdb");
    QProcess child;
    startProgram(child, dataPath("Plant.tdb"));
    ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
    EXPECT_EQ(marks().size(), 1) << marks().join(' ').toStdString();

    if (GetParam().signal != 0)
        ::kill(pid_t(child.processId()), GetParam().signal);
    else
        child.write("exit\n");
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), GetParam().signal != 0 ? 0 : 1)
        << child.readAllStandardOutput().toStdString();
    EXPECT_EQ(marks(), QStringList());
    EXPECT_EQ(integrityOf(dataPath("Plant.tdb")), "ok");
}

// A logout in the middle of a save that waits for a share whose server does not answer: the
// program ends within seconds all the same, the save not made.
TEST_F(ProgramEndTest, ALogoutEndsTheProgramWhileItsShareDoesNotAnswer)
{
    newDatabase("Plant.tdb");
    ShareView share(dataDir.path());
    SKIP_WITHOUT_SHARE_VIEW(share);
    QProcess child;
    QByteArray output = startProgram(child, share.filePath("Plant.tdb"));
    ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
    // What the view's kernel knows of the file holds for a second: then the save asks the server.
    QThread::msleep(1100);
    share.pause();
    child.write("save\n");
    ASSERT_TRUE(child.waitForBytesWritten(5000));
    QThread::msleep(1500);
    QElapsedTimer ending;
    ending.start();
    ::kill(pid_t(child.processId()), SIGTERM);
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_LT(ending.elapsed(), 10000);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    output += child.readAllStandardOutput();
    EXPECT_TRUE(output.contains("not saved")) << output.toStdString();
    share.resume();
    EXPECT_EQ(integrityOf(dataPath("Plant.tdb")), "ok");
    EXPECT_EQ(SqliteFile(dataPath("Plant.tdb")).value("PRAGMA user_version"), "0");
}

// The display gone while the program holds a database whose share does not answer: the
// program ends within seconds, its lock file left to the next opening.
TEST_F(ProgramEndTest, TheProgramEndsWhileTheShareOfItsLockFileDoesNotAnswer)
{
    newDatabase("Plant.tdb");
    ShareView share(dataDir.path());
    SKIP_WITHOUT_SHARE_VIEW(share);
    QProcess child;
    startProgram(child, share.filePath("Plant.tdb"));
    ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
    // What the view's kernel knows of the files holds for a second: then the server is asked.
    QThread::msleep(1100);
    share.pause();
    QElapsedTimer ending;
    ending.start();
    child.write("exit\n");
    ASSERT_TRUE(child.waitForBytesWritten(5000));
    const bool ended = child.waitForFinished(30000);
    share.resume();
    ASSERT_TRUE(ended || child.waitForFinished(30000));
    EXPECT_LT(ending.elapsed(), 10000);
    EXPECT_EQ(child.exitCode(), 1) << child.readAllStandardError().toStdString();
    EXPECT_EQ(integrityOf(dataPath("Plant.tdb")), "ok");
}

/// A maintenance step that a logout cuts, and where its database lies.
struct CutStep
{
    const char *name;
    /// The step as the program runs it: "Compact", "Repair" or "Convert".
    const char *step;
    /// The step as messages name it.
    const char *told;
    /// The share that holds the database stops answering as the step begins.
    bool stalled;
};

void PrintTo(const CutStep &step, std::ostream *out)
{
    *out << step.name;
}

/// True once the program `child`, of process `pid`, has ended its own work: the process is gone,
/// or only threads the system holds inside calls on a share are left of it (its main thread is a
/// zombie).
bool programEnded(pid_t pid, QProcess &child)
{
    if (child.state() == QProcess::NotRunning || child.waitForFinished(0))
        return true;
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

class MaintenanceEndTest : public ChildProgramFixture
{
};

class CutStepTest : public ChildProgramFixture, public ::testing::WithParamInterface<CutStep>
{
};

// The program (the child process): runs the maintenance step that the environment names on the
// database it names, tells "working" as the step's window shows, and runs until it is ended.
TEST_F(MaintenanceEndTest, DISABLED_Maintenance)
{
    const QString path = qEnvironmentVariable("TESSIVO_TEST_DATABASE");
    const QString step = qEnvironmentVariable("TESSIVO_TEST_STEP");
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the child of the other tests";
    WindowWaiter waiter([] {});
    const ShareWait::Installed waits(&waiter);
    const EndRequests requests;
    QObject::connect(&requests, &EndRequests::requested, qApp,
                     [this] { EndProgramOnRequest(program()); });
    const FileWorkShown shown([](QDialog &) {
        std::puts("working");
        std::fflush(stdout);
    });
    QTimer::singleShot(0, qApp, [&] {
        QString chosen = path;
        if (step == "Convert") {
            t.messages.expect("Tessivo has determined this database", MsgAnswer::Yes);
            t.messages.expect("Tessivo will make a backup");
            t.dialogs.expect("frmLogin", logIn("Ann"));
            ConvertToVersion2(program(), chosen);
            return;
        }
        t.files.answer(path);
        DatabaseCommand(program(),
                        step == "Repair" ? DatabaseCommands::Repair : DatabaseCommands::Compact,
                        chosen);
    });
    QTimer::singleShot(std::chrono::seconds(30), qApp, [] { QCoreApplication::exit(3); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// A logout during a maintenance step ends the program within seconds, also while the share of
// the database does not answer: the step is cut, the database is as it was, and the next login
// of a super user is told what became of the step.
TEST_P(CutStepTest, ALogoutCutsTheStepAndTheNextSuperUserIsTold)
{
    const CutStep &cut = GetParam();
    const QString path = maintenanceFixture("Plant.tdb", cut.told);
    const QByteArray before = contentOf(path);
    std::optional<ShareView> share;
    if (cut.stalled) {
        share.emplace(dataDir.path());
        SKIP_WITHOUT_SHARE_VIEW(*share);
    }
    QProcess child;
    QProcessEnvironment environment = childEnvironment(share ? share->filePath("Plant.tdb") : path);
    environment.insert("TESSIVO_TEST_STEP", cut.step);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=MaintenanceEndTest.DISABLED_Maintenance"});
    QByteArray output;
    const QDeadlineTimer deadline(60000);
    while (!output.contains("working") && !deadline.hasExpired() &&
           child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("working")) << child.readAllStandardError().toStdString();
    if (share) {
        // Once the step has begun its new file, which the share then keeps from being cleared.
        const QDeadlineTimer begun(60000);
        while (QDir(dataDir.path()).entryList({"Plant.tdb.temp.*"}, QDir::Files).isEmpty() &&
               !begun.hasExpired())
            QThread::msleep(5);
        share->pause();
    }
    QElapsedTimer ending;
    ending.start();
    const pid_t pid = pid_t(child.processId());
    ::kill(pid, SIGTERM);
    // The program has ended once its main thread has: a thread inside a call that the stopped
    // share's server had taken already is held by the system until the server answers.
    const QDeadlineTimer limit(30000);
    while (!programEnded(pid, child) && !limit.hasExpired())
        QThread::msleep(20);
    const qint64 took = ending.elapsed();
    if (share)
        share->resume();
    ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(30000));
    EXPECT_LT(took, 5000);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    share.reset();

    EXPECT_TRUE(contentOf(path) == before);
    if (QString(cut.step) == "Convert")
        return; // a file of the first version has no login of its own to tell it
    TestProgram next(programDir.path());
    QString opened = path;
    // The file a repair left damaged is told so, and opened as it is.
    if (QString(cut.step) == "Repair")
        next.messages.expect("is damaged: the check at its first opening here found",
                             MsgAnswer::No);
    next.dialogs.expect("frmLogin", logIn("Ann"));
    next.messages.expect(
        QString("The %1 of \"%2\" was %3")
            .arg(cut.told, path,
                 cut.stalled ? "cut off when Tessivo ended at " : "stopped by a logout at "));
    OpenDatabaseFile(next.program(), opened);
    EXPECT_TRUE(next.messages.done());
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, CutStepTest,
    ::testing::Values(CutStep{"Compaction", "Compact", "compaction", false},
                      CutStep{"Repair", "Repair", "repair", false},
                      CutStep{"Conversion", "Convert", "conversion", false},
                      CutStep{"CompactionOnAStoppedShare", "Compact", "compaction", true}),
    [](const ::testing::TestParamInfo<CutStep> &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(EachWay, ProgramEndTest,
                         ::testing::Values(Ending{"SIGTERM", SIGTERM}, Ending{"SIGHUP", SIGHUP},
                                           Ending{"SIGINT", SIGINT}, Ending{"DisplayGone", 0}),
                         [](const ::testing::TestParamInfo<Ending> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
