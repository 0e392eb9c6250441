#include "platform/data/FileCalls.h"

#include <atomic>
#include <thread>

namespace {

std::atomic<qint64> reads{0};
std::atomic<qint64> writes{0};
std::atomic<qint64> looks{0};
std::atomic<qint64> locks{0};
std::atomic<qint64> localLocks{0};
std::atomic<qint64> bytesRead{0};
std::atomic<qint64> roundTrip{0}; // microseconds

} // namespace

namespace FileCalls {

Counts Counts::since(const Counts &earlier) const
{
    return {reads - earlier.reads, writes - earlier.writes,         looks - earlier.looks,
            locks - earlier.locks, localLocks - earlier.localLocks, bytesRead - earlier.bytesRead};
}

Counts counts()
{
    return {reads.load(), writes.load(),     looks.load(),
            locks.load(), localLocks.load(), bytesRead.load()};
}

void setRoundTrip(std::chrono::microseconds trip)
{
    roundTrip = trip.count();
}

void note(Kind kind, qint64 bytes)
{
    switch (kind) {
    case Kind::Read:
        ++reads;
        bytesRead += bytes;
        break;
    case Kind::Write:
        ++writes;
        break;
    case Kind::Look:
        ++looks;
        break;
    case Kind::Lock:
        ++locks;
        break;
    case Kind::LocalLock:
        ++localLocks;
        return;
    }
    if (const qint64 trip = roundTrip.load(); trip > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(trip));
}

} // namespace FileCalls
