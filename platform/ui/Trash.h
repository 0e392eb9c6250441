#pragma once

#include <QString>

/// Moves files to the desktop's trash, from where the user can restore them.
class Trash
{
public:
    virtual ~Trash() = default;

    /// Throws std::runtime_error with a text for the user when the file cannot be moved to
    /// the trash; the file is then left where it was (never deleted for good).
    virtual void moveToTrash(const QString &path) = 0;
};
