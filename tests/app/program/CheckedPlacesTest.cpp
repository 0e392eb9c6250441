#include "app/program/CheckedPlaces.h"

#include "tests/support/ShareView.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

/// The device and number of the file at `path`; zeros when there is none.
struct stat statOf(const QString &path)
{
    struct stat file = {};
    ::stat(QFile::encodeName(path).constData(), &file);
    return file;
}

class CheckedPlacesTest : public ::testing::Test
{
protected:
    QString write(const QString &name)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a database");
        return file.fileName();
    }

    QTemporaryDir dir;
    QSettings settings{dir.filePath("Tessivo.conf"), QSettings::IniFormat};
    CheckedPlaces places{settings};
};

// A file checked where it is stays checked there, by any path that leads to it, also for the
// next program that reads the same settings; a file that takes its place, and the file moved or
// copied elsewhere, are at a new place.
TEST_F(CheckedPlacesTest, AFileIsCheckedOnceWhereItIs)
{
    const QString database = write("Plant.tdb");
    EXPECT_FALSE(places.checked(database));
    places.remember(database);
    EXPECT_TRUE(places.checked(database));
    ASSERT_TRUE(QFile::link(database, dir.filePath("Link.tdb")));
    EXPECT_TRUE(places.checked(dir.filePath("Link.tdb")));
    EXPECT_TRUE(places.checked(dir.path() + "/./Plant.tdb"));
    settings.sync();
    QSettings again(dir.filePath("Tessivo.conf"), QSettings::IniFormat);
    EXPECT_TRUE(CheckedPlaces(again).checked(database));

    const struct
    {
        const char *name;
        std::function<QString()> place;
    } newPlaces[] = {
        {"a copy",
         [&] {
             QFile::copy(database, dir.filePath("Copy.tdb"));
             return dir.filePath("Copy.tdb");
         }},
        {"moved to another folder",
         [&] {
             QDir(dir.path()).mkdir("moved");
             QFile::rename(database, dir.filePath("moved/Plant.tdb"));
             return dir.filePath("moved/Plant.tdb");
         }},
        {"a copy put back in its place",
         [&] {
             QFile::copy(dir.filePath("Copy.tdb"), database);
             return database;
         }},
    };
    for (const auto &each : newPlaces)
        EXPECT_FALSE(places.checked(each.place())) << each.name;
    EXPECT_FALSE(places.checked(dir.filePath("missing.tdb")));
}

// One place a path: the file checked there before is forgotten when another takes its place,
// and only the most recent places are kept.
TEST_F(CheckedPlacesTest, OnlyTheMostRecentPlacesAreKept)
{
    const QString database = write("Plant.tdb");
    places.remember(database);
    QFile::remove(database);
    write("Other.tdb");
    write("Plant.tdb"); // another file at the same path
    places.remember(database);
    EXPECT_EQ(settings.value("CheckedPlaces/Places").toStringList().size(), 1);
    for (int n = 0; n < CheckedPlaces::keptPlaces + 5; ++n)
        places.remember(write(QStringLiteral("D%1.tdb").arg(n)));
    EXPECT_EQ(settings.value("CheckedPlaces/Places").toStringList().size(),
              CheckedPlaces::keptPlaces);
    EXPECT_FALSE(places.checked(database));
    EXPECT_TRUE(places.checked(dir.filePath("D54.tdb")));
}

// A share mounted again gets another device number, while its files stay where they were: a
// file checked through it is not checked again.
TEST_F(CheckedPlacesTest, AFileIsNotCheckedAgainWhenItsShareIsMountedAgain)
{
    QTemporaryDir server;
    ShareView view(server.path());
    SKIP_WITHOUT_SHARE_VIEW(view);
    QFile(server.filePath("Plant.tdb")).open(QIODevice::WriteOnly);
    const QString database = view.filePath("Plant.tdb");
    places.remember(database);
    const dev_t device = statOf(database).st_dev;
    view.drop(ShareView::Drop::Unmounted);
    // Another mount meanwhile takes the device number the view had.
    QTemporaryDir elsewhere;
    const ShareView other(elsewhere.path());
    ASSERT_TRUE(view.mountAgain()) << view.unavailableReason().toStdString();
    ASSERT_NE(statOf(database).st_dev, device);
    EXPECT_TRUE(places.checked(database));
}

// A file system such as ext4 gives the number of a file deleted to the next file made: that
// file, put at the path of the one checked, is at a new place.
TEST_F(CheckedPlacesTest, AnotherFileUnderTheNumberOfOneDeletedIsAtANewPlace)
{
    const QString database = write("Plant.tdb");
    const ino_t number = statOf(database).st_ino;
    places.remember(database);
    for (int tries = 0; tries < 20; ++tries) {
        QFile::remove(database);
        write("Plant.tdb");
        if (statOf(database).st_ino == number)
            break;
    }
    if (statOf(database).st_ino != number)
        GTEST_SKIP() << "this file system gives no new file the number of one deleted";
    EXPECT_FALSE(places.checked(database));
}

} // namespace
