#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>
#include <vector>

/// Time and memory measures shared by the benchmarks.
namespace Measure {

/// The best of several runs of `work`, in milliseconds.
inline double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

/// The best of several runs of each of `works`, in milliseconds, the works taking turns so that
/// a change in the machine's load meets all of them alike.
inline std::vector<double> bestOfAlternated(int runs,
                                            const std::vector<std::function<void()>> &works)
{
    std::vector<double> best(works.size(), 1e300);
    for (int i = 0; i < runs; ++i) {
        for (std::size_t w = 0; w < works.size(); ++w)
            best[w] = std::min(best[w], bestOf(1, works[w]));
    }
    return best;
}

/// The field `name` (as "VmRSS:") of the process's status, in KiB.
inline long statusKiB(const std::string &name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0)
            return std::stol(line.substr(name.size()));
    }
    return 0;
}

/// The process's resident memory, in KiB.
inline long residentKiB()
{
    return statusKiB("VmRSS:");
}

/// The process's peak resident memory so far, in KiB.
inline long peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

/// Starts the peak resident memory (peakResidentKiB) anew from the present resident memory.
inline void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// Prints the process's peak resident memory, the last line of a benchmark's report.
inline void printPeakResident()
{
    std::printf("peak resident memory: %.1f MB\n", peakResidentKiB() / 1024.0);
}

/// Bytes the heap has handed out and not got back.
inline double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

} // namespace Measure
