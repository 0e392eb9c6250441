#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

/// Runs an operation in a child process on a folder that the operating system limits as a
/// user meets it: a full disk, a folder the user may not write, a read-only file system. The
/// folder lives in a mount namespace of the child's own (a small in-memory file system), so
/// nothing outside the child is limited.
namespace FileSystemLimits {

enum class Limit {
    /// The folder's file system has room left for `freeShare` times what its files hold.
    DiskFull,
    /// The folder and its files belong to the user, who may not write in the folder.
    ReadOnlyFolder,
    /// The folder's file system is mounted read-only.
    ReadOnlyFileSystem,
};

/// What the operation raised.
struct Outcome
{
    /// False when this system does not let the test limit a folder (the test is skipped).
    bool supported = true;
    /// The number and text of the DataError raised; nullopt when the operation succeeded.
    std::optional<int> number;
    QString description;
    /// The names of the files left in the folder afterwards.
    QStringList files;
};

/// From now on, every hard link this process makes is refused, as for a file at its link
/// limit (EMLINK); a file system without links refuses them too (EPERM). For a child; false
/// when the system does not let a process limit itself so (SystemCallFilter::supported()).
bool refuseLinks();

/// In a child: makes a new folder, runs `prepare(folder)` there with no limit, applies `limit`,
/// runs `operation(folder)` and reports what it raised and what it left.
Outcome run(Limit limit, const std::function<void(const QString &folder)> &prepare,
            const std::function<void(const QString &folder)> &operation, double freeShare = 0);

} // namespace FileSystemLimits
