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

/// How often the holder raises the count of its mark (Holder::alive), which also gives it a new
/// time of change, and looks at its share.
constexpr std::chrono::seconds aliveEvery(3);

/// How long a program kept out watches the count of the mark of another computer's program, and
/// how often it reads it meanwhile: long enough for a program that runs to raise it twice.
constexpr std::chrono::milliseconds watchSpan(2 * aliveEvery + std::chrono::seconds(1));
constexpr std::chrono::milliseconds watchPause(250);

/// What a program kept out saw of the program that holds a mark.
enum class Liveness {
    /// Its count moved: the program runs.
    Running,
    /// Its count stood still for watchSpan: the program is stopped, its computer sleeps, or it
    /// was ended without deleting the mark.
    Silent,
    /// The mark holds no count (an earlier version made it), or went or changed hands meanwhile.
    Unknown,
};

/// Watches the count of the mark `mark` of a program of another computer, for up to watchSpan,
/// blocking this thread (never the window's): whether that program runs is told by its count
/// alone, never by comparing the two computers' clocks. A mark watched a moment before is not
/// watched again from the start.
Liveness watchAlive(const QString &mark);

/// Nanoseconds since the computer started, the time it slept included: when a lock file was
/// last found in place (HeldHere::confirmed).
qint64 sinceBoot();

/// Starts, once in a process, the thread that runs keepMarks() every aliveEvery.
void startKeeper();

/// Looks at every lock file this process holds alone: one there as made gets its count raised,
/// one gone or another's is Taken, one whose share dropped is let go (Dropped). The count of a
/// mark this process made beside others is raised too.
void keepMarks();

/// Before this process writes the database whose lock file is `lock`, opened under the hold
/// numbered `hold` (HeldHere::serial): 0 while that hold stands and its lock file is there as this
/// process made it, looked at on the share now or, with `afterPause`, only when the process may
/// have been paused since it last found it so. Otherwise the cause: ESTALE once it was found gone
/// or another's, ENOTCONN once its share dropped, or the errno of a failure to look. ESTALE too
/// once the database was taken anew under another lock file since.
int markLost(const QString &lock, quint64 hold, bool afterPause);

/// True when this process found its lock file `lock` gone or another's (Standing::Taken).
bool markTaken(const QString &lock);

/// The refusal of a change (`changing`) or of any use of the database at `path` from `source`
/// after this process found its lock file `lock` gone or another's: EngineError::Unreachable, as
/// for a file that cannot be reached, so that the session is closed with its windows.
DataError markTakenError(const QString &path, const QString &lock, const QString &source,
                         bool changing);

} // namespace LockMarks
