/*
 * Works out and applies the read and write bits, and the group, of files made for a shared folder
 * or to match an existing file, and compares two files' access. shareAsFolder reads the folder
 * with stat and the new file with fstat, then has newFileMode compute the bits it sets.
 * shareAsFile copies the group and bits of a reference. coversAccess and missingReading only
 * compare two stat results and change nothing.
 */
#include "platform/files/SharedAccess.h"

#include <QFile>
#include <cerrno>
#include <unistd.h>

namespace {
constexpr mode_t readWrite = 0666;
constexpr mode_t groupBits = 0070;
constexpr mode_t otherBits = 0007;
constexpr mode_t withoutExecution = 0066; // the read and write bits of group and others
} // namespace

namespace SharedAccess {

mode_t newFileMode(const struct stat &folder, mode_t created, gid_t fileGroup)
{
    // Keeps only the folder's group and others read and write bits; these cap what the file may
    // grant.
    const mode_t folderShares = folder.st_mode & withoutExecution;
    mode_t group = created & groupBits;
    // Example: folder 02770 whose group the file has, created 0644 (umask 022): folderShares 0060,
    // group 0060, others 0004, (0060|0004)&0060 = 0060, result 0660.
    if ((folder.st_mode & S_ISGID) && folder.st_gid == fileGroup)
        group = folderShares & groupBits;
    return S_IRUSR | S_IWUSR | ((group | (created & otherBits)) & folderShares);
}

int shareAsFolder(int fd, const QString &folder)
{
    struct stat folderInfo = {};
    struct stat fileInfo = {};
    if (::stat(QFile::encodeName(folder).constData(), &folderInfo) != 0 ||
        ::fstat(fd, &fileInfo) != 0)
        return errno;
    // The & 0666 drops the file type, execute and special bits before the computation.
    const mode_t mode = newFileMode(folderInfo, fileInfo.st_mode & readWrite, fileInfo.st_gid);
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

int shareAsFile(int fd, const struct stat &reference)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return errno;
    // Only root may give a file a group its owner is not in: such a file keeps its group. sshfs
    // tells the server's refusal as EACCES.
    if (info.st_gid != reference.st_gid && ::fchown(fd, uid_t(-1), reference.st_gid) != 0 &&
        errno != EPERM && errno != EACCES)
        return errno;
    // Compares every permission bit, so a file with equal read and write bits but an execute or
    // special bit is still changed.
    if ((info.st_mode & 07777) == (reference.st_mode & readWrite))
        return 0;
    return ::fchmod(fd, reference.st_mode & readWrite) == 0 ? 0 : errno;
}

bool coversAccess(const struct stat &file, const struct stat &reference)
{
    // A reference that grants its group nothing makes the file's group irrelevant.
    const bool sameGroup =
        file.st_gid == reference.st_gid || (reference.st_mode & groupBits & readWrite) == 0;
    // Example: reference 0660, file 0640 leaves 0020 uncovered, so false.
    return sameGroup && (reference.st_mode & readWrite & ~file.st_mode) == 0;
}

mode_t missingReading(const struct stat &file, const struct stat &reference)
{
    mode_t reading = reference.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
    // Group reading counts only when both files share the group.
    if (file.st_gid != reference.st_gid)
        reading &= ~S_IRGRP;
    return reading & ~file.st_mode;
}

} // namespace SharedAccess
