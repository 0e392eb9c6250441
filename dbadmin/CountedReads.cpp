#include "dbadmin/CountedReads.h"

#include <map>
#include <mutex>
#include <new>
#include <sqlite3.h>

namespace {

/// What the layer keeps of an open file, after the engine's own file object.
struct Counted
{
    const sqlite3_io_methods *engine;
    std::function<void()> onRead;
};

sqlite3_vfs *engineLayer()
{
    static sqlite3_vfs *const layer = sqlite3_vfs_find("unix");
    return layer;
}

Counted &countedOf(sqlite3_file *file)
{
    return *reinterpret_cast<Counted *>(reinterpret_cast<char *>(file) + engineLayer()->szOsFile);
}

int countedRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    Counted &counted = countedOf(file);
    if (counted.onRead)
        counted.onRead();
    return counted.engine->xRead(file, buffer, amount, offset);
}

int countedClose(sqlite3_file *file)
{
    Counted &counted = countedOf(file);
    const sqlite3_io_methods *engine = counted.engine;
    counted.~Counted();
    return engine->xClose(file);
}

/// The engine's methods of a file, with the read and the close of this layer. The engine has
/// one table for each way of locking, so the tables made are few and kept.
const sqlite3_io_methods *countedMethods(const sqlite3_io_methods *engine)
{
    static std::mutex guard;
    static std::map<const sqlite3_io_methods *, sqlite3_io_methods> tables;
    const std::lock_guard lock(guard);
    auto [table, made] = tables.try_emplace(engine, *engine);
    if (made) {
        table->second.xRead = countedRead;
        table->second.xClose = countedClose;
    }
    return &table->second;
}

int countedOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    const int rc = engineLayer()->xOpen(engineLayer(), name, file, flags, outFlags);
    if (rc == SQLITE_OK && file->pMethods) {
        new (&countedOf(file)) Counted{file->pMethods, {}};
        file->pMethods = countedMethods(file->pMethods);
    }
    return rc;
}

int countedDelete(sqlite3_vfs *, const char *name, int syncFolder)
{
    return engineLayer()->xDelete(engineLayer(), name, syncFolder);
}

int countedAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    return engineLayer()->xAccess(engineLayer(), name, flags, result);
}

int countedFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return engineLayer()->xFullPathname(engineLayer(), name, size, out);
}

sqlite3_vfs makeLayer()
{
    sqlite3_vfs layer = *engineLayer();
    layer.zName = "tessivo-counted-reads";
    layer.pNext = nullptr;
    layer.szOsFile = engineLayer()->szOsFile + int(sizeof(Counted));
    layer.xOpen = countedOpen;
    layer.xDelete = countedDelete;
    layer.xAccess = countedAccess;
    layer.xFullPathname = countedFullPathname;
    return layer;
}

} // namespace

namespace CountedReads {

const char *fileLayer()
{
    // A layer that could not be registered makes the opening through it fail with the engine's
    // reason.
    static sqlite3_vfs layer = makeLayer();
    static std::once_flag registered;
    std::call_once(registered, [] { sqlite3_vfs_register(&layer, 0); });
    return layer.zName;
}

void watch(sqlite3 *db, std::function<void()> onRead)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->xRead != countedRead)
        return;
    countedOf(file).onRead = std::move(onRead);
}

} // namespace CountedReads
