#pragma once

#include <QtGlobal>
#include <chrono>

/// The calls that the database's file layer (SharedJournal::fileLayer) makes to the file system,
/// counted for the whole process, and a round trip of a given length that can be added to each.
///
/// Over a network share every such call waits for the server, so their number, not the bytes
/// read, decides how long a step takes on a slow link. A benchmark reads the counts before and
/// after a step, and may set a round trip that each call then waits before it is made, as a
/// link of that delay would make it wait: deterministic on any machine, without a network.
/// Calls made at once on several threads wait their round trips at once, as a link carries
/// several requests at a time. Nothing in the program sets a round trip.
namespace FileCalls {

/// What a call does to the file.
enum class Kind {
    /// Reads the file's bytes.
    Read,
    /// Writes, cuts or syncs the file.
    Write,
    /// Looks at a file without reading it: opens or closes it, asks its size or whether it is
    /// there, deletes it.
    Look,
    /// Takes, drops or tests a lock.
    Lock,
    /// Takes, drops or tests a lock of a file held alone (WorkstationLock::held): on a share whose
    /// locks do not travel the system answers it on this computer, so no round trip is added.
    LocalLock,
};

/// The calls made since the process started.
struct Counts
{
    qint64 reads = 0;
    qint64 writes = 0;
    qint64 looks = 0;
    qint64 locks = 0;
    qint64 localLocks = 0;
    qint64 bytesRead = 0;

    /// The calls that reach the file's server: all but the local locks.
    qint64 calls() const { return reads + writes + looks + locks; }
    /// The calls and bytes counted since `earlier`.
    Counts since(const Counts &earlier) const;
};

Counts counts();

/// Each call waits `trip` before it is made from now on; zero, the default, adds nothing.
void setRoundTrip(std::chrono::microseconds trip);

/// A call of `kind` that reads `bytes` reaches the file system now: counted, and the round
/// trip waited on the calling thread.
void note(Kind kind, qint64 bytes = 0);

} // namespace FileCalls
