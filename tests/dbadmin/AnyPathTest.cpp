// Sessions and maintenance of one file meet whatever path names it: a symbolic link to the file,
// a link to its folder, another spelling of the folder. Maintenance is refused while a session
// has the file open by any of them, and, given a link, replaces the file the link leads to and
// leaves the link as it was.
#include "MaintenanceOperations.h"
#include "SqliteFile.h"
#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"
#include "tests/dbadmin/FolderFixture.h"

#include <QFileInfo>
#include <sys/stat.h>

namespace {

class AnyPathTest : public FolderFixture, public ::testing::WithParamInterface<MaintenanceOperation>
{
protected:
    void SetUp() override
    {
        file = path("Plant.tdb");
        GetParam().writeFixture(file);
        ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere"));
        ASSERT_TRUE(QFile::link(file, link));
        ASSERT_TRUE(QFile::link(dir.path(), folderLink));
    }

    static ino_t inodeOf(const QString &name)
    {
        struct stat info = {};
        return ::stat(QFile::encodeName(name).constData(), &info) == 0 ? info.st_ino : 0;
    }

    QString file;
    const QString link = path("elsewhere/Link.tdb");
    const QString folderLink = path("elsewhere/Folder");
};

TEST_P(AnyPathTest, ASessionByOnePathKeepsMaintenanceByAnotherAway)
{
    const QString throughFolder = folderLink + "/Plant.tdb";
    const QString spelt = dir.path() + "/elsewhere/../Plant.tdb";
    const std::pair<QString, QString> paths[] = {
        {file, link}, {link, file}, {throughFolder, spelt}, {spelt, link}};
    const QByteArray before = contentOf(file);
    for (const auto &[session, maintenance] : paths) {
        SCOPED_TRACE(("session " + session + ", maintenance " + maintenance).toStdString());
        const DatabaseLock held(session, DatabaseLock::Mode::Shared);
        try {
            GetParam().run(maintenance);
            ADD_FAILURE() << "maintenance ran under a session";
        } catch (const DataError &e) {
            EXPECT_EQ(e.number(), EngineError::FileInUse) << e.what();
        }
        EXPECT_EQ(contentOf(file), before);
    }
}

TEST_P(AnyPathTest, MaintenanceThroughALinkReplacesTheFileAndLeavesTheLink)
{
    const ino_t before = inodeOf(file);

    GetParam().run(link);

    EXPECT_NE(inodeOf(file), before) << "the file was not replaced";
    EXPECT_EQ(integrityOf(file), "ok");
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), file);
    EXPECT_EQ(QFileInfo::exists(path("Plant.000")), GetParam().keepsBackup);
    EXPECT_EQ(
        QDir(path("elsewhere")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
        QStringList({"Folder", "Link.tdb"}));
}

// A path relative to the working folder names the same file as its absolute form: the original
// is kept as the backup, and nothing else is left beside the file.
TEST_P(AnyPathTest, MaintenanceByARelativePathKeepsTheBackup)
{
    const QByteArray before = contentOf(file);
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path("elsewhere")));

    EXPECT_NO_THROW(GetParam().run("../Plant.tdb"));

    QDir::setCurrent(working);
    EXPECT_EQ(integrityOf(file), "ok");
    QStringList expected = {"Plant.tdb"};
    if (GetParam().keepsBackup) {
        expected.prepend("Plant.000");
        EXPECT_TRUE(contentOf(path("Plant.000")) == before);
    }
    EXPECT_EQ(filesInDir(), expected);
}

INSTANTIATE_TEST_SUITE_P(EachOperation, AnyPathTest, ::testing::ValuesIn(maintenanceOperations()));

} // namespace
