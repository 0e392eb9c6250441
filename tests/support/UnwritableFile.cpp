/*
 * Sets the immutable attribute on construction and clears it on destruction, but only when setting
 * it succeeded.
 */
#include "tests/support/UnwritableFile.h"

#include <QFile>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

UnwritableFile::UnwritableFile(const QString &path) : m_path(path), m_ok(setImmutable(true)) {}

UnwritableFile::~UnwritableFile()
{
    if (m_ok)
        setImmutable(false);
}

bool UnwritableFile::setImmutable(bool on) const
{
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // Reads the current flags first so that only FS_IMMUTABLE_FL changes; a failed open, read or
    // write gives false.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
