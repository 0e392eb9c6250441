// The desktop's trash as desktops keep it, at home and at the top of another disk, and a trash
// that cannot take a file told at once, the file left where it was.
#include "platform/files/DesktopTrash.h"
#include "tests/support/ShareView.h"
#include "tests/support/UnwritableFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace {

class DesktopTrashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    }

    void TearDown() override
    {
        if (saved.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", saved);
    }

    QString write(const QString &path, const QByteArray &content) const
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    /// What moving `path` to the trash throws; empty when it was moved.
    static QString refusalOf(const QString &path)
    {
        try {
            DesktopTrash().moveToTrash(path);
        } catch (const std::runtime_error &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    QTemporaryDir dir;
    // The user's data folder does not exist yet.
    const QString dataHome = dir.filePath("data");
    const QString homeTrash = dataHome + "/Trash";
    QByteArray saved;
};

TEST_F(DesktopTrashTest, AFileGoesToTheHomeTrashWithWhereItCameFrom)
{
    const QString first = write(dir.filePath("Plant.tdb"), "first");
    EXPECT_EQ(refusalOf(first), "");
    const QString second = write(dir.filePath("Plant.tdb"), "second");
    EXPECT_EQ(refusalOf(second), "");

    EXPECT_FALSE(QFile::exists(first));
    EXPECT_EQ(read(homeTrash + "/files/Plant.tdb"), "first");
    EXPECT_EQ(read(homeTrash + "/files/Plant.tdb-1"), "second");
    const QByteArray info = read(homeTrash + "/info/Plant.tdb-1.trashinfo");
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(first, "/") +
                                "\nDeletionDate="))
        << info.toStdString();

    const QString missing = dir.filePath("missing.tdb");
    const QString told = refusalOf(missing);
    EXPECT_TRUE(told.contains(missing) && told.contains("No such file or directory"))
        << told.toStdString();
}

// The trash's folder of information files cannot be written (here a file stands in its place,
// which root cannot write into either): told at once, naming the trash, and nothing is moved.
TEST_F(DesktopTrashTest, ATrashThatCannotTakeTheFileIsToldAtOnce)
{
    ASSERT_TRUE(QDir().mkpath(homeTrash));
    write(homeTrash + "/info", "not a folder");
    const QString file = write(dir.filePath("Plant.tdb"), "old");

    const QString told = refusalOf(file);

    EXPECT_TRUE(told.startsWith("Cannot move \"" + file + "\" to the trash: the trash folder \"" +
                                homeTrash + "/info\" cannot be made (Not a directory)"))
        << told.toStdString();
    EXPECT_EQ(read(file), "old");
    EXPECT_EQ(QDir(homeTrash + "/files").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
}

// The trash's folder of information files is there but takes no file, as a share that refuses
// them: told at once, the file left where it was.
TEST_F(DesktopTrashTest, ATrashFolderThatTakesNoFileIsToldAtOnce)
{
    ASSERT_TRUE(QDir().mkpath(homeTrash + "/info") && QDir().mkpath(homeTrash + "/files"));
    const UnwritableFile unwritable(homeTrash + "/info");
    if (!unwritable.ok())
        GTEST_SKIP() << "this file system cannot make a folder unwritable for root";
    const QString file = write(dir.filePath("Plant.tdb"), "old");

    const QString told = refusalOf(file);

    EXPECT_EQ(told, "Cannot move \"" + file + "\" to the trash: the trash in \"" + homeTrash +
                        "\" cannot take it (Operation not permitted).");
    EXPECT_EQ(read(file), "old");
}

// A file on another disk (a share) goes to the trash at the top of that disk, its path told
// from there; a trash there that cannot take it is told, and the file stays.
TEST_F(DesktopTrashTest, AFileOnAShareGoesToTheTrashAtTheTopOfTheShare)
{
    QTemporaryDir folder;
    ShareView share(folder.path());
    SKIP_WITHOUT_SHARE_VIEW(share);
    ASSERT_TRUE(QDir().mkpath(folder.filePath("Plant")));
    const QString onShare = write(share.filePath("Plant/Plant.tdb"), "old");
    const QString userTrash = folder.filePath(".Trash-" + QString::number(::getuid()));

    EXPECT_EQ(refusalOf(onShare), "");
    EXPECT_EQ(read(userTrash + "/files/Plant.tdb"), "old");
    EXPECT_TRUE(read(userTrash + "/info/Plant.tdb.trashinfo").contains("\nPath=Plant/Plant.tdb\n"));
    EXPECT_FALSE(QFile::exists(homeTrash + "/files/Plant.tdb"));

    ASSERT_TRUE(QDir(userTrash + "/info").removeRecursively());
    write(userTrash + "/info", "not a folder");
    const QString again = write(share.filePath("Plant/Plant.tdb"), "newer");
    const QString told = refusalOf(again);
    EXPECT_TRUE(told.contains("cannot be made (Not a directory)")) << told.toStdString();
    EXPECT_EQ(read(again), "newer");
}

} // namespace
