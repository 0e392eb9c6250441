#pragma once

#include "platform/data/MarksLeft.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <mutex>
#include <sys/types.h>

/// What this process holds of the databases it has open, for all its threads (used inside
/// WorkstationLock).
namespace LockMarks {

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
};

/// Guards registry().
std::mutex &registryMutex();

/// What this process holds (HeldHere), by lock file path. The marks in it are deleted when the
/// process ends without closing the database (exit() when its display went away).
QHash<QString, HeldHere> &registry();

/// True when this process holds the mark with the token `token`.
bool tokenHeldHere(const QString &token);

} // namespace LockMarks
