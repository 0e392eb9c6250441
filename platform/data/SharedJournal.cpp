#include "platform/data/SharedJournal.h"

#include "platform/data/HeldPages.h"
#include "platform/data/WorkstationLock.h"
#include "platform/files/FileBeside.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "platform/files/SharedAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// The engine's default file layer, which does the work.
sqlite3_vfs *engineLayer = nullptr;
sqlite3_vfs sharedLayer = {};

/// The database beside which the engine opens the file `name` with `flags` when it is a
/// journal of it; empty for any other file.
QByteArray databaseOfJournal(sqlite3_filename name, int flags)
{
    if (name == nullptr)
        return {};
    if (flags & SQLITE_OPEN_MAIN_JOURNAL)
        return sqlite3_filename_database(name);
    if (flags & SQLITE_OPEN_SUPER_JOURNAL) {
        // The engine names a super journal after the main database: "-mj" and a random part.
        const QByteArray journal(name);
        const qsizetype suffix = journal.lastIndexOf("-mj");
        return suffix > 0 ? journal.left(suffix) : QByteArray();
    }
    return {};
}

/// Gives the journal at `journal`, when this account made it, the group, the read and write
/// bits and the access-control list of the file `database`, so that whoever may read the
/// database may read the journal and judge whether it holds a change to undo. Returns the errno
/// of a failure, 0 otherwise.
int shareJournal(const char *journal, const QByteArray &database)
{
    struct stat databaseInfo = {};
    if (::stat(database.constData(), &databaseInfo) != 0)
        return errno;
    // A descriptor of its own, as the engine's is out of reach. The engine locks no journal,
    // so closing it releases no lock.
    const int fd = ::open(journal, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat info = {};
    int error = ::fstat(fd, &info) == 0 ? 0 : errno;
    // Another account's journal, opened to undo its change, is not this account's to change.
    if (error == 0 && info.st_uid == ::geteuid())
        error = SharedAccess::shareAsFile(fd, databaseInfo);
    if (error == 0 && info.st_uid == ::geteuid()) {
        try {
            files::keepAccessList(fd, QFile::decodeName(database), databaseInfo.st_mode & 0666,
                                  QFile::decodeName(journal));
        } catch (const FileError &e) {
            error = e.osError();
        }
    }
    ::close(fd);
    return error;
}

/// The change counter of a database's header (its bytes 24 to 27), where `size` bytes at
/// `offset` hold it.
std::optional<quint32> counterIn(const void *data, int size, sqlite3_int64 offset)
{
    constexpr sqlite3_int64 at = 24;
    if (offset > at || offset + size < at + 4)
        return std::nullopt;
    const auto *bytes = static_cast<const uchar *>(data) + (at - offset);
    return qFromBigEndian<quint32>(bytes);
}

/// The header of the file that a share's server has at a path now.
struct ServerHeader
{
    /// Why the file could not be read (errno), 0 when it was.
    int error = 0;
    /// Its change counter; nothing for a file shorter than a header (a database not yet made).
    std::optional<quint32> counter;
};

/// Reads the header of the file at `path` through a descriptor of its own, opened anew by the
/// path and, where the file system takes it, past this computer's caches (O_DIRECT): the file
/// the server has there now, not the one the engine's descriptor holds (a file moved over the
/// database leaves that one behind, unlinked, and through smbnetfs or sshfs under the same
/// number) nor pages kept of it. Closing the descriptor drops this process's locks on the
/// file; it is read so only while the process holds the database alone, where those locks keep
/// nobody out.
ServerHeader headerOnServer(const QByteArray &path)
{
    constexpr qint64 block = HeldPages::blockSize;
    const std::unique_ptr<char, decltype(&std::free)> buffer(
        static_cast<char *>(std::aligned_alloc(block, block)), &std::free);
    if (!buffer)
        return {ENOMEM, std::nullopt};
    ssize_t got = -1;
    for (const int direct : {O_DIRECT, 0}) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | direct);
        if (fd < 0 && errno == EINVAL && direct != 0)
            continue; // a file system that cannot read past its caches
        if (fd < 0)
            return {errno, std::nullopt};
        got = ::pread(fd, buffer.get(), block, 0);
        const int error = got < 0 ? errno : 0;
        ::close(fd);
        if (got >= 0)
            break;
        if (error != EINVAL || direct == 0)
            return {error, std::nullopt};
    }
    return {0, counterIn(buffer.get(), int(got), 0)};
}

/// What the layer keeps of a database this process holds alone.
struct Held
{
    std::shared_ptr<HeldPages> pages;
    /// The file as the engine names it, to ask the share for its size and time of change.
    QByteArray path;
    /// This handle changed the file since it last took a lock.
    bool wrote = false;

    /// The file's size and time of change as the share tells them, into `size` and `changed`;
    /// false when it cannot tell.
    bool attributes(qint64 &size, qint64 &changed) const
    {
        struct stat info = {};
        if (::stat(path.constData(), &info) != 0)
            return false;
        size = info.st_size;
        changed = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        return true;
    }

    /// Tells `pages` the file's size and time of change after this process changed it.
    void stampFile()
    {
        qint64 size = 0;
        qint64 changed = 0;
        if (attributes(size, changed))
            pages->stamp(size, changed);
        else
            pages->spoil();
    }
};

/// A file the engine opened through this layer: the engine's own file behind it, and what is
/// kept of a database this process holds alone (HeldPages).
struct LayerFile
{
    sqlite3_file base;
    sqlite3_file *real;
    Held *held;
    /// A database file (not a journal): its change counter is watched.
    bool database;
    /// The change counter of the header last read or written, once one was (`counterKnown`).
    quint32 counter;
    bool counterKnown;
    /// The counter went back: another copy of the database was written over this file.
    bool putBack;
    /// The engine holds a lock on the file: what it reads was committed.
    bool locked;
    /// Why the file was lost (an errno value that isUnreachableCause()); 0 while it is not.
    int lostCause;
};

LayerFile *layerOf(sqlite3_file *file)
{
    return reinterpret_cast<LayerFile *>(file);
}

sqlite3_file *realOf(sqlite3_file *file)
{
    return layerOf(file)->real;
}

/// The pages kept of `file`, while they can be trusted.
HeldPages *pagesOf(sqlite3_file *file)
{
    const Held *held = layerOf(file)->held;
    return held && !held->pages->spoilt() ? held->pages.get() : nullptr;
}

/// Notes the result `rc` of a call on the engine's file of `layer`: a failure for a share or disk
/// that dropped or stopped answering loses the file. Returns `rc`.
int noteResult(LayerFile *layer, int rc)
{
    // The system's reason: the one the engine's file kept, else the one the failure left.
    const int left = errno;
    if ((rc & 0xff) != SQLITE_IOERR || rc == SQLITE_IOERR_SHORT_READ)
        return rc;
    int cause = 0;
    if (layer->real->pMethods->xFileControl(layer->real, SQLITE_FCNTL_LAST_ERRNO, &cause) !=
            SQLITE_OK ||
        cause == 0)
        cause = left;
    if (isUnreachableCause(cause))
        layer->lostCause = cause;
    errno = left;
    return rc;
}

/// The failure `rc` of a file that was lost, with its cause as the system's last error, which
/// the engine reports. A lost file is neither read, written nor locked again: a share whose
/// server stopped answering can keep each try waiting for a minute, and what was read before
/// the loss may no longer be what the file holds. The session is told it cannot be reached;
/// opening the database again, once the share is back, opens the file afresh.
int lostFailure(const LayerFile *layer, int rc)
{
    errno = layer->lostCause;
    return rc;
}

int closeLayer(sqlite3_file *file)
{
    LayerFile *layer = layerOf(file);
    const int rc = layer->real->pMethods->xClose(layer->real);
    delete layer->held;
    layer->held = nullptr;
    return rc;
}

/// Notes the change counter read from a database. Every commit raises it, ours and other
/// sessions', and a read under the engine's lock sees only what was committed: a counter lower
/// than the last one seen is an older copy of the database written over the file in its place
/// (a backup copied back while the session had it open). The session then reads and writes
/// nothing more of it, as of a file replaced by another (Statement::requireFileInPlace).
int noteCounterRead(LayerFile *layer, const void *data, int size, sqlite3_int64 offset)
{
    const std::optional<quint32> counter = counterIn(data, size, offset);
    // The header read as the file is opened, before any lock, may be half written or, through
    // a share's cache, of the file that stood there before.
    if (!layer->database || !counter || !layer->locked)
        return SQLITE_OK;
    if (layer->counterKnown && *counter < layer->counter)
        layer->putBack = true;
    layer->counter = *counter;
    layer->counterKnown = true;
    return layer->putBack ? SQLITE_IOERR_READ : SQLITE_OK;
}

/// Refuses a change to a file held alone, failing with `rc`, unless this process's lock file is
/// there as it made it (WorkstationLock::markLost): looked at on the share now, or with
/// `afterPause` only when the process may have been paused since it last was. Once the lock file
/// is gone, another's or on a share that dropped, another program may write the file: it is lost.
int requireMark(LayerFile *layer, int rc, bool afterPause)
{
    const int cause = WorkstationLock::markLost(layer->held->path, afterPause);
    if (cause == 0)
        return SQLITE_OK;
    if (isUnreachableCause(cause))
        layer->lostCause = cause;
    errno = cause; // what the engine reports as the cause
    return rc;
}

int readLayer(sqlite3_file *file, void *into, int size, sqlite3_int64 offset)
{
    LayerFile *layer = layerOf(file);
    if (layer->putBack)
        return SQLITE_IOERR_READ;
    if (layer->lostCause)
        return lostFailure(layer, SQLITE_IOERR_READ);
    sqlite3_file *real = layer->real;
    if (HeldPages *pages = pagesOf(file)) {
        const auto readBlock = [real](char *block, qint64 length, qint64 at) {
            return real->pMethods->xRead(real, block, int(length), at) == SQLITE_OK;
        };
        if (pages->read(static_cast<char *>(into), size, offset, readBlock))
            return noteCounterRead(layer, into, size, offset);
    }
    const int rc = noteResult(layer, real->pMethods->xRead(real, into, size, offset));
    return rc == SQLITE_OK ? noteCounterRead(layer, into, size, offset) : rc;
}

int writeLayer(sqlite3_file *file, const void *data, int size, sqlite3_int64 offset)
{
    LayerFile *layer = layerOf(file);
    if (layer->putBack)
        return SQLITE_IOERR_WRITE;
    if (layer->lostCause)
        return lostFailure(layer, SQLITE_IOERR_WRITE);
    if (layer->held)
        if (const int refused = requireMark(layer, SQLITE_IOERR_WRITE, true); refused != SQLITE_OK)
            return refused;
    sqlite3_file *real = layer->real;
    const int rc = noteResult(layer, real->pMethods->xWrite(real, data, size, offset));
    // What this session writes is what it reads next, a rollback's lower counter too.
    if (rc == SQLITE_OK && layer->database)
        if (const std::optional<quint32> counter = counterIn(data, size, offset)) {
            layer->counter = *counter;
            layer->counterKnown = true;
        }
    if (HeldPages *pages = pagesOf(file)) {
        layerOf(file)->held->wrote = true;
        if (rc == SQLITE_OK)
            pages->written(static_cast<const char *>(data), size, offset);
        else
            pages->spoil(); // what the file holds now is not known
    }
    return rc;
}

int truncateLayer(sqlite3_file *file, sqlite3_int64 size)
{
    LayerFile *layer = layerOf(file);
    if (layer->lostCause)
        return lostFailure(layer, SQLITE_IOERR_TRUNCATE);
    if (layer->held)
        if (const int refused = requireMark(layer, SQLITE_IOERR_TRUNCATE, true);
            refused != SQLITE_OK)
            return refused;
    sqlite3_file *real = layer->real;
    const int rc = noteResult(layer, real->pMethods->xTruncate(real, size));
    if (HeldPages *pages = pagesOf(file)) {
        layerOf(file)->held->wrote = true;
        if (rc == SQLITE_OK)
            pages->truncated(size);
        else
            pages->spoil();
    }
    return rc;
}

int fileSizeLayer(sqlite3_file *file, sqlite3_int64 *size)
{
    LayerFile *layer = layerOf(file);
    if (layer->lostCause)
        return lostFailure(layer, SQLITE_IOERR_FSTAT);
    if (const HeldPages *pages = pagesOf(file)) {
        *size = pages->size();
        return SQLITE_OK;
    }
    return noteResult(layer, layer->real->pMethods->xFileSize(layer->real, size));
}

int syncLayer(sqlite3_file *file, int flags)
{
    LayerFile *layer = layerOf(file);
    if (layer->lostCause)
        return lostFailure(layer, SQLITE_IOERR_FSYNC);
    return noteResult(layer, layer->real->pMethods->xSync(layer->real, flags));
}

/// A transaction begins on a file held alone: whether what is kept of it still holds. A share
/// that tells another size or time of change than this process saw last may have had a backup
/// copied over the file, or only dated this process's own writes late: the header on the server
/// tells which. An older copy is told as put back; any other change is read from the file.
void checkKept(LayerFile *layer)
{
    Held &held = *layer->held;
    qint64 size = 0;
    qint64 changed = 0;
    if (!held.attributes(size, changed)) {
        held.pages->spoil();
        return;
    }
    if (held.pages->stamped(size, changed))
        return;
    const std::optional<quint32> kept = held.pages->counter();
    const ServerHeader server = headerOnServer(held.path);
    if (server.error == 0 && kept && server.counter == kept && size == held.pages->size()) {
        held.pages->stamp(size, changed);
        return;
    }
    if (kept && server.counter && *server.counter < *kept)
        layer->putBack = true;
    held.pages->spoil();
}

/// Before the engine writes anything of a change to a file held alone (its journal first, once
/// it has the reserved lock): the file the server has at the path must be the one this handle
/// read, or the change would be written into an older copy copied over it from pages kept of
/// the file before, or into the file a copy was moved over, unlinked. Refuses the lock when it
/// is not, as of a file put back, or when the file cannot be read.
int checkBeforeWrite(LayerFile *layer)
{
    const ServerHeader server = headerOnServer(layer->held->path);
    if (server.error != 0) {
        errno = server.error; // what the engine reports as the cause
        return SQLITE_IOERR_LOCK;
    }
    const std::optional<quint32> read =
        layer->counterKnown ? std::optional(layer->counter) : std::nullopt;
    if (server.counter == read)
        return SQLITE_OK;
    layer->putBack = true;
    layer->held->pages->spoil();
    return SQLITE_IOERR_LOCK;
}

int lockLayer(sqlite3_file *file, int level)
{
    LayerFile *layer = layerOf(file);
    if (layer->lostCause)
        return lostFailure(layer, SQLITE_IOERR_LOCK);
    if (level >= SQLITE_LOCK_RESERVED && layer->held)
        if (const int refused = requireMark(layer, SQLITE_IOERR_LOCK, false); refused != SQLITE_OK)
            return refused;
    if (level == SQLITE_LOCK_RESERVED && layer->held)
        if (const int refused = checkBeforeWrite(layer); refused != SQLITE_OK)
            return refused;
    sqlite3_file *real = layer->real;
    const int rc = noteResult(layer, real->pMethods->xLock(real, level));
    if (rc == SQLITE_OK)
        layer->locked = true;
    if (rc == SQLITE_OK && level == SQLITE_LOCK_SHARED && pagesOf(file))
        checkKept(layer);
    return rc;
}

int unlockLayer(sqlite3_file *file, int level)
{
    sqlite3_file *real = realOf(file);
    const int rc = real->pMethods->xUnlock(real, level);
    if (rc == SQLITE_OK && level == SQLITE_LOCK_NONE)
        layerOf(file)->locked = false;
    if (Held *held = layerOf(file)->held; held && level == SQLITE_LOCK_NONE && held->wrote) {
        held->wrote = false;
        if (pagesOf(file))
            held->stampFile();
    }
    return rc;
}

int checkReservedLayer(sqlite3_file *file, int *reserved)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xCheckReservedLock(real, reserved);
}

int fileControlLayer(sqlite3_file *file, int operation, void *argument)
{
    // The cause of a loss is what the engine's file reported when it was lost.
    if (const LayerFile *layer = layerOf(file);
        operation == SQLITE_FCNTL_LAST_ERRNO && layer->lostCause) {
        *static_cast<int *>(argument) = layer->lostCause;
        return SQLITE_OK;
    }
    sqlite3_file *real = realOf(file);
    return real->pMethods->xFileControl(real, operation, argument);
}

int sectorSizeLayer(sqlite3_file *file)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xSectorSize(real);
}

int characteristicsLayer(sqlite3_file *file)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xDeviceCharacteristics(real);
}

/// Version 1: the engine then neither maps the file into memory nor shares memory through it,
/// which a rollback journal needs neither.
const sqlite3_io_methods layerMethods = {
    1,
    closeLayer,
    readLayer,
    writeLayer,
    truncateLayer,
    syncLayer,
    fileSizeLayer,
    lockLayer,
    unlockLayer,
    checkReservedLayer,
    fileControlLayer,
    sectorSizeLayer,
    characteristicsLayer,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

/// What is kept of the database `name` just opened as `real`, when this process holds it alone.
Held *heldOf(sqlite3_filename name, sqlite3_file *real)
{
    if (name == nullptr || !HeldFiles::heldAlone(name))
        return nullptr;
    struct stat info = {};
    sqlite3_int64 size = 0;
    if (::stat(name, &info) != 0 || real->pMethods->xFileSize(real, &size) != SQLITE_OK)
        return nullptr;
    std::shared_ptr<HeldPages> pages = HeldFiles::open(name, info.st_dev, info.st_ino, size);
    if (!pages)
        return nullptr;
    auto *held = new Held{std::move(pages), QByteArray(name), false};
    held->stampFile();
    return held;
}

int openShared(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    LayerFile *layer = layerOf(file);
    layer->base.pMethods = nullptr; // until the engine's file is open
    layer->real = reinterpret_cast<sqlite3_file *>(layer + 1);
    layer->held = nullptr;
    layer->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    layer->counter = 0;
    layer->counterKnown = false;
    layer->putBack = false;
    layer->locked = false;
    layer->lostCause = 0;
    const int rc = engineLayer->xOpen(engineLayer, name, layer->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (layer->real->pMethods)
            layer->real->pMethods->xClose(layer->real);
        return rc;
    }
    const QByteArray database = databaseOfJournal(name, flags);
    if (!database.isEmpty()) {
        // A journal that others could not use to undo an interrupted change is not written to.
        if (const int error = shareJournal(name, database); error != 0) {
            layer->real->pMethods->xClose(layer->real);
            errno = error; // what the engine reports as the cause
            return SQLITE_CANTOPEN;
        }
        HeldFiles::journalChanged(name, true);
    }
    if (flags & SQLITE_OPEN_WAL)
        HeldFiles::journalChanged(name, true);
    if (flags & SQLITE_OPEN_MAIN_DB)
        layer->held = heldOf(name, layer->real);
    layer->base.pMethods = &layerMethods;
    return SQLITE_OK;
}

/// The engine's removal of a file, mostly a journal it closed a moment before: a share that
/// refuses it for that moment (files::removeClosed) would fail the commit that removes it.
int removeEngineFile(const char *path)
{
    return files::removeClosed(QByteArray(path));
}

int deleteShared(sqlite3_vfs *, const char *name, int syncFolder)
{
    const int rc = engineLayer->xDelete(engineLayer, name, syncFolder);
    const bool gone = rc == SQLITE_OK || rc == SQLITE_IOERR_DELETE_NOENT;
    if (name)
        HeldFiles::journalChanged(name, gone ? std::optional(false) : std::nullopt);
    return rc;
}

int accessShared(sqlite3_vfs *, const char *name, int flags, int *result)
{
    // That no journal lies beside a database held alone is known without asking the share:
    // only the engine makes one, through this layer. One known to be there is looked for, as
    // the program also deletes a journal that holds nothing to undo by itself.
    if (flags == SQLITE_ACCESS_EXISTS && name && HeldFiles::journalThere(name) == false) {
        *result = 0;
        return SQLITE_OK;
    }
    const int rc = engineLayer->xAccess(engineLayer, name, flags, result);
    if (rc == SQLITE_OK && flags == SQLITE_ACCESS_EXISTS && name)
        HeldFiles::journalChanged(name, *result != 0);
    return rc;
}

/// The name of a file's owner or group, `name`, or its number `id` when it has none.
QString nameOrNumber(const QString &name, uint id)
{
    return name.isEmpty() ? QString::number(id) : name;
}

} // namespace

namespace SharedJournal {

const char *fileLayer()
{
    static const char *const name = []() -> const char * {
        engineLayer = sqlite3_vfs_find(nullptr);
        if (engineLayer == nullptr)
            return nullptr; // opening then reports why the engine has no file layer
        if (engineLayer->iVersion >= 3 && engineLayer->xSetSystemCall)
            engineLayer->xSetSystemCall(engineLayer, "unlink",
                                        reinterpret_cast<sqlite3_syscall_ptr>(&removeEngineFile));
        // The engine's own functions serve every other call: they find what they need in the
        // copied application data.
        sharedLayer = *engineLayer;
        sharedLayer.pNext = nullptr;
        sharedLayer.zName = "tessivo-shared";
        sharedLayer.szOsFile = int(sizeof(LayerFile)) + engineLayer->szOsFile;
        sharedLayer.xOpen = openShared;
        sharedLayer.xDelete = deleteShared;
        sharedLayer.xAccess = accessShared;
        return sqlite3_vfs_register(&sharedLayer, 0) == SQLITE_OK ? sharedLayer.zName : nullptr;
    }();
    return name;
}

std::optional<DataError> blockedByJournal(const QString &database, const QString &source)
{
    const QString journal = database + QStringLiteral("-journal");
    const QByteArray encoded = QFile::encodeName(journal);
    struct stat info = {};
    if (::lstat(encoded.constData(), &info) != 0 || ::access(encoded.constData(), R_OK | W_OK) == 0)
        return std::nullopt;
    const QFileInfo file(journal);
    const QString owner = nameOrNumber(file.owner(), file.ownerId());
    return DataError(
        EngineError::PermissionDenied, source,
        QStringLiteral("Cannot open \"%1\": a change to it was interrupted, and it must be undone "
                       "from its journal \"%2\", which your account may not read and write (it "
                       "belongs to the account %3 and the group %4). Until then nobody else can "
                       "open the database: the account %3, which made the change, or an "
                       "administrator must open it first. So that this does not happen again, "
                       "ask the administrator to make the folder \"%5\" set-group-ID (chmod g+s), "
                       "so that the files made in it get its group.")
            .arg(database, journal, owner, nameOrNumber(file.group(), file.groupId()),
                 QFileInfo(database).absolutePath()));
}

DataError undoWaitsForWriter(const QString &database, const QString &source)
{
    return DataError(EngineError::ReadOnlyDatabase, source,
                     QStringLiteral("Cannot read \"%1\" now: a change to it was interrupted and "
                                    "has not been undone yet. Your account may only read the "
                                    "file, so it cannot undo the change. Ask someone who may "
                                    "write the database to open it first, then open it again.")
                         .arg(database));
}

bool filePutBack(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods != &layerMethods)
        return false;
    return layerOf(file)->putBack;
}

} // namespace SharedJournal
