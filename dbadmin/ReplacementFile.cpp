#include "dbadmin/ReplacementFile.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"
#include "platform/data/WorkstationLock.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/ShareWait.h"
#include "platform/files/SharedAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString source = QStringLiteral("ReplacementFile");

/// The copy of the target that commit() makes before it replaces the target.
QString copyPath(const QString &replacementPath)
{
    return replacementPath + QStringLiteral(".backup");
}

/// Writes a file (or a folder's entries) to disk, so that a rename that follows is not
/// seen before the data it names; with `access`, gives the file that access first, that of the
/// file `like` (files::keepAccess()).
void syncToDisk(const QString &path, const struct stat *access = nullptr, const QString &like = {})
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw fileSystemError(errno, source, QStringLiteral("Cannot write to disk"), path);
    try {
        if (access)
            files::keepAccess(fd, *access, like, path);
    } catch (const FileError &e) {
        ::close(fd);
        throw fileSystemError(e.osError(), source, QStringLiteral("Cannot set the access of"),
                              path);
    }
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!synced)
        throw fileSystemError(error, source, QStringLiteral("Cannot write to disk"), path);
}

void removeFile(const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw fileSystemError(errno, source, QStringLiteral("Cannot delete"), path);
}

/// The next backup name of `target`; refuses when none is free.
QString freeBackupName(const ReplacementFile::BackupName &backupName, const QString &target)
{
    const QString backup = backupName();
    if (backup.isEmpty())
        throw DataError(EngineError::PathFileAccess, QStringLiteral("GetBackupFileName"),
                        QStringLiteral("No backup of \"%1\" can be kept: every backup name from "
                                       "000 to 999 is taken by the backups that earlier "
                                       "repairs, conversions and updates kept in \"%2\". "
                                       "Move the backups you still want to another folder, "
                                       "delete the others, then try again.")
                            .arg(target, QFileInfo(target).absolutePath()));
    return backup;
}

/// Renames `from` to `to` unless a file of that name exists; false when one does.
bool renameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, destination.constData(),
                    RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // File systems that cannot refuse in the same step (some network shares) are asked first.
    if ((errno == EINVAL || errno == ENOSYS) && !QFileInfo::exists(to) &&
        ::rename(source.constData(), destination.constData()) == 0)
        return true;
    throw fileSystemError(errno, QStringLiteral("ReplacementFile"),
                          QStringLiteral("Cannot keep the backup"), to);
}

/// Gives the copy of `target` at `copy` the next backup name, and returns that name.
QString nameBackup(const QString &copy, const QString &target,
                   const ReplacementFile::BackupName &backupName)
{
    for (;;) {
        const QString backup = freeBackupName(backupName, target);
        if (renameWithoutReplacing(copy, backup))
            return backup;
        // Another process took the name in between: the next one is tried.
    }
}

} // namespace

const QString ReplacementFile::checkSource = QStringLiteral("integrity_check");

ReplacementFile::ReplacementFile(const QString &target, const QString &suffix,
                                 BackupName backupName)
    // The files found beside the target are named by absolute paths; so are the ones this
    // object makes, so that commit() tells its copy of the target among them.
    : m_target(QFileInfo(target).absoluteFilePath()), m_path(m_target + suffix),
      m_backupName(std::move(backupName))
{
    // Calls on the target's folder, which may be a share: the window that waits for the work
    // tells one that does not answer.
    if (!ShareWait::runHere(m_target, [&] { make(suffix); }))
        throw fileSystemError(ECANCELED, source, QStringLiteral("Cannot create"), m_path);
}

void ReplacementFile::make(const QString &suffix)
{
    clearLeftovers(m_target, suffix, m_backupName);
    struct stat access = {};
    if (::stat(QFile::encodeName(m_target).constData(), &access) != 0)
        throw fileSystemError(errno, source, QStringLiteral("Cannot read"), m_target);
    // Made private, then given the target's group and read and write bits: what it receives of
    // a private file is for nobody else to read, and one that a step cut off leaves beside a
    // shared database (its journal follows it) may be cleared by whoever may use that database.
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw fileSystemError(errno, source, QStringLiteral("Cannot create"), m_path);
    const int error = SharedAccess::shareAsFile(fd, access);
    ::close(fd);
    if (error != 0) {
        removeFile(m_path);
        throw fileSystemError(error, source, QStringLiteral("Cannot set the access of"), m_path);
    }
}

ReplacementFile::~ReplacementFile()
{
    if (m_committed)
        return;
    try {
        // Where the share dropped under the step, what it left goes once the share is back.
        WorkstationLock::clearOnceReachable(
            m_target, [target = m_target, suffix = m_path.mid(m_target.size())] {
                clearLeftovers(target, suffix, {});
            });
    } catch (const DataError &e) {
        // The next operation on the file removes what is left; the error that abandoned this
        // file is the one the caller needs to see.
        qWarning().noquote() << "A replacement file was left behind:" << e.description();
    }
}

namespace {

/// The files beside `path` whose names begin with its name, also behind a dot: the hidden
/// temporary file of the copy that becomes the backup, which a run killed while it wrote the
/// copy leaves.
QStringList filesStartingWith(const QString &path)
{
    const QFileInfo file(path);
    const QDir folder = file.absoluteDir();
    const QString hidden = QLatin1Char('.') + file.fileName();
    QStringList found;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.startsWith(file.fileName()) || name.startsWith(hidden))
            found << folder.filePath(name);
    }
    return found;
}

} // namespace

bool ReplacementFile::clearLeftovers(const QString &target, const QString &suffix,
                                     const BackupName &backupName)
{
    const QString path = target + suffix;
    const QString copy = copyPath(path);
    // The copy is made after the new file is complete, and the new file leaves its name only
    // by taking the target's: a copy without a new file beside it is the replaced target.
    const bool replaced = backupName && QFileInfo::exists(copy) && !QFileInfo::exists(path);
    if (replaced)
        nameBackup(copy, target, backupName);
    // The copy goes first, so that no state cut short in between reads as a replaced target.
    removeFile(copy);
    for (const QString &leftover : filesStartingWith(path))
        removeFile(leftover);
    return replaced;
}

bool ReplacementFile::hasLeftovers(const QString &target, const QString &suffix)
{
    return !filesStartingWith(target + suffix).isEmpty();
}

std::optional<QDateTime> ReplacementFile::leftSince(const QString &target, const QString &suffix)
{
    std::optional<QDateTime> newest;
    for (const QString &leftover : filesStartingWith(target + suffix)) {
        const QDateTime written = QFileInfo(leftover).lastModified();
        if (written.isValid() && (!newest || written > *newest))
            newest = written;
    }
    return newest;
}

void ReplacementFile::checkIntegrity(Connection &connection, const QString &schema)
{
    const QString result =
        connection.scalar(QStringLiteral("PRAGMA %1.integrity_check").arg(schema)).toString();
    if (result != QLatin1String("ok")) {
        throw DataError(EngineError::EngineFailure, checkSource,
                        QStringLiteral("The new file did not pass the engine's check."))
            .withDetails(result);
    }
}

void ReplacementFile::putInPlace(const std::function<bool()> &goOn)
{
    struct stat target = {};
    if (::stat(QFile::encodeName(m_target).constData(), &target) != 0)
        throw fileSystemError(errno, source, QStringLiteral("Cannot read"), m_target);
    syncToDisk(m_path, &target, m_target);
    const QString copy = copyPath(m_path);
    const auto requireGoingOn = [&] {
        if (goOn && !goOn())
            throw fileSystemError(ECANCELED, source, QStringLiteral("Cannot replace"), m_target);
    };
    if (m_backupName) {
        requireGoingOn();
        freeBackupName(m_backupName, m_target); // refuses before anything changes
        try {
            files::FileReplacement kept(m_target, copy,
                                        files::FileReplacement::Permissions::Source);
            kept.putInPlace();
            kept.finish();
        } catch (const FileError &e) {
            throw fileSystemError(e.osError(), source, QStringLiteral("Cannot keep a backup of"),
                                  m_target, e.description());
        }
    }
    // Work the person stopped waiting for, on a share that did not answer, replaces nothing.
    if (ShareWait::givenUp())
        throw fileSystemError(ECANCELED, source, QStringLiteral("Cannot replace"), m_target);
    requireGoingOn();
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) !=
        0)
        throw replaceRefused(errno);
}

QString ReplacementFile::commit(std::shared_ptr<Connection> &connection, const QString &schema,
                                const std::function<bool()> &goOn)
{
    checkIntegrity(*connection, schema);
    connection->execute(QStringLiteral("DETACH DATABASE %1").arg(schema));
    // Nothing of the program may hold the target open when the new file is renamed over it
    // (an SMB share refuses that); its lock keeps everyone else out until the end.
    const DatabaseLock alone = Connection::closeKeepingLock(std::move(connection));
    // The steps on the files are calls that may wait for a share: the window that waits for
    // this work can tell one that does not answer.
    if (!ShareWait::runHere(m_target, [this, &goOn] { putInPlace(goOn); }))
        throw fileSystemError(ECANCELED, source, QStringLiteral("Cannot replace"), m_target);
    m_committed = true;
    QString backup;
    ShareWait::runHere(m_target, [&] {
        const QString copy = copyPath(m_path);
        syncToDisk(QFileInfo(m_target).absolutePath());
        // The rest goes before the copy gets its backup name: until then the copy tells the
        // next run that this one replaced the file.
        for (const QString &leftover : filesStartingWith(m_path)) {
            if (leftover != copy)
                removeFile(leftover);
        }
        if (m_backupName)
            backup = nameBackup(copy, m_target, m_backupName);
    });
    return backup;
}

DataError ReplacementFile::replaceRefused(int osError) const
{
    // A full disk, a read-only file system, a folder this account may not write and a share
    // that dropped say what to do already. A share that refuses the rename for the file's
    // sake (held open, or a permission the account has) is told what it means.
    const bool mayWrite =
        ::access(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(), W_OK) == 0;
    const bool refusedForTheFile =
        mayWrite && osError != ENOSPC && osError != EDQUOT && osError != EROFS;
    if (!refusedForTheFile || isUnreachableCause(osError))
        return fileSystemError(osError, source, QStringLiteral("Cannot replace"), m_target);
    return DataError(
        EngineError::PathFileAccess, source,
        QStringLiteral("Cannot put the new file in the place of \"%1\": the folder or the share "
                       "that holds it refused (%2). The database was left unchanged, and the "
                       "new file was removed. A share refuses this while a program of this or "
                       "another computer has the file open: close the database in every "
                       "program that may have it open, and try again. Where the share still "
                       "refuses, copy the database to a disk of this computer, do it there and "
                       "copy the file back while nobody has it open.")
            .arg(m_target, QString::fromLocal8Bit(std::strerror(osError))));
}
