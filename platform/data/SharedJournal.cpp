#include "platform/data/SharedJournal.h"

#include "platform/data/FileCalls.h"
#include "platform/data/FileShare.h"
#include "platform/data/HeldPages.h"
#include "platform/data/ReadAhead.h"
#include "platform/data/WorkstationLock.h"
#include "platform/files/FileBeside.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "platform/files/ShareWait.h"
#include "platform/files/SharedAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QtEndian>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <shared_mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    FileCalls::note(FileCalls::Kind::Look);
    if (::stat(database.constData(), &databaseInfo) != 0)
        return errno;
    // A descriptor of its own, as the engine's is out of reach. The engine locks no journal,
    // so closing it releases no lock.
    FileCalls::note(FileCalls::Kind::Look);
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
        FileCalls::note(FileCalls::Kind::Look);
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | direct);
        if (fd < 0 && errno == EINVAL && direct != 0)
            continue; // a file system that cannot read past its caches
        if (fd < 0)
            return {errno, std::nullopt};
        FileCalls::note(FileCalls::Kind::Read, block);
        got = ::pread(fd, buffer.get(), block, 0);
        const int error = got < 0 ? errno : 0;
        FileCalls::note(FileCalls::Kind::Look);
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
    /// The hold under which the file was opened (WorkstationLock::heldAloneAs): once the database
    /// is taken anew under another, nothing is written through this handle.
    quint64 hold = 0;

    /// The file's size and time of change as the share tells them, into `size` and `changed`;
    /// false when it cannot tell.
    bool attributes(qint64 &size, qint64 &changed) const
    {
        struct stat info = {};
        FileCalls::note(FileCalls::Kind::Look);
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

/// The engine's own file behind a file of this layer, on the heap: a call given up on a share
/// that does not answer goes on using it after the engine has closed the layer's file, so it is
/// closed when its last user lets go. Its calls run one at a time, but for reads fetched ahead
/// (ReadAhead), which run at once with each other.
struct RealFile
{
    explicit RealFile(int size) : memory(new char[size]()) {}
    ~RealFile()
    {
        close();
        sqlite3_free_filename(ownedName);
    }
    RealFile(const RealFile &) = delete;
    RealFile &operator=(const RealFile &) = delete;

    sqlite3_file *file() { return reinterpret_cast<sqlite3_file *>(memory.get()); }
    /// Closes the engine's file, when it is open.
    void close()
    {
        const std::lock_guard lock(calls);
        if (opened)
            file()->pMethods->xClose(file());
        opened = false;
    }

    /// Gives the file a copy of the engine's name `name` of a file it opens with `flags`, for a
    /// call that may be given up: the engine keeps using the name while the file is open, and
    /// frees its own as soon as opening fails. Returns the copy's name of the file; nothing for
    /// a file whose name cannot be copied (a temporary file).
    sqlite3_filename copyName(sqlite3_filename name, int flags)
    {
        if (name == nullptr)
            return nullptr;
        if (flags & SQLITE_OPEN_SUPER_JOURNAL) {
            // A plain name, as the engine's super journal has.
            plainName = QByteArray(name);
            return plainName.constData();
        }
        if (!(flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL)))
            return nullptr;
        const sqlite3_filename database = sqlite3_filename_database(name);
        std::vector<const char *> parameters;
        for (int at = 0; const char *key = sqlite3_uri_key(database, at); ++at) {
            const char *value = sqlite3_uri_parameter(database, key);
            parameters.push_back(key);
            parameters.push_back(value ? value : "");
        }
        ownedName = sqlite3_create_filename(database, sqlite3_filename_journal(database),
                                            sqlite3_filename_wal(database),
                                            int(parameters.size() / 2), parameters.data());
        if (ownedName == nullptr)
            return nullptr;
        return (flags & SQLITE_OPEN_MAIN_DB) ? ownedName : sqlite3_filename_journal(ownedName);
    }

    std::unique_ptr<char[]> memory;
    std::shared_mutex calls;
    bool opened = false;
    sqlite3_filename ownedName = nullptr;
    QByteArray plainName;
};

/// What a call on the engine's file gave: the engine's result and the system's reason for a
/// failure (the one the engine's file kept, else the last error of the call's thread).
struct Outcome
{
    int rc = SQLITE_OK;
    int error = 0;
};

/// What a call on the engine's file does, for FileCalls: its kind, and the bytes it reads.
struct CallKind
{
    FileCalls::Kind kind;
    qint64 bytes = 0;
};

/// Runs `call`, of the kind `kind`, on `real`, one call at a time, and tells its outcome.
Outcome callReal(RealFile &real, CallKind kind, const std::function<int(sqlite3_file *)> &call)
{
    const std::lock_guard lock(real.calls);
    FileCalls::note(kind.kind, kind.bytes);
    const int rc = call(real.file());
    int error = errno;
    if ((rc & 0xff) == SQLITE_IOERR) {
        int kept = 0;
        if (real.file()->pMethods->xFileControl(real.file(), SQLITE_FCNTL_LAST_ERRNO, &kept) ==
                SQLITE_OK &&
            kept != 0)
            error = kept;
    }
    return {rc, error};
}

/// True when `path` lies on a file system that may stop answering (a network share or a FUSE
/// file system), found in the mount table without asking the file system itself.
bool mayStopAnswering(const char *path)
{
    return path != nullptr && !FileShare::holding(QFile::decodeName(path)).isLocal();
}

/// A file the engine opened through this layer: the engine's own file behind it, and what is
/// kept of a database this process holds alone (HeldPages).
struct LayerState
{
    std::shared_ptr<RealFile> real;
    /// The file as the engine names it.
    QString path;
    /// On a share: the calls on it are made away from the window's thread (ShareWait).
    bool away = false;
    Held *held = nullptr;
    /// A database file (not a journal): its change counter is watched.
    bool database = false;
    /// The change counter of the header last read or written, once one was (`counterKnown`).
    quint32 counter = 0;
    bool counterKnown = false;
    /// The counter went back: another copy of the database was written over this file.
    bool putBack = false;
    /// The engine holds a lock on the file: what it reads was committed.
    bool locked = false;
    /// Why the file was lost (an errno value that isUnreachableCause()); 0 while it is not.
    int lostCause = 0;
    /// Of a database on a share: what is fetched ahead of the engine.
    std::unique_ptr<ReadAhead> ahead;
    /// The bytes written since the file was last synced: what a write or sync needs room for.
    qint64 unsynced = 0;
    /// The device of the mount that held the file as it was opened (FileShare::device).
    dev_t mountDevice = 0;
};

struct LayerFile
{
    sqlite3_file base;
    LayerState *state;
};

LayerState *layerOf(sqlite3_file *file)
{
    return reinterpret_cast<LayerFile *>(file)->state;
}

/// The pages kept of `layer`'s file, while they can be trusted.
HeldPages *pagesOf(const LayerState *layer)
{
    return layer->held && !layer->held->pages->spoilt() ? layer->held->pages.get() : nullptr;
}

/// The room found short by writes of the engine (roomShortIn()), by the folder of the file.
struct Rooms
{
    std::mutex mutex;
    QHash<QString, Room> folders;
};

Rooms &rooms()
{
    // Never destroyed: a share's call given up may end as the process ends.
    static auto *const found = new Rooms;
    return *found;
}

/// `outcome`, of a write of `needed` bytes in all into the engine's file at `path`: a failure for
/// want of room there (roomShort(): sshfs tells its server's full disk as an input/output error)
/// is the engine's full disk, with the room noted for the error that tells it. Asks the file
/// system only after a write failed.
Outcome withRoom(Outcome outcome, const QString &path, qint64 needed)
{
    const int code = outcome.rc & 0xff;
    if (needed <= 0 || (code != SQLITE_IOERR && code != SQLITE_FULL))
        return outcome;
    const std::optional<Room> room = roomShort(outcome.error, path, needed);
    if (!room)
        return outcome;
    Rooms &all = rooms();
    const std::lock_guard lock(all.mutex);
    all.folders.insert(QFileInfo(path).absolutePath(), *room);
    return {SQLITE_FULL, ENOSPC};
}

/// Runs `call` on the engine's file of `layer` and notes its result: on a share away from the
/// window's thread, and a failure for a share or disk that dropped or stopped answering, or a
/// call the person stopped waiting for (`givenUp`, its result), loses the file. A write of
/// `needed` bytes in all (0 for any other call) that failed for want of room is a full disk
/// (withRoom()). Returns the result with the system's reason as this thread's last error, which
/// the engine reports. `kind` tells what the call does (FileCalls).
int onReal(LayerState *layer, int givenUp, CallKind kind,
           const std::function<int(sqlite3_file *)> &call, qint64 needed = 0)
{
    Outcome outcome;
    if (!layer->away) {
        outcome = withRoom(callReal(*layer->real, kind, call), layer->path, needed);
    } else {
        const std::optional<Outcome> got = ShareWait::run<Outcome>(
            layer->path, [real = layer->real, kind, call, path = layer->path, needed] {
                return withRoom(callReal(*real, kind, call), path, needed);
            });
        outcome = got ? *got : Outcome{givenUp, ECANCELED};
    }
    if ((outcome.rc & 0xff) == SQLITE_IOERR && outcome.rc != SQLITE_IOERR_SHORT_READ &&
        isUnreachableCause(outcome.error))
        layer->lostCause = outcome.error;
    errno = outcome.error;
    return outcome.rc;
}

/// Runs `call`, which asks the file system about the file at `path` itself, on a share away from
/// the window's thread; nothing when the person stopped waiting for it.
template <class Result>
std::optional<Result> onShare(const LayerState *layer, std::function<Result()> call)
{
    if (!layer->away)
        return call();
    return ShareWait::run<Result>(layer->path, std::move(call));
}

/// The failure `rc` of a file that was lost, with its cause as the system's last error, which
/// the engine reports. A lost file is neither read, written nor locked again: a share whose
/// server stopped answering can keep each try waiting for a minute, and what was read before
/// the loss may no longer be what the file holds. The session is told it cannot be reached;
/// opening the database again, once the share is back, opens the file afresh.
int lostFailure(const LayerState *layer, int rc)
{
    errno = layer->lostCause;
    return rc;
}

int closeLayer(sqlite3_file *file)
{
    LayerState *layer = layerOf(file);
    int rc = SQLITE_OK;
    if (layer->lostCause && layer->away) {
        // A share that does not answer is not waited for to close: the file closes on a thread
        // of its own once the share answers or its call ends.
        ShareWait::leave([real = std::move(layer->real)]() mutable { real.reset(); });
    } else {
        rc = onReal(layer, SQLITE_IOERR_CLOSE, {FileCalls::Kind::Look},
                    [real = layer->real](sqlite3_file *engineFile) {
                        real->opened = false;
                        return engineFile->pMethods->xClose(engineFile);
                    });
    }
    delete layer->held;
    delete layer;
    reinterpret_cast<LayerFile *>(file)->state = nullptr;
    return rc;
}

/// Notes the change counter read from a database. Every commit raises it, ours and other
/// sessions', and a read under the engine's lock sees only what was committed: a counter lower
/// than the last one seen is an older copy of the database written over the file in its place
/// (a backup copied back while the session had it open). The session then reads and writes
/// nothing more of it, as of a file replaced by another (Statement::requireFileInPlace).
int noteCounterRead(LayerState *layer, const void *data, int size, sqlite3_int64 offset)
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

/// Reads `size` bytes at `offset` of the engine's file into `into`. On a share the bytes come
/// through a buffer of the call's own, as a call given up may end after `into` is gone.
int readFile(LayerState *layer, void *into, int size, sqlite3_int64 offset)
{
    if (!layer->away)
        return onReal(layer, SQLITE_IOERR_READ, {FileCalls::Kind::Read, size},
                      [into, size, offset](sqlite3_file *file) {
                          return file->pMethods->xRead(file, into, size, offset);
                      });
    const auto buffer = std::make_shared<QByteArray>(size, '\0');
    const int rc = onReal(layer, SQLITE_IOERR_READ, {FileCalls::Kind::Read, size},
                          [buffer, size, offset](sqlite3_file *file) {
                              return file->pMethods->xRead(file, buffer->data(), size, offset);
                          });
    // A short read fills the rest with zeros, which the engine relies on.
    if (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ)
        std::memcpy(into, buffer->constData(), size_t(size));
    return rc;
}

/// Reads the runs `runs` of pages of `pageSize` bytes from `real`, several at once: the bytes
/// of each, empty for one that could not be read whole.
std::vector<QByteArray> fetchRuns(const std::shared_ptr<RealFile> &real,
                                  const std::vector<ReadAhead::Run> &runs, qint64 pageSize)
{
    std::vector<QByteArray> got(runs.size());
    // Each piece that comes in shows that the share answers.
    const std::function<void(qint64)> moved = ShareWait::movedFromOtherThreads();
    const auto fetchEvery = [&](std::size_t from) {
        for (std::size_t at = from; at < runs.size(); at += ReadAhead::piecesAtOnce) {
            QByteArray bytes(runs[at].pages * pageSize, Qt::Uninitialized);
            FileCalls::note(FileCalls::Kind::Read, bytes.size());
            const std::shared_lock lock(real->calls);
            if (!real->opened)
                return;
            sqlite3_file *file = real->file();
            if (file->pMethods->xRead(file, bytes.data(), int(bytes.size()),
                                      (runs[at].first - 1) * pageSize) == SQLITE_OK) {
                moved(bytes.size());
                got[at] = std::move(bytes);
            }
        }
    };
    std::vector<std::future<void>> others;
    for (std::size_t from = 1; from < std::min<std::size_t>(runs.size(), ReadAhead::piecesAtOnce);
         ++from)
        others.push_back(std::async(std::launch::async, fetchEvery, from));
    fetchEvery(0);
    for (std::future<void> &other : others)
        other.get();
    return got;
}

/// Tells the read-ahead of `layer` the header the engine read from the file under its lock, when
/// `size` bytes at `offset` hold it.
void noteHeaderRead(LayerState *layer, const void *data, int size, sqlite3_int64 offset)
{
    if (!layer->locked || offset > 24 || offset + size < 32)
        return;
    const auto *header = static_cast<const uchar *>(data) + (24 - offset);
    layer->ahead->headerRead(qFromBigEndian<quint32>(header), qFromBigEndian<quint32>(header + 4));
}

/// readFile(), with what the read-ahead of a database on a share fetched or fetches with it.
int readReal(LayerState *layer, void *into, int size, sqlite3_int64 offset)
{
    if (!layer->ahead)
        return readFile(layer, into, size, offset);
    ReadAhead &ahead = *layer->ahead;
    char *bytes = static_cast<char *>(into);
    if (ahead.take(bytes, size, offset)) {
        ahead.read(bytes, size, offset);
        return SQLITE_OK;
    }
    if (const std::vector<ReadAhead::Run> runs = ahead.plan(size, offset); !runs.empty()) {
        const std::optional<std::vector<QByteArray>> got = onShare<std::vector<QByteArray>>(
            layer, [real = layer->real, runs, pageSize = ahead.pageSize()] {
                return fetchRuns(real, runs, pageSize);
            });
        if (!got) {
            layer->lostCause = ECANCELED;
            return lostFailure(layer, SQLITE_IOERR_READ);
        }
        for (std::size_t at = 0; at < runs.size(); ++at)
            ahead.fetched(runs[at], (*got)[at]);
        if (ahead.take(bytes, size, offset)) {
            ahead.read(bytes, size, offset);
            return SQLITE_OK;
        }
    }
    const int rc = readFile(layer, into, size, offset);
    if (rc == SQLITE_OK) {
        ahead.read(bytes, size, offset);
        noteHeaderRead(layer, into, size, offset);
    }
    return rc;
}

/// What a lock call on `layer`'s file is (FileCalls): one of a file held alone stays on this
/// computer.
CallKind lockKind(const LayerState *layer)
{
    return {layer->held ? FileCalls::Kind::LocalLock : FileCalls::Kind::Lock};
}

/// Refuses a change to a file held alone, failing with `rc`, unless this process's lock file is
/// there as it made it (WorkstationLock::markLost): looked at on the share now, or with
/// `afterPause` only when the process may have been paused since it last was. Once the lock file
/// is gone, another's or on a share that dropped, another program may write the file: it is lost.
int requireMark(LayerState *layer, int rc, bool afterPause)
{
    const std::optional<int> lost =
        onShare<int>(layer, [path = layer->held->path, hold = layer->held->hold, afterPause] {
            FileCalls::note(FileCalls::Kind::Look);
            return WorkstationLock::markLost(path, hold, afterPause);
        });
    const int cause = lost ? *lost : ECANCELED;
    if (cause == 0)
        return SQLITE_OK;
    if (isUnreachableCause(cause))
        layer->lostCause = cause;
    errno = cause; // what the engine reports as the cause
    return rc;
}

/// How the pages kept of `layer`'s file read a block they do not hold.
HeldPages::BlockReader blockReaderOf(LayerState *layer)
{
    return [layer](char *block, qint64 length, qint64 at) {
        return !layer->lostCause && readReal(layer, block, int(length), at) == SQLITE_OK;
    };
}

int readLayer(sqlite3_file *file, void *into, int size, sqlite3_int64 offset)
{
    LayerState *layer = layerOf(file);
    if (layer->putBack)
        return SQLITE_IOERR_READ;
    if (layer->lostCause)
        return lostFailure(layer, SQLITE_IOERR_READ);
    if (HeldPages *pages = pagesOf(layer)) {
        if (pages->read(static_cast<char *>(into), size, offset, blockReaderOf(layer)))
            return noteCounterRead(layer, into, size, offset);
        if (layer->lostCause)
            return lostFailure(layer, SQLITE_IOERR_READ);
    }
    const int rc = readReal(layer, into, size, offset);
    return rc == SQLITE_OK ? noteCounterRead(layer, into, size, offset) : rc;
}

int writeLayer(sqlite3_file *file, const void *data, int size, sqlite3_int64 offset)
{
    LayerState *layer = layerOf(file);
    if (layer->putBack)
        return SQLITE_IOERR_WRITE;
    if (layer->lostCause)
        return lostFailure(layer, SQLITE_IOERR_WRITE);
    if (layer->held)
        if (const int refused = requireMark(layer, SQLITE_IOERR_WRITE, true); refused != SQLITE_OK)
            return refused;
    // On a share the call writes a copy of its own, as a call given up may end after `data` is
    // gone.
    const auto bytes =
        std::make_shared<const QByteArray>(static_cast<const char *>(data), qsizetype(size));
    const int rc = onReal(
        layer, SQLITE_IOERR_WRITE, {FileCalls::Kind::Write},
        [bytes, offset](sqlite3_file *real) {
            return real->pMethods->xWrite(real, bytes->constData(), int(bytes->size()), offset);
        },
        layer->unsynced + size);
    if (rc == SQLITE_OK)
        layer->unsynced += size;
    // What this session writes is what it reads next, a rollback's lower counter too.
    if (rc == SQLITE_OK && layer->database)
        if (const std::optional<quint32> counter = counterIn(data, size, offset)) {
            layer->counter = *counter;
            layer->counterKnown = true;
        }
    if (layer->ahead) {
        if (rc == SQLITE_OK)
            layer->ahead->written(static_cast<const char *>(data), size, offset);
        else
            layer->ahead->clear();
    }
    if (HeldPages *pages = pagesOf(layer)) {
        layer->held->wrote = true;
        if (rc == SQLITE_OK)
            pages->written(static_cast<const char *>(data), size, offset);
        else
            pages->spoil(); // what the file holds now is not known
    }
    return rc;
}

int truncateLayer(sqlite3_file *file, sqlite3_int64 size)
{
    LayerState *layer = layerOf(file);
    if (layer->lostCause)
        return lostFailure(layer, SQLITE_IOERR_TRUNCATE);
    if (layer->held)
        if (const int refused = requireMark(layer, SQLITE_IOERR_TRUNCATE, true);
            refused != SQLITE_OK)
            return refused;
    const int rc =
        onReal(layer, SQLITE_IOERR_TRUNCATE, {FileCalls::Kind::Write},
               [size](sqlite3_file *real) { return real->pMethods->xTruncate(real, size); });
    if (layer->ahead) {
        if (rc == SQLITE_OK)
            layer->ahead->truncated(size);
        else
            layer->ahead->clear();
    }
    if (HeldPages *pages = pagesOf(layer)) {
        layer->held->wrote = true;
        if (rc == SQLITE_OK)
            pages->truncated(size);
        else
            pages->spoil();
    }
    return rc;
}

int fileSizeLayer(sqlite3_file *file, sqlite3_int64 *size)
{
    LayerState *layer = layerOf(file);
    if (layer->lostCause)
        return lostFailure(layer, SQLITE_IOERR_FSTAT);
    if (const HeldPages *pages = pagesOf(layer)) {
        *size = pages->size();
        return SQLITE_OK;
    }
    auto got = std::make_shared<sqlite3_int64>(0);
    const int rc =
        onReal(layer, SQLITE_IOERR_FSTAT, {FileCalls::Kind::Look},
               [got](sqlite3_file *real) { return real->pMethods->xFileSize(real, got.get()); });
    *size = *got;
    return rc;
}

int syncLayer(sqlite3_file *file, int flags)
{
    LayerState *layer = layerOf(file);
    if (layer->lostCause)
        return lostFailure(layer, SQLITE_IOERR_FSYNC);
    const int rc = onReal(
        layer, SQLITE_IOERR_FSYNC, {FileCalls::Kind::Write},
        [flags](sqlite3_file *real) { return real->pMethods->xSync(real, flags); },
        layer->unsynced);
    if (rc == SQLITE_OK)
        layer->unsynced = 0;
    return rc;
}

/// The file's size and time of change as the share tells them, into `size` and `changed`;
/// false when it cannot tell, or the person stopped waiting for the share (the file is then
/// lost).
bool attributesOf(LayerState *layer, qint64 &size, qint64 &changed)
{
    struct Attributes
    {
        bool told = false;
        qint64 size = 0;
        qint64 changed = 0;
    };
    const std::optional<Attributes> got =
        onShare<Attributes>(layer, [held = *layer->held]() mutable {
            Attributes attributes;
            attributes.told = held.attributes(attributes.size, attributes.changed);
            return attributes;
        });
    if (!got) {
        layer->lostCause = ECANCELED;
        return false;
    }
    size = got->size;
    changed = got->changed;
    return got->told;
}

/// Tells the pages kept of `layer`'s file its size and time of change after this process changed
/// it.
void stampFile(LayerState *layer)
{
    qint64 size = 0;
    qint64 changed = 0;
    if (attributesOf(layer, size, changed))
        layer->held->pages->stamp(size, changed);
    else
        layer->held->pages->spoil();
}

/// The header of the file the server has at the path of `layer`'s file now (headerOnServer()); a
/// call the person stopped waiting for fails with ECANCELED and loses the file.
ServerHeader serverHeaderOf(LayerState *layer)
{
    const std::optional<ServerHeader> got =
        onShare<ServerHeader>(layer, [path = layer->held->path] { return headerOnServer(path); });
    if (!got) {
        layer->lostCause = ECANCELED;
        return {ECANCELED, std::nullopt};
    }
    return *got;
}

/// A transaction begins on a file held alone: whether what is kept of it still holds, unless the
/// share was asked less than HeldPages::stampTrusted ago. A share that tells another size or time
/// of change than this process saw last may have had a backup copied over the file, or only dated
/// this process's own writes late: the header on the server tells which. An older copy is told as
/// put back; any other change is read from the file.
void checkKept(LayerState *layer)
{
    Held &held = *layer->held;
    if (held.pages->recentlyStamped())
        return;
    qint64 size = 0;
    qint64 changed = 0;
    if (!attributesOf(layer, size, changed)) {
        held.pages->spoil();
        return;
    }
    if (held.pages->stamped(size, changed))
        return;
    const std::optional<quint32> kept = held.pages->counter();
    const ServerHeader server = serverHeaderOf(layer);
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
int checkBeforeWrite(LayerState *layer)
{
    const ServerHeader server = serverHeaderOf(layer);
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
    LayerState *layer = layerOf(file);
    if (layer->lostCause)
        return lostFailure(layer, SQLITE_IOERR_LOCK);
    if (level >= SQLITE_LOCK_RESERVED && layer->held)
        if (const int refused = requireMark(layer, SQLITE_IOERR_LOCK, false); refused != SQLITE_OK)
            return refused;
    if (level == SQLITE_LOCK_RESERVED && layer->held)
        if (const int refused = checkBeforeWrite(layer); refused != SQLITE_OK)
            return refused;
    const int rc = onReal(layer, SQLITE_IOERR_LOCK, lockKind(layer), [level](sqlite3_file *real) {
        return real->pMethods->xLock(real, level);
    });
    if (rc == SQLITE_OK && level == SQLITE_LOCK_SHARED && layer->ahead)
        layer->ahead->lockTaken();
    if (rc == SQLITE_OK)
        layer->locked = true;
    if (rc == SQLITE_OK && level == SQLITE_LOCK_SHARED && pagesOf(layer)) {
        checkKept(layer);
        // The header kept is the file's while the pages kept hold; pages found spoilt spoil
        // what was fetched ahead as well.
        if (HeldPages *pages = pagesOf(layer); pages && layer->ahead) {
            // A handle that finds the header kept by another learns the page size from it.
            if (char header[100]; layer->ahead->pageSize() == 0 &&
                                  pages->read(header, sizeof header, 0, blockReaderOf(layer)))
                layer->ahead->read(header, sizeof header, 0);
            const qint64 pageSize = layer->ahead->pageSize();
            if (const std::optional<quint32> counter = pages->counter(); counter && pageSize > 0)
                layer->ahead->headerRead(*counter, pages->size() / pageSize);
        } else if (layer->ahead) {
            layer->ahead->clear();
        }
    }
    return rc;
}

int unlockLayer(sqlite3_file *file, int level)
{
    LayerState *layer = layerOf(file);
    // A lost file is locked no more: its locks go as it closes.
    if (layer->lostCause) {
        if (level == SQLITE_LOCK_NONE)
            layer->locked = false;
        return SQLITE_OK;
    }
    const int rc = onReal(layer, SQLITE_IOERR_UNLOCK, lockKind(layer), [level](sqlite3_file *real) {
        return real->pMethods->xUnlock(real, level);
    });
    if (rc == SQLITE_OK && level == SQLITE_LOCK_NONE) {
        layer->locked = false;
        if (layer->ahead)
            layer->ahead->lockDropped();
    }
    if (Held *held = layer->held; held && level == SQLITE_LOCK_NONE && held->wrote) {
        held->wrote = false;
        if (pagesOf(layer))
            stampFile(layer);
    }
    return rc;
}

int checkReservedLayer(sqlite3_file *file, int *reserved)
{
    LayerState *layer = layerOf(file);
    if (layer->lostCause)
        return lostFailure(layer, SQLITE_IOERR_CHECKRESERVEDLOCK);
    auto got = std::make_shared<int>(0);
    const int rc =
        onReal(layer, SQLITE_IOERR_CHECKRESERVEDLOCK, lockKind(layer), [got](sqlite3_file *real) {
            return real->pMethods->xCheckReservedLock(real, got.get());
        });
    *reserved = *got;
    return rc;
}

/// The turn of a call that reads or sets only what the engine keeps of `layer`'s file in memory.
/// A call given up on a lost file may hold the turn for as long as its share does not answer:
/// such a call touches none of that, so the engine's later questions go on without the turn.
std::unique_lock<std::shared_mutex> callsOf(const LayerState *layer)
{
    if (layer->lostCause)
        return std::unique_lock(layer->real->calls, std::defer_lock);
    return std::unique_lock(layer->real->calls);
}

/// True for the engine's controls of a file that ask the file system (whether the file's path
/// still leads to it, room made ahead of a write); the others only read or set what the engine
/// keeps in memory.
bool asksFileSystem(int operation)
{
    return operation == SQLITE_FCNTL_HAS_MOVED || operation == SQLITE_FCNTL_SIZE_HINT;
}

int fileControlLayer(sqlite3_file *file, int operation, void *argument)
{
    LayerState *layer = layerOf(file);
    // The cause of a loss is what the engine's file reported when it was lost.
    if (operation == SQLITE_FCNTL_LAST_ERRNO && layer->lostCause) {
        *static_cast<int *>(argument) = layer->lostCause;
        return SQLITE_OK;
    }
    if (!asksFileSystem(operation) || !layer->away) {
        const std::unique_lock lock = callsOf(layer);
        sqlite3_file *real = layer->real->file();
        return real->pMethods->xFileControl(real, operation, argument);
    }
    if (layer->lostCause)
        return lostFailure(layer, SQLITE_IOERR);
    // The engine asks at every transaction whether the file's path still leads to it. Of a file
    // held alone the share was asked that a moment ago (HeldPages::recentlyStamped), and
    // before a change the header on the server is read all the same (checkBeforeWrite).
    if (operation == SQLITE_FCNTL_HAS_MOVED && layer->held) {
        if (const HeldPages *pages = pagesOf(layer); pages && pages->recentlyStamped()) {
            *static_cast<int *>(argument) = 0;
            return SQLITE_OK;
        }
    }
    // Both take and give one integer (a flag, or a size).
    const auto value = std::make_shared<sqlite3_int64>(
        operation == SQLITE_FCNTL_SIZE_HINT ? *static_cast<sqlite3_int64 *>(argument) : 0);
    const int rc = onReal(
        layer, SQLITE_IOERR, {FileCalls::Kind::Look}, [operation, value](sqlite3_file *real) {
            if (operation == SQLITE_FCNTL_SIZE_HINT)
                return real->pMethods->xFileControl(real, operation, value.get());
            int moved = 0;
            const int result = real->pMethods->xFileControl(real, operation, &moved);
            *value = moved;
            return result;
        });
    if (operation == SQLITE_FCNTL_HAS_MOVED)
        *static_cast<int *>(argument) = int(*value);
    return rc;
}

int sectorSizeLayer(sqlite3_file *file)
{
    LayerState *layer = layerOf(file);
    const std::unique_lock lock = callsOf(layer);
    sqlite3_file *real = layer->real->file();
    return real->pMethods->xSectorSize(real);
}

int characteristicsLayer(sqlite3_file *file)
{
    LayerState *layer = layerOf(file);
    const std::unique_lock lock = callsOf(layer);
    sqlite3_file *real = layer->real->file();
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
    auto *held = new Held{std::move(pages), QByteArray(name), false,
                          WorkstationLock::heldAloneAs(QByteArray(name))};
    held->stampFile();
    return held;
}

/// The databases whose change was completed by a journal deletion that may or may not have
/// happened (changeUncertain()).
struct Uncertain
{
    std::mutex mutex;
    QSet<QString> databases;
};

Uncertain &uncertain()
{
    // Never destroyed: a share's call given up may end as the process ends.
    static auto *const databases = new Uncertain;
    return *databases;
}

void noteUncertain(const QString &database, bool isUncertain)
{
    Uncertain &all = uncertain();
    const std::lock_guard lock(all.mutex);
    if (isUncertain)
        all.databases.insert(database);
    else
        all.databases.remove(database);
}

/// What opening a file of the engine gave.
struct Opened
{
    int rc = SQLITE_OK;
    int error = 0;
    int outFlags = 0;
    std::unique_ptr<Held> held;
};

/// Deletes, through the share, the name of the journal `name` that the engine failed to make with
/// `flags` as not found; true when that name was not there either, so that the journal may be
/// made once more. A FUSE share that still knows the name of a journal deleted through another
/// way (another computer rolled it back) takes it for there and refuses to make it, and then
/// also to open it, until the name is deleted through it. Nobody else makes the journal while
/// the engine makes one: it holds the write lock, and the database alone where locks do not
/// travel. False, deleting nothing, for any other file.
bool forgetJournalName(sqlite3_filename name, int flags)
{
    if (!(flags & SQLITE_OPEN_MAIN_JOURNAL) || !(flags & SQLITE_OPEN_CREATE))
        return false;
    FileCalls::note(FileCalls::Kind::Look);
    return ::unlink(name) != 0 && errno == ENOENT;
}

/// Opens the engine's file `real` for the file `name` with `flags`, as openShared() does.
Opened openReal(RealFile &real, sqlite3_filename name, int flags)
{
    const std::lock_guard lock(real.calls);
    Opened opened;
    FileCalls::note(FileCalls::Kind::Look);
    opened.rc = engineLayer->xOpen(engineLayer, name, real.file(), flags, &opened.outFlags);
    opened.error = errno;
    if (opened.rc != SQLITE_OK && opened.error == ENOENT && forgetJournalName(name, flags)) {
        if (real.file()->pMethods)
            real.file()->pMethods->xClose(real.file());
        opened.rc = engineLayer->xOpen(engineLayer, name, real.file(), flags, &opened.outFlags);
        opened.error = errno;
    }
    if (opened.rc != SQLITE_OK) {
        if (real.file()->pMethods)
            real.file()->pMethods->xClose(real.file());
        return opened;
    }
    real.opened = true;
    const QByteArray database = databaseOfJournal(name, flags);
    if (!database.isEmpty()) {
        // A journal that others could not use to undo an interrupted change is not written to.
        if (const int error = shareJournal(name, database); error != 0) {
            real.file()->pMethods->xClose(real.file());
            real.opened = false;
            return {SQLITE_CANTOPEN, error, 0, nullptr};
        }
        HeldFiles::journalChanged(name, true);
    }
    if (flags & SQLITE_OPEN_WAL)
        HeldFiles::journalChanged(name, true);
    if (flags & SQLITE_OPEN_MAIN_DB) {
        opened.held.reset(heldOf(name, real.file()));
        noteUncertain(QFile::decodeName(name), false);
    }
    return opened;
}

int openShared(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *layerFile = reinterpret_cast<LayerFile *>(file);
    layerFile->base.pMethods = nullptr; // until the engine's file is open
    layerFile->state = nullptr;
    auto layer = std::make_unique<LayerState>();
    layer->real = std::make_shared<RealFile>(engineLayer->szOsFile);
    layer->path = name ? QFile::decodeName(name) : QString();
    layer->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const FileShare share = name ? FileShare::holding(layer->path) : FileShare();
    layer->mountDevice = share.device;
    const sqlite3_filename copied =
        name && !share.isLocal() ? layer->real->copyName(name, flags) : nullptr;
    layer->away = copied != nullptr;
    if (layer->away && layer->database)
        layer->ahead = std::make_unique<ReadAhead>();
    std::optional<Opened> opened =
        onShare<Opened>(layer.get(), [real = layer->real, name = layer->away ? copied : name,
                                      flags] { return openReal(*real, name, flags); });
    if (!opened) {
        errno = ECANCELED;
        return SQLITE_CANTOPEN;
    }
    if (opened->rc != SQLITE_OK) {
        errno = opened->error; // what the engine reports as the cause
        return opened->rc;
    }
    if (outFlags)
        *outFlags = opened->outFlags;
    layer->held = opened->held.release();
    layerFile->state = layer.release();
    layerFile->base.pMethods = &layerMethods;
    return SQLITE_OK;
}

/// The engine's removal of a file, mostly a journal it closed a moment before: a share that
/// refuses it for that moment (files::removeClosed) would fail the commit that removes it.
int removeEngineFile(const char *path)
{
    return files::removeClosed(QByteArray(path));
}

/// Runs `call`, the engine's own work on the file `name`, on a share away from the window's
/// thread; a call the person stopped waiting for fails with `givenUp` and ECANCELED.
int onFileSystem(const char *name, int givenUp, std::function<Outcome()> call)
{
    if (!mayStopAnswering(name)) {
        const Outcome outcome = call();
        errno = outcome.error;
        return outcome.rc;
    }
    const std::optional<Outcome> got =
        ShareWait::run<Outcome>(QFile::decodeName(name), std::move(call));
    const Outcome outcome = got ? *got : Outcome{givenUp, ECANCELED};
    errno = outcome.error;
    return outcome.rc;
}

int deleteShared(sqlite3_vfs *, const char *name, int syncFolder)
{
    const QByteArray path(name);
    const int rc = onFileSystem(name, SQLITE_IOERR_DELETE, [path, syncFolder] {
        FileCalls::note(FileCalls::Kind::Look);
        const int result = engineLayer->xDelete(engineLayer, path.constData(), syncFolder);
        return Outcome{result, errno};
    });
    const bool gone = rc == SQLITE_OK || rc == SQLITE_IOERR_DELETE_NOENT;
    // Deleting the journal completes a change: one that may have been done or not leaves the
    // change uncertain.
    if (!gone && path.endsWith("-journal") && isUnreachableCause(errno))
        noteUncertain(QFile::decodeName(path.chopped(8)), true);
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
    const QByteArray path(name);
    auto found = std::make_shared<int>(0);
    const int rc = onFileSystem(name, SQLITE_IOERR_ACCESS, [path, flags, found] {
        FileCalls::note(FileCalls::Kind::Look);
        errno = 0;
        const int got = engineLayer->xAccess(engineLayer, path.constData(), flags, found.get());
        return Outcome{got, errno};
    });
    *result = *found;
    // The engine takes an empty journal for none, though its name is there (one that holds
    // nothing, or one a share still knows after another computer deleted it): only a look that
    // found no name at all tells that none is there.
    if (rc == SQLITE_OK && flags == SQLITE_ACCESS_EXISTS && name)
        HeldFiles::journalChanged(name, *result != 0 || errno != ENOENT);
    return rc;
}

/// The engine's full name of a file follows the symbolic links on its way, which asks the file
/// system of each folder.
int fullPathnameShared(sqlite3_vfs *, const char *name, int size, char *into)
{
    const QByteArray path(name);
    auto full = std::make_shared<QByteArray>(size, '\0');
    const int rc = onFileSystem(name, SQLITE_CANTOPEN, [path, size, full] {
        FileCalls::note(FileCalls::Kind::Look);
        const int got =
            engineLayer->xFullPathname(engineLayer, path.constData(), size, full->data());
        return Outcome{got, errno};
    });
    std::memcpy(into, full->constData(), size_t(size));
    return rc;
}

/// The name of a file's owner or group, `name`, or its number `id` when it has none.
QString nameOrNumber(const QString &name, uint id)
{
    return name.isEmpty() ? QString::number(id) : name;
}

/// The layer's state of the main file of `db`, when it was opened through this layer.
const LayerState *mainLayer(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods != &layerMethods)
        return nullptr;
    return layerOf(file);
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
        sharedLayer.szOsFile = int(sizeof(LayerFile));
        sharedLayer.xOpen = openShared;
        sharedLayer.xFullPathname = fullPathnameShared;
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

std::optional<Room> takeRoomShort(const QString &database)
{
    Rooms &all = rooms();
    const std::lock_guard lock(all.mutex);
    const auto found = all.folders.constFind(QFileInfo(database).absolutePath());
    if (found == all.folders.cend())
        return std::nullopt;
    const Room room = *found;
    all.folders.erase(found);
    return room;
}

bool mountedAgain(sqlite3 *db)
{
    const LayerState *layer = mainLayer(db);
    if (!layer || layer->mountDevice == 0)
        return false;
    const FileShare now = FileShare::holding(layer->path);
    return now.device != 0 && now.device != layer->mountDevice && !now.isLocal();
}

int lostCause(sqlite3 *db)
{
    const LayerState *layer = mainLayer(db);
    return layer ? layer->lostCause : 0;
}

bool changeUncertain(const QString &database)
{
    Uncertain &all = uncertain();
    const std::lock_guard lock(all.mutex);
    return all.databases.contains(database);
}

bool filePutBack(sqlite3 *db)
{
    const LayerState *layer = mainLayer(db);
    return layer && layer->putBack;
}

void expectRows(sqlite3 *db, std::vector<qint64> rowids)
{
    if (const LayerState *layer = mainLayer(db); layer && layer->ahead)
        layer->ahead->expectRows(std::move(rowids));
}

} // namespace SharedJournal
