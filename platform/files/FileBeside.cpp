/*
 * Helpers for writing a file beside its target before it is put in place: a descriptor that closes
 * itself, hidden names, side files made exclusively with O_EXCL, complete writes, removal that
 * waits out a share's late close, and a folder sync that makes a rename lasting.
 */
#include "platform/files/FileBeside.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace files {

Descriptor::~Descriptor()
{
    if (fd >= 0)
        ::close(fd);
}

QByteArray hidden(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // For "/a/b.txt" the last slash is at 2, so the result is "/a/" + "." + "b.txt"; without a
    // slash, lastIndexOf gives -1 and the dot goes before the whole path.
    return path.left(slash + 1) + '.' + path.mid(slash + 1);
}

int createBeside(const QByteArray &path, const char *suffix, const QByteArray &tag,
                 QByteArray &name, mode_t mode)
{
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    if (!tag.isEmpty()) {
        name = path + suffix + tag;
        return ::open(name.constData(), flags, mode);
    }
    // Only a name already taken (EEXIST) draws another random number; any other failure returns at
    // once with its errno, and after 100 taken names the result is -1.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path + suffix + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        const int fd = ::open(name.constData(), flags, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const char *data, size_t size)
{
    for (size_t done = 0; done < size;) {
        const ssize_t written = ::write(fd, data + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        done += size_t(written);
    }
    return true;
}

int removeClosed(const QByteArray &path)
{
    // A file of a disk is never busy: only a share's late close makes it so, for milliseconds.
    for (int attempt = 0;; ++attempt) {
        if (::unlink(path.constData()) == 0)
            return 0;
        // At most 101 unlinks with 100 sleeps of 20 ms between them, which is the two seconds.
        if (errno != EBUSY || attempt == 100)
            return -1;
        QThread::msleep(20);
    }
}

void syncFolderOf(const QString &path)
{
    const Descriptor folder(::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                   O_RDONLY | O_CLOEXEC));
    if (folder)
        ::fsync(folder.fd);
}

} // namespace files
