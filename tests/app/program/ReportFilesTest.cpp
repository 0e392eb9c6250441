#include "app/reports/ReportFiles.h"
#include "platform/data/Recordset.h"
#include "platform/files/FileError.h"
#include "platform/files/ShareWait.h"

#include "tests/app/program/ShellFixture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

class ReportFilesTest : public ShellFixture
{
public:
    /// Writes a report file whose summary holds `title`, `comments` and `keywords`.
    void writeReport(const QString &name, const QString &title, const QString &comments,
                     const QString &keywords)
    {
        QFile file(dataPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral(R"({"summary": {"title": "%1", "comments": "%2", "keywords": "%3"}})")
                .arg(title, comments, keywords)
                .toUtf8());
    }

    QList<QStringList> rows(const QString &database)
    {
        return SqliteFile(database).rows(
            "SELECT ReportLocation, ReportName, ReportDescription, Filters, AutoPersonal, "
            "AutoDocumentList, AutoDocument, AutoManualList, AutoManual, AutoUserList, AutoUser, "
            "AutoRevision, AutoAll FROM ZADReporting ORDER BY ReportID");
    }
};

TEST_F(ReportFilesTest, EachReportFileOfTheFolderIsRecordedFromItsSummary)
{
    const QString database = newDatabase("Plant.tdb");
    writeReport("a.rpt", "Document List", "Every document", "3|01000000");
    writeReport("b.rpt", "", "", "|11");
    writeReport("c.rpt", "Users", "All users", "5");
    QFile broken(dataPath("d.rpt"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a report");
    broken.close();
    t.login(ConnectionStringOf(database), "Ann");

    LoadReports(program(), database);

    // Columns not written keep their default, Null.
    const QString n = "<null>";
    using Row = QStringList;
    EXPECT_EQ(rows(database),
              (QList<Row>{
                  {"a.rpt", "Document List", "Every document", "3", n, "-1", n, n, n, n, n, n, n},
                  // An empty title or comment is not written.
                  {"b.rpt", n, n, "0", "-1", "-1", n, n, n, n, n, n, n},
                  {"c.rpt", "Users", "All users", "5", n, n, n, n, n, n, n, n, n},
                  // A file without a readable summary: its name and location.
                  {"d.rpt", "d.rpt", n, n, n, n, n, n, n, n, n, n, n},
              }));
}

TEST_F(ReportFilesTest, AFailingReportKeepsNoneOfTheRows)
{
    const QString database = newDatabase("Plant.tdb");
    writeReport("a.rpt", "Document List", "", "3|01000000");
    writeReport("b.rpt", QString(101, 'x'), "", "1"); // longer than ReportName takes
    t.login(ConnectionStringOf(database), "Ann");

    EXPECT_THROW(LoadReports(program(), database), DataError);
    EXPECT_EQ(reportRows(database), 0);
}

// The report files beside a database are the company's: a new database beside them keeps
// them, and the copies it adds take the database's access whatever the umask.
TEST_F(ReportFilesTest, CopyReportFilesKeepsTheFilesBesideAndSharesNewOnesAsTheDatabase)
{
    QFile changed(dataPath("User List.rpt"));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write("changed by the company");
    changed.close();
    ASSERT_EQ(::chmod(QFile::encodeName(changed.fileName()).constData(), 0640), 0);
    const QString database = dataPath("Plant.tdb");
    QFile(database).open(QIODevice::WriteOnly);
    ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), 0660), 0);

    const mode_t umask = ::umask(077);
    CopyReportFiles(program(), database);
    ::umask(umask);

    const QDir reporting(programDir.filePath("Reporting"));
    const QStringList names = reporting.entryList({"*.rpt"}, QDir::Files);
    ASSERT_TRUE(names.contains("User List.rpt"));
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const bool kept = name == "User List.rpt";
        EXPECT_EQ(contentOf(dataPath(name)), kept ? QByteArray("changed by the company")
                                                  : contentOf(reporting.filePath(name)));
        struct stat copied = {};
        ASSERT_EQ(::stat(QFile::encodeName(dataPath(name)).constData(), &copied), 0);
        EXPECT_EQ(copied.st_mode & 07777, kept ? 0640u : 0660u);
    }
    EXPECT_THROW(CopyReportFiles(program(), dataPath("missing/Plant.tdb")), FileError);
}

// Going through the report files beside a database takes a round trip a file on a slow share:
// each file that answered is told, so that the wait shows the step going rather than a share
// that does not answer.
TEST_F(ReportFilesTest, GoingThroughTheReportFilesTellsEachFileThatAnswered)
{
    const QString database = dataPath("Plant.tdb");
    QFile(database).open(QIODevice::WriteOnly);
    CopyReportFiles(program(), database);
    const qsizetype files =
        QDir(programDir.filePath("Reporting")).entryList({"*.rpt"}, QDir::Files).size();
    ASSERT_GT(files, 1);
    const struct
    {
        const char *step;
        std::function<void()> call;
    } steps[] = {
        {"the update", [&] { UpdateReportFiles(programDir.filePath("Reporting/"), database); }},
        {"the sharing", [&] { ShareReportFiles(database); }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.step);
        const auto work = std::make_shared<ShareWait::Work>();
        ASSERT_TRUE(work->callStarts(database));
        {
            const ShareWait::Work::Scope scope(work);
            step.call();
        }
        ASSERT_TRUE(work->pending());
        EXPECT_GE(work->pending()->answers, files);
    }
}

// Every version of a report file that a build shipped is known, the current ones too: a report
// file changed without its version added to the list fails here.
TEST_F(ReportFilesTest, EveryShippedVersionOfTheReportFilesIsKnown)
{
    const QDir shipped(QStringLiteral(TESSIVO_REPORTING_DIR));
    for (const QString &name : shipped.entryList({"*.rpt"}, QDir::Files)) {
        EXPECT_TRUE(IsShippedReportVersion(name, contentOf(shipped.filePath(name))))
            << name.toStdString() << ": run scripts/shipped-report-versions.sh";
    }
    const QByteArray earlier = contentOf(TESSIVO_EARLIER_REVISION_DETAIL);
    EXPECT_TRUE(IsShippedReportVersion("Revision Detail.rpt", earlier));
    EXPECT_FALSE(IsShippedReportVersion("User List.rpt", earlier));
    EXPECT_FALSE(IsShippedReportVersion("Revision Detail.rpt", earlier + " "));
}

// A database keeps the report files of the build that made it. At the login into it those an
// earlier build shipped become the program's; those the company changed are kept, and a super
// user is told both, the kept ones once. He is asked to compare them with the program's only
// where a newer build brings another version of them, or where what they were changed from was
// never seen here. Other users are told nothing.
TEST_F(ReportFilesTest, ReportFilesOfAnEarlierBuildAreUpdatedAtLoginAndChangedOnesKept)
{
    const QString database = newDatabase("Plant.tdb");
    CopyReportFiles(program(), database);
    const QDir reporting(programDir.filePath("Reporting"));
    const QByteArray earlier = contentOf(TESSIVO_EARLIER_REVISION_DETAIL);
    const QByteArray custom = contentOf(reporting.filePath("User List.rpt"))
                                  .replace("\"User List\"", "\"User List CUSTOM\"");
    const auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(dataPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    };
    write("Revision Detail.rpt", earlier);
    write("User List.rpt", custom);
    write("Our Own.rpt", earlier);
    ASSERT_TRUE(QFile::remove(dataPath("Manual List.rpt")));
    ASSERT_TRUE(QFile::link(TESSIVO_EARLIER_REVISION_DETAIL, dataPath("Manual List.rpt")));
    SqliteFile(database).exec("INSERT INTO Users (UserID, UserName) VALUES ('User2', 'Bea')");
    SqliteFile(database).exec("INSERT INTO ZADProfiles (UserID, GroupID) VALUES ('User2', 0)");

    QString path = database;
    t.dialogs.expect("frmLogin", logIn("Bea"));
    OpenDatabaseFile(program(), path);
    ASSERT_TRUE(program().oZAD);
    EXPECT_TRUE(t.messages.done()) << "only a super user is told";
    EXPECT_EQ(contentOf(dataPath("Revision Detail.rpt")),
              contentOf(reporting.filePath("Revision Detail.rpt")));
    write("Revision Detail.rpt", earlier);

    t.dialogs.expect("frmLogin", logIn("Ann"));
    t.messages.expect("The report files beside \"" + database +
                      "\" that came with an earlier version of Tessivo are now this version's "
                      "(1): Revision Detail.rpt.\n\nReport files your company changed, kept as "
                      "they are (1): User List.rpt.\n\nThis version's report files are in \"" +
                      reporting.path() +
                      "\". Where yours were changed from the files of an earlier version, "
                      "compare them");
    OpenDatabaseFile(program(), path);
    ASSERT_TRUE(program().oZAD);
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(contentOf(dataPath("Revision Detail.rpt")),
              contentOf(reporting.filePath("Revision Detail.rpt")));
    EXPECT_EQ(contentOf(dataPath("User List.rpt")), custom);
    EXPECT_EQ(contentOf(dataPath("Our Own.rpt")), earlier);
    EXPECT_TRUE(QFileInfo(dataPath("Manual List.rpt")).isSymLink());

    // Told once: the next login says nothing, until another file is changed.
    const int told = t.messages.shown().size();
    t.dialogs.expect("frmLogin", logIn("Ann"));
    OpenDatabaseFile(program(), path);
    EXPECT_EQ(t.messages.shown().size(), told);
    // Changed from this version's file, it brings nothing to compare with.
    write("Document List.rpt", "changed too");
    t.dialogs.expect("frmLogin", logIn("Ann"));
    t.messages.expect("Report files your company changed, kept as they are (2): Document "
                      "List.rpt; User List.rpt.");
    OpenDatabaseFile(program(), path);
    EXPECT_TRUE(t.messages.done());
    EXPECT_FALSE(t.messages.shown().last().text.contains("compare"));

    // A newer build with another User List is told, with the comparison, once.
    QFile newer(reporting.filePath("User List.rpt"));
    ASSERT_TRUE(newer.open(QIODevice::Append));
    newer.write("\n");
    newer.close();
    t.dialogs.expect("frmLogin", logIn("Ann"));
    t.messages.expect("Report files your company changed, kept as they are (2): Document "
                      "List.rpt; User List.rpt.\n\nThis version brings newer report files for "
                      "some of them (1): User List.rpt.\n\nThis version's report files are in "
                      "\"" +
                      reporting.path() + "\": compare those with yours");
    OpenDatabaseFile(program(), path);
    EXPECT_TRUE(t.messages.done());
    const qsizetype shown = t.messages.shown().size();
    t.dialogs.expect("frmLogin", logIn("Ann"));
    OpenDatabaseFile(program(), path);
    EXPECT_EQ(t.messages.shown().size(), shown);
}

// The administrator lets others read the database: its owner's next opening lets them read
// its reports and logo too. Files of other owners, of other groups, and links are told apart.
TEST_F(ReportFilesTest, TheReportFilesFollowTheReadingOfTheDatabase)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to other owners and groups needs root";
    constexpr gid_t company = 61300;
    constexpr gid_t otherGroup = 61301;
    const QString database = dataPath("Plant.tdb");
    QFile outside(programDir.filePath("private.bmp"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    const struct
    {
        QString name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        mode_t expected;
    } cases[] = {
        {"Plant.tdb", ::geteuid(), company, 0664, 0664},
        {"List.rpt", ::geteuid(), company, 0660, 0664},
        {"Logo.BMP", ::geteuid(), company, 0600, 0644},
        {"Wide.rpt", ::geteuid(), company, 0666, 0666},
        {"Other group.rpt", ::geteuid(), otherGroup, 0600, 0604},
        {"Not mine.rpt", ::geteuid() + 1, company, 0660, 0660},
        {"notes.txt", ::geteuid(), company, 0660, 0660},
    };
    for (const auto &c : cases) {
        const QByteArray name = QFile::encodeName(dataPath(c.name));
        QFile(dataPath(c.name)).open(QIODevice::WriteOnly);
        ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
        ASSERT_EQ(::chown(name.constData(), c.owner, c.group), 0) << "the test runs as root";
    }
    ASSERT_TRUE(QFile::link(outside.fileName(), dataPath("Linked.rpt")));
    ASSERT_TRUE(QFile::setPermissions(outside.fileName(), QFile::ReadOwner));

    ShareReportFiles(database);

    for (const auto &c : cases) {
        struct stat file = {};
        ASSERT_EQ(::stat(QFile::encodeName(dataPath(c.name)).constData(), &file), 0);
        EXPECT_EQ(file.st_mode & 07777, c.expected) << c.name.toStdString();
    }
    struct stat linked = {};
    ASSERT_EQ(::stat(QFile::encodeName(outside.fileName()).constData(), &linked), 0);
    EXPECT_EQ(linked.st_mode & 07777, 0400u) << "a link is not followed";
    EXPECT_THROW(ShareReportFiles(dataPath("missing/Plant.tdb")), FileError);
}

} // namespace
