#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/stat.h>

/// The marks on a share: the lock file `<database>.inuse` and the marks `<database>.shared.<token>`
/// beside it, made, read, listed and deleted (used inside WorkstationLock).
namespace LockMarks {

/// What a lock file holds, and whether there is one.
struct LockFile
{
    bool exists = false;
    QByteArray text;
    /// Why one that is there could not be read, or why it is not known whether one is there (an
    /// errno); 0 when it was read, or is gone: a share that dropped may still tell a file it
    /// knew of, and one whose server has deleted a file may still show its name for a moment.
    int error = 0;
};

/// What the mark at `path` holds, and whether there is one.
LockFile readLockFile(const QString &path);

/// What came of making a lock file.
enum class Made {
    Made,
    /// A lock file is there already.
    Exists,
    /// The account may not make it here (or the share says so of one that is there).
    Refused
};

/// Makes the lock file `lock` holding `text` and a count of 0 (Holder::aliveLine), with the access
/// of the database described by `database` (none when unknown). A lock file that is there is left
/// as it is. `error` receives the cause of a refusal.
Made makeLockFile(const QString &lock, const QByteArray &text, const struct stat *database,
                  int &error);

/// Deletes the lock file at `lock` that a gone program of this computer left, unless it is
/// no longer the one read (`text`). False when this account may not delete it. Throws
/// EngineError::FileInUse while another program of this computer clears one.
bool clearLeft(const QString &lock, const QByteArray &text, const QString &databasePath);

/// The database whose lock file is `lock`, as the engine names it.
QString databaseOf(const QString &lock);

/// The start of the names of the marks that programs sharing the database at its lock file
/// `lock` by its locks leave beside it, each followed by the program's token.
QString sharedMarkStem(const QString &lock);

/// The names of the files in the folder of the lock file `lock`, as one listing finds them.
QStringList namesBeside(const QString &lock);

/// The marks among `names`, the files of the folder of the lock file `lock`, of the programs that
/// share the database by its locks.
QStringList sharedMarks(const QString &lock, const QStringList &names);

/// The marks beside the lock file `lock` of the programs that share the database by its locks,
/// as the folder is listed now.
QStringList sharedMarks(const QString &lock);

/// Deletes the mark `mark` this process made, unless it no longer begins with `text` (what names
/// its holder, Holder::text()); false when it is still there.
bool deleteOwnMark(const QString &mark, const QByteArray &text);

/// Deletes the mark `mark` unless it no longer holds `text`, by the system's calls alone: at
/// the process's end the libraries' own objects may be gone already.
void deleteAtExit(const QByteArray &mark, const QByteArray &text);

} // namespace LockMarks
