#include "app/reports/ReportFiles.h"
#include "platform/data/Recordset.h"
#include "platform/files/FileError.h"

#include "tests/app/program/ShellFixture.h"

#include <sys/stat.h>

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

// The report files beside a database are the company's: new ones take the database's access
// whatever the umask, and those replaced keep theirs.
TEST_F(ReportFilesTest, CopyReportFilesReplacesFilesOfTheSameNameAndSharesThemAsTheDatabase)
{
    QFile old(dataPath("Document List.rpt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_EQ(::chmod(QFile::encodeName(old.fileName()).constData(), 0640), 0);
    const QString database = dataPath("Plant.tdb");
    QFile(database).open(QIODevice::WriteOnly);
    ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), 0660), 0);

    const mode_t umask = ::umask(077);
    CopyReportFiles(program(), database);
    ::umask(umask);

    const QDir reporting(programDir.filePath("Reporting"));
    const QStringList names = reporting.entryList({"*.rpt"}, QDir::Files);
    ASSERT_TRUE(names.contains("Document List.rpt"));
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(contentOf(dataPath(name)), contentOf(reporting.filePath(name)));
        struct stat copied = {};
        ASSERT_EQ(::stat(QFile::encodeName(dataPath(name)).constData(), &copied), 0);
        EXPECT_EQ(copied.st_mode & 07777, name == "Document List.rpt" ? 0640u : 0660u);
    }
    EXPECT_THROW(CopyReportFiles(program(), dataPath("missing/Plant.tdb")), FileError);
}

} // namespace
