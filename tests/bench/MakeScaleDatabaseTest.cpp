// The register made to try the program on by hand.
#include "platform/data/Connection.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// As a database the program makes, it has the program's report files beside it and recorded,
// so that the report wizard offers them; also when it is named in the working directory.
TEST(MakeScaleDatabase, RecordsTheProgramsReportsBesideTheRegister)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scale.tdb");
    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    tool.start(QStringLiteral(MAKE_SCALE_DATABASE),
               {"--documents", "40", "--revisions", "2", "scale.tdb"});
    ASSERT_TRUE(tool.waitForFinished(-1)) << tool.errorString().toStdString();
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    const QStringList reports =
        QDir(TESSIVO_REPORTING_DIR).entryList({"*.rpt"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList({"*.rpt"}, QDir::Files, QDir::Name), reports);
    const auto db = Connection::open(path);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM ZADReporting").toInt(), reports.size());
    EXPECT_EQ(db->scalar("SELECT ReportName FROM ZADReporting WHERE ReportLocation = ?",
                         {"Document List.rpt"}),
              "Document List");
}

} // namespace
