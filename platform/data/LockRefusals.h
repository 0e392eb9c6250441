#pragma once

#include "platform/data/DataError.h"
#include "platform/data/MarkKeeper.h"

#include <QList>
#include <QString>
#include <utility>

struct FileShare;

/// Every sentence that tells a person why WorkstationLock refuses a database, or lets it only
/// be read (used inside WorkstationLock). The refusals throw DataError of
/// EngineError::FileInUse.
namespace LockMarks {

struct Holder;

/// Refuses the database at `databasePath`, which the program `holder` has open alone through
/// a share whose locks do not travel (its lock file `lock`), to this program `me`, which came
/// through `share`. Of a holder of another computer it tells whether that program runs, as its
/// lock file's count showed while this program watched it (`liveness`, watchAlive()), and the
/// way to clear the file only where it did not show that it runs; its times are its own clock's.
[[noreturn]] void refuseInUse(const QString &databasePath, const QString &lock,
                              const Holder &holder, const Holder &me, const FileShare &share,
                              Liveness liveness);

/// Refuses the database at `databasePath` while the mark `mark` of the program `holder` of this
/// computer, which let go of the database when its share dropped, is still there.
[[noreturn]] void refuseLetGo(const QString &databasePath, const QString &mark,
                              const Holder &holder);

/// Refuses the database at `databasePath`, which the programs `holders` (with their marks) share
/// by its locks, to this program `me`, which came through `share`, whose locks do not travel;
/// `liveness` tells whether the first of them runs, as in refuseInUse().
[[noreturn]] void refuseShared(const QString &databasePath,
                               const QList<std::pair<QString, Holder>> &holders, const Holder &me,
                               const FileShare &share, Liveness liveness);

/// Refuses the database at `databasePath` whose lock file or mark `lock` does not tell who has
/// it open.
[[noreturn]] void refuseUnknown(const QString &databasePath, const QString &lock,
                                const FileShare &share);

/// Refuses the database at `databasePath` whose lock file `lock` its server no longer has (the
/// program that had the database open closed it a moment ago) while `share` still shows it and
/// so refuses to make it anew.
[[noreturn]] void refuseStillShown(const QString &databasePath, const QString &lock,
                                   const FileShare &share);

/// Refuses the database at `databasePath` while another program of this computer clears a lock
/// file that one of its programs left.
[[noreturn]] void refuseTurnTaken(const QString &databasePath);

/// Why a program may only read the database at `databasePath` on `share`, which cannot carry
/// the lock file.
QString readOnlyOnShare(const QString &databasePath, const FileShare &share);

/// Why a program may only read the database at `databasePath` whose mark `mark` the share
/// refused (`error`) although the account may write the folder.
QString readOnlyWithoutMark(const QString &databasePath, const QString &mark,
                            const FileShare &share, int error);

/// The other program `holder` that has the database open, as a refusal of this program `me`
/// names it: "Dana Whitfield (dana) has had it open on the computer \"ws-b\" since <date>".
QString openSince(const Holder &holder, const Holder &me);

/// The error for the database at `databasePath` that the engine read as damaged (`detail`) on
/// `share`, which keeps copies of files and may show it behind the server's file.
DataError shownStaleOn(const QString &databasePath, const QString &detail, const FileShare &share);

} // namespace LockMarks
