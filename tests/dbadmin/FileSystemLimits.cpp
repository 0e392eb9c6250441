#include "FileSystemLimits.h"

#include "SystemCallFilter.h"

#include "platform/data/DataError.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace FileSystemLimits {

namespace {

/// The size of the in-memory file system that holds the folder.
constexpr qint64 fileSystemBytes = 8 * 1024 * 1024;
/// The user the child becomes to meet a folder it may not write (when it starts as root).
constexpr uid_t nobody = 65534;

bool writeFile(const char *path, const QByteArray &content)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), content.size()) == content.size();
    ::close(fd);
    return written;
}

/// A mount namespace of the child's own, with the right to mount in it; a user namespace too
/// when the child is not root.
bool ownMountNamespace()
{
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (uid == 0)
        return unshare(CLONE_NEWNS) == 0 &&
               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    return writeFile("/proc/self/setgroups", "deny") &&
           writeFile("/proc/self/uid_map", QByteArray("0 ") + QByteArray::number(uid) + " 1") &&
           writeFile("/proc/self/gid_map", QByteArray("0 ") + QByteArray::number(gid) + " 1") &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool mountSmallFileSystem(const QString &folder)
{
    const QByteArray options = "size=" + QByteArray::number(fileSystemBytes);
    return mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) ==
           0;
}

/// Fills the file system of `folder` until about `freeShare` times what its files hold is left.
void fill(const QString &folder, double freeShare)
{
    qint64 held = 0;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        held += file.size();
    const qint64 freeBytes = qint64(freeShare * double(held));
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    filler.open(QIODevice::WriteOnly);
    const QByteArray block(4096, '\0');
    struct statvfs info = {};
    while (statvfs(QFile::encodeName(folder).constData(), &info) == 0 &&
           qint64(info.f_bavail) * qint64(info.f_frsize) > freeBytes + block.size()) {
        if (filler.write(block) != block.size() || !filler.flush())
            break;
    }
    filler.close();
}

/// Makes the child a user who owns the folder's files but may not write in the folder.
bool denyWritingIn(const QString &folder)
{
    const QDir dir(folder);
    if (getuid() == 0) {
        // Root writes anywhere: hand the files to another user and become that user.
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
            if (chown(QFile::encodeName(dir.filePath(name)).constData(), nobody, nobody) != 0)
                return false;
        }
        return chmod(QFile::encodeName(folder).constData(), 0555) == 0 && setgid(nobody) == 0 &&
               setuid(nobody) == 0;
    }
    return chmod(QFile::encodeName(folder).constData(), 0555) == 0;
}

enum class Report : qint8 { Unsupported, Succeeded, Raised };

void child(int out, Limit limit, const QString &folder,
           const std::function<void(const QString &)> &prepare,
           const std::function<void(const QString &)> &operation, double freeShare)
{
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    const bool limited =
        limit == Limit::ReadOnlyFolder || (ownMountNamespace() && mountSmallFileSystem(folder));
    if (limited)
        prepare(folder);
    bool applied = limited;
    if (applied && limit == Limit::DiskFull)
        fill(folder, freeShare);
    else if (applied && limit == Limit::ReadOnlyFolder)
        applied = denyWritingIn(folder);
    else if (applied && limit == Limit::ReadOnlyFileSystem)
        applied = mount(nullptr, QFile::encodeName(folder).constData(), nullptr,
                        MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    if (!applied) {
        stream << qint8(Report::Unsupported);
    } else {
        try {
            operation(folder);
            stream << qint8(Report::Succeeded) << qint32(0) << QString();
        } catch (const DataError &e) {
            stream << qint8(Report::Raised) << e.number() << e.description();
        }
        QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        files.removeAll(QStringLiteral("filler"));
        stream << files;
    }
    ::write(out, message.constData(), message.size());
}

} // namespace

bool refuseLinks()
{
    return SystemCallFilter::apply({SYS_link, SYS_linkat}, SECCOMP_RET_ERRNO | EMLINK);
}

Outcome run(Limit limit, const std::function<void(const QString &)> &prepare,
            const std::function<void(const QString &)> &operation, double freeShare)
{
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("limited"));
    QDir().mkpath(folder);
    // The folder must be reachable by the user the child may become.
    chmod(QFile::encodeName(parent.path()).constData(), 0755);
    int pipes[2];
    if (pipe(pipes) != 0)
        return Outcome{false, std::nullopt, {}, {}};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(pipes[0]);
        child(pipes[1], limit, folder, prepare, operation, freeShare);
        _exit(0);
    }
    ::close(pipes[1]);
    QByteArray message;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipes[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, n);
    ::close(pipes[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Whatever the child left (files of another user, a folder without write permission) goes.
    chmod(QFile::encodeName(folder).constData(), 0755);

    QDataStream stream(message);
    qint8 report = qint8(Report::Unsupported);
    stream >> report;
    Outcome outcome;
    if (message.isEmpty() || report == qint8(Report::Unsupported))
        return Outcome{false, std::nullopt, {}, {}};
    qint32 number = 0;
    stream >> number >> outcome.description >> outcome.files;
    if (report == qint8(Report::Raised))
        outcome.number = number;
    return outcome;
}

} // namespace FileSystemLimits
