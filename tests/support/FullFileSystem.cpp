/*
 * Mounts a tmpfs of the given size over its own temporary folder when the process runs as root,
 * and detaches it in the destructor only if the mount succeeded; otherwise it keeps the reason so
 * a test can skip. fill() appends zero blocks to a hidden file until a write fails, then shrinks
 * that file to give back the bytes asked for.
 */
#include "tests/support/FullFileSystem.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

FullFileSystem::FullFileSystem(qint64 size)
{
    if (::geteuid() != 0) {
        m_skipReason = QStringLiteral("mounting a small file system needs root");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0755";
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                        options.constData()) == 0;
    if (!m_mounted)
        m_skipReason = QStringLiteral("cannot mount a small file system: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

FullFileSystem::~FullFileSystem()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

QString FullFileSystem::filePath(const QString &name) const
{
    return m_dir.filePath(name);
}

void FullFileSystem::fill(qint64 leave) const
{
    const int fd = ::open(QFile::encodeName(filePath(QStringLiteral(".filler"))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const char block[4096] = {};
    while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
    }
    struct stat filled = {};
    if (fd >= 0 && leave > 0 && ::fstat(fd, &filled) == 0)
        ::ftruncate(fd, std::max<off_t>(0, filled.st_size - off_t(leave)));
    if (fd >= 0)
        ::close(fd);
}
