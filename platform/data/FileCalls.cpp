#include "platform/data/FileCalls.h"

#include <array>
#include <atomic>
#include <thread>

namespace {

using Kind = FileCalls::Kind;

/// The calls of each kind, by the kind's value (LocalLock the last).
std::array<std::atomic<qint64>, std::size_t(Kind::LocalLock) + 1> calls{};
std::atomic<qint64> bytesRead{0};
std::atomic<qint64> roundTrip{0}; // microseconds

qint64 callsOf(Kind kind)
{
    return calls[std::size_t(kind)].load();
}

} // namespace

namespace FileCalls {

Counts Counts::since(const Counts &earlier) const
{
    return {reads - earlier.reads, writes - earlier.writes,         looks - earlier.looks,
            locks - earlier.locks, localLocks - earlier.localLocks, bytesRead - earlier.bytesRead};
}

Counts counts()
{
    return {callsOf(Kind::Read), callsOf(Kind::Write),     callsOf(Kind::Look),
            callsOf(Kind::Lock), callsOf(Kind::LocalLock), bytesRead.load()};
}

void setRoundTrip(std::chrono::microseconds trip)
{
    roundTrip = trip.count();
}

void note(Kind kind, qint64 bytes)
{
    ++calls[std::size_t(kind)];
    bytesRead += bytes;
    // A local lock never reaches the share's server.
    if (const qint64 trip = roundTrip.load(); trip > 0 && kind != Kind::LocalLock)
        std::this_thread::sleep_for(std::chrono::microseconds(trip));
}

} // namespace FileCalls
