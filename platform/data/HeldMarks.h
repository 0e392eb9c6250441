#pragma once

#include "platform/data/MarksLeft.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <mutex>
#include <sys/types.h>

/// What this process holds of the databases it has open, for all its threads (used inside
/// WorkstationLock).
namespace LockMarks {

/// How the lock file this process made stands, as it last looked (MarkKeeper).
enum class Standing {
    /// There as this process made it.
    Held,
    /// Gone, or another program's: deleted while this process could not answer (its computer
    /// slept, or the process was stopped), so another program may have been let in since. This
    /// process writes the database no more.
    Taken,
    /// Its share dropped under it (not mounted where it was, mounted anew, or not answering):
    /// the mark went to leave(), which deletes it once the share is back. This process writes
    /// the database no more.
    Dropped,
};

/// The databases this process has open where the guard applies, by their lock file's path, each
/// with the number of its holders here.
struct HeldHere
{
    /// The process that took it: a child forked from the program holds nothing of its parent.
    pid_t pid = 0;
    int holders = 0;
    /// The mark this process made (the lock file, or its own mark beside the lock file where
    /// locks travel) and what it wrote there; empty when it made none.
    QString mark;
    QByteArray text;
    QString token;
    /// True for the lock file, which keeps every other program out.
    bool alone = false;
    /// Why this process may only read the database there; empty when it may write.
    QString refusal;
    /// The mount the mark was made on.
    Mount mount;
    /// What is to go before the mark, which keeps others from making such files meanwhile.
    QList<Clearing> clearings;
    /// The lock file as it was made, opened only to look at it (O_PATH, which opens nothing on
    /// the share): the share dropping under it fails every look through it for good, even after
    /// the share is mounted again at the same place. -1 when none.
    int handle = -1;
    Standing standing = Standing::Held;
    /// When the lock file was last found there as made (MarkKeeper::sinceBoot()).
    qint64 confirmed = 0;
    /// Tells this hold from every other this process took (nextSerial()), also from an earlier
    /// one of the same lock file taken back (HolderVerdict's OwnLeftover).
    quint64 serial = 0;
};

/// Guards registry(). Nothing that may wait for a share is done while it is held: every
/// statement on every database needs it.
std::mutex &registryMutex();

/// What this process holds (HeldHere), by lock file path. The marks in it are deleted when the
/// process ends without closing the database (exit() when its display went away).
QHash<QString, HeldHere> &registry();

/// True when this process holds the mark with the token `token`; takes registryMutex().
bool tokenHeldHere(const QString &token);

/// A hold of a database that this process took anew (registry()) while something still held the
/// earlier one: a lock file found gone or another's, or let go when its share dropped, held on by
/// an opening's hold or a connection that closes on a thread of its own. Those let go of it here,
/// never of the hold taken after it.
struct Retired
{
    QString lock;
    HeldHere held;
};

/// The holds retired while something still held them; guarded by registryMutex().
QList<Retired> &retired();

/// The hold of the lock file `lock` numbered `serial` that this process took, in the registry or
/// retired; nullptr when there is none. Called with registryMutex() held.
const HeldHere *heldWith(const QString &lock, quint64 serial);

/// A number for a new hold (HeldHere::serial), never 0 nor given before in this process.
quint64 nextSerial();

/// When the process's end stops waiting for shares (the deletion of its marks, the keeper's last
/// look): ShareWait::endingWait after the first of those waits asked (half of it after a logout,
/// ShareWait::ending()), one bound for all of them, so that a share that does not answer holds
/// the end up once, not once for each wait.
std::chrono::steady_clock::time_point endOfExitWaits();

} // namespace LockMarks
