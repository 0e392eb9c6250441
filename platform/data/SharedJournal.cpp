#include "platform/data/SharedJournal.h"

#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "platform/files/SharedAccess.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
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

int openShared(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    const int rc = engineLayer->xOpen(engineLayer, name, file, flags, outFlags);
    const QByteArray database = databaseOfJournal(name, flags);
    if (rc != SQLITE_OK || database.isEmpty())
        return rc;
    // A journal that others could not use to undo an interrupted change is not written to.
    if (const int error = shareJournal(name, database); error != 0) {
        file->pMethods->xClose(file);
        file->pMethods = nullptr;
        errno = error; // what the engine reports as the cause
        return SQLITE_CANTOPEN;
    }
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
        // The engine's own functions serve every other call: they find what they need in the
        // copied application data.
        sharedLayer = *engineLayer;
        sharedLayer.pNext = nullptr;
        sharedLayer.zName = "tessivo-shared";
        sharedLayer.xOpen = openShared;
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

} // namespace SharedJournal
