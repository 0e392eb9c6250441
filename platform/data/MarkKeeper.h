#pragma once

#include "platform/data/DataError.h"

#include <QString>
#include <chrono>

/// What keeps the lock file of a database this process holds alone true while it has the
/// database (used inside WorkstationLock).
///
/// A lock file says that its program has the database. A program that cannot answer for a while
/// (its computer slept, the process was stopped) may find it deleted by a person who took it for
/// one left behind, and another program let in meanwhile; one whose share dropped leaves it on the
/// server. So the holder shows that it runs by refreshing its lock file's time of change now and
/// then, on a thread of its own; it looks for the lock file as it made it before every change it
/// writes, and writes nothing more once it found it gone or another's (Standing::Taken); and it
/// lets go of one whose share dropped (Standing::Dropped) without waiting for the database to be
/// closed, so that it goes once the share is back (removeMarksLeft()).
namespace LockMarks {

/// How often the holder refreshes its lock file's time of change and looks at its share.
constexpr std::chrono::seconds aliveEvery(10);

/// Nanoseconds since the computer started, the time it slept included: when a lock file was
/// last found in place (HeldHere::confirmed).
qint64 sinceBoot();

/// Starts, once in a process, the thread that runs keepMarks() every aliveEvery.
void startKeeper();

/// Looks at every lock file this process holds alone: one there as made gets a new time of
/// change, one gone or another's is Taken, one whose share dropped is let go (Dropped).
void keepMarks();

/// Before this process writes the database whose lock file is `lock`: 0 while the lock file is
/// there as this process made it, looked at on the share now or, with `afterPause`, only when the
/// process may have been paused since it last found it so. Otherwise the cause: ESTALE once it
/// was found gone or another's, ENOTCONN once its share dropped, or the errno of a failure to
/// look. 0 for a lock file this process does not hold.
int markLost(const QString &lock, bool afterPause);

/// True when this process found its lock file `lock` gone or another's (Standing::Taken).
bool markTaken(const QString &lock);

/// The refusal of a change (`changing`) or of any use of the database at `path` from `source`
/// after this process found its lock file `lock` gone or another's: EngineError::Unreachable, as
/// for a file that cannot be reached, so that the session is closed with its windows.
DataError markTakenError(const QString &path, const QString &lock, const QString &source,
                         bool changing);

} // namespace LockMarks
