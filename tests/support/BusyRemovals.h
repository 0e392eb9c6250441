#pragma once

#include <QByteArray>

/// While the object lives, the first removals of a file whose path ends in a given way fail
/// with EBUSY, as an SMB server refuses for a moment to remove a file that its FUSE client
/// (smbnetfs) closes there only after the program closed it. It replaces unlink() for the whole
/// test program that links tessivo_test_busy_removals, and so for the libraries it calls; one
/// object at a time.
class BusyRemovals
{
public:
    /// Refuses the next `times` removals of a file whose path ends in `suffix`.
    BusyRemovals(const QByteArray &suffix, int times);
    ~BusyRemovals();
    BusyRemovals(const BusyRemovals &) = delete;
    BusyRemovals &operator=(const BusyRemovals &) = delete;

    /// The removals refused so far.
    int refused() const;
};
