// A database whose share stopped answering: the first read that fails for it is told "cannot be
// reached", and the file is not read again, since each try can wait a minute on such a share.
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"

#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

/// The system's file layer, made the engine's default before any connection: its reads are
/// counted, and fail with an input/output error, as through a share whose server stopped,
/// while `failing` is set.
namespace Faulty {

sqlite3_vfs *system = nullptr;
sqlite3_vfs layer = {};
const sqlite3_io_methods *systemMethods = nullptr;
sqlite3_io_methods methods = {};
std::atomic<int> reads{0};
std::atomic<bool> failing{false};

int read(sqlite3_file *file, void *into, int size, sqlite3_int64 offset)
{
    ++reads;
    if (!failing)
        return systemMethods->xRead(file, into, size, offset);
    errno = EIO;
    return SQLITE_IOERR_READ;
}

int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    const int rc = system->xOpen(system, name, file, flags, outFlags);
    if (rc == SQLITE_OK && file->pMethods) {
        systemMethods = file->pMethods;
        methods = *systemMethods;
        methods.xRead = read;
        file->pMethods = &methods;
    }
    return rc;
}

void install()
{
    if (system)
        return;
    system = sqlite3_vfs_find(nullptr);
    layer = *system;
    layer.zName = "faulty";
    layer.pNext = nullptr;
    layer.xOpen = open;
    ASSERT_EQ(sqlite3_vfs_register(&layer, 1), SQLITE_OK);
}

} // namespace Faulty

DataError errorOf(const std::function<void()> &statement)
{
    try {
        statement();
    } catch (const DataError &e) {
        return e;
    }
    return DataError(0, {}, QStringLiteral("no error"));
}

TEST(LostFile, AFileWhoseReadFailedForTheShareIsNotReadAgain)
{
    Faulty::install();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Plant.tdb"));
    {
        const auto made = Connection::create(path);
        made->execute(
            QStringLiteral("CREATE TABLE Documents (ID INTEGER PRIMARY KEY, Title TEXT)"));
        for (int i = 0; i < 300; ++i)
            made->execute(QStringLiteral("INSERT INTO Documents (Title) VALUES (?)"),
                          {QString(200, QLatin1Char('x'))});
    }
    const auto session = Connection::open(path);
    Faulty::failing = true;
    const auto count = [&] { session->scalar(QStringLiteral("SELECT count(*) FROM Documents")); };

    const DataError first = errorOf(count);
    EXPECT_EQ(first.number(), EngineError::Unreachable) << first.description().toStdString();
    EXPECT_TRUE(first.description().contains(QStringLiteral("cannot be reached")));
    const int readsTried = Faulty::reads;

    // Neither while the share is gone nor once it answers again: the session must open the
    // database again, as it is told.
    for (const bool answers : {false, true}) {
        Faulty::failing = !answers;
        const DataError again = errorOf(count);
        EXPECT_EQ(again.number(), EngineError::Unreachable) << again.description().toStdString();
        EXPECT_EQ(Faulty::reads, readsTried);
    }
    EXPECT_EQ(Connection::open(path)->scalar(QStringLiteral("SELECT count(*) FROM Documents")),
              300);
}

} // namespace
