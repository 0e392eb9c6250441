#pragma once

#include <QByteArray>

/// While the object lives, the first makings (open with O_CREAT | O_EXCL) of a file whose path
/// ends in a given way fail with EEXIST while no such file is there, as a share that still shows
/// for a few seconds a file its server deleted a moment ago (another program closed the database
/// through another way). It replaces open() for the whole test program that links
/// tessivo_test_shown_after_deletion, and so for the libraries it calls; one object at a time.
class ShownAfterDeletion
{
public:
    /// Refuses the next `times` makings of a file whose path ends in `suffix`.
    ShownAfterDeletion(const QByteArray &suffix, int times);
    ~ShownAfterDeletion();
    ShownAfterDeletion(const ShownAfterDeletion &) = delete;
    ShownAfterDeletion &operator=(const ShownAfterDeletion &) = delete;

    /// The makings refused so far.
    int refused() const;
};
