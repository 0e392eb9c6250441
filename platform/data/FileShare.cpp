#include "platform/data/FileShare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace {

/// File systems on a disk of this computer, or in its memory: every program that reaches their
/// files runs here and sees the locks taken on them.
const QSet<QString> &localTypes()
{
    // Never destroyed, as what follows: a share's call given up may end as the process ends.
    static const auto *const types = new QSet<QString>{
        QStringLiteral("ext2"),
        QStringLiteral("ext3"),
        QStringLiteral("ext4"),
        QStringLiteral("xfs"),
        QStringLiteral("btrfs"),
        QStringLiteral("f2fs"),
        QStringLiteral("jfs"),
        QStringLiteral("reiserfs"),
        QStringLiteral("nilfs2"),
        QStringLiteral("bcachefs"),
        QStringLiteral("zfs"),
        QStringLiteral("tmpfs"),
        QStringLiteral("ramfs"),
        QStringLiteral("overlay"),
        QStringLiteral("vfat"),
        QStringLiteral("msdos"),
        QStringLiteral("exfat"),
        QStringLiteral("ntfs"),
        QStringLiteral("ntfs3"),
        QStringLiteral("hfsplus"),
        QStringLiteral("udf"),
        // FUSE over a disk of this computer (ntfs-3g, exfat-fuse): one mount of one disk.
        QStringLiteral("fuseblk"),
    };
    return *types;
}

/// A field of the mount table with its octal escapes ("\040" for a blank) undone.
QString unescaped(const QByteArray &field)
{
    QByteArray text;
    text.reserve(field.size());
    for (qsizetype at = 0; at < field.size(); ++at) {
        if (field[at] == '\\' && at + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(at + 1, 3).toInt(&ok, 8);
            if (ok) {
                text.append(char(code));
                at += 3;
                continue;
            }
        }
        text.append(field[at]);
    }
    return QFile::decodeName(text);
}

/// True when `mountPoint` is `folder` or a folder above it.
bool holds(const QString &mountPoint, const QString &folder)
{
    if (mountPoint == QLatin1String("/"))
        return true;
    return folder == mountPoint ||
           (folder.startsWith(mountPoint) && folder.at(mountPoint.size()) == QLatin1Char('/'));
}

/// The type a statfs() magic number stands for, where the mount table says nothing.
QString typeOfMagic(long magic)
{
    static const std::pair<unsigned long, const char *> types[] = {
        {0x65735546UL, "fuse"},  {0x6969UL, "nfs"},       {0xFF534D42UL, "cifs"},
        {0xFE534D42UL, "smb3"},  {0xEF53UL, "ext4"},      {0x58465342UL, "xfs"},
        {0x9123683EUL, "btrfs"}, {0x01021994UL, "tmpfs"}, {0x794C7630UL, "overlay"},
    };
    const auto number = static_cast<unsigned long>(magic);
    for (const auto &[known, type] : types) {
        if (known == number)
            return QString::fromLatin1(type);
    }
    return QStringLiteral("unknown (0x%1)").arg(number, 0, 16);
}

/// What a person calls a file system of `type` that mounts `source`.
QString kindOf(const QString &type, const QString &source)
{
    if (type == QLatin1String("fuse.sshfs"))
        return QStringLiteral("an sshfs share");
    if (type == QLatin1String("fuse.smbnetfs"))
        return QStringLiteral("an smbnetfs share");
    if (type == QLatin1String("fuse.rclone"))
        return QStringLiteral("an rclone mount");
    if (type == QLatin1String("fuse.gvfsd-fuse"))
        return QStringLiteral("a network place of the desktop");
    if (type.startsWith(QLatin1String("fuse.")))
        return QStringLiteral("a FUSE file system (%1)").arg(type.mid(5));
    // davfs2 mounts an http address, as plain FUSE or as its own type.
    if (type == QLatin1String("davfs") ||
        (type == QLatin1String("fuse") && source.startsWith(QLatin1String("http"))))
        return QStringLiteral("a WebDAV drive");
    if (type == QLatin1String("fuse"))
        return QStringLiteral("a FUSE file system");
    if (type.startsWith(QLatin1String("nfs")))
        return QStringLiteral("an NFS share");
    if (type == QLatin1String("cifs") || type.startsWith(QLatin1String("smb")))
        return QStringLiteral("an SMB share");
    return QStringLiteral("a file system of type %1").arg(type);
}

} // namespace

QString FileShare::description() const
{
    QStringList where;
    if (!source.isEmpty())
        where << source;
    if (!mountPoint.isEmpty())
        where << QStringLiteral("on %1").arg(mountPoint);
    QString text = kindOf(type, source);
    if (!where.isEmpty() || !localLockOption.isEmpty()) {
        QString detail = where.join(QLatin1Char(' '));
        if (!localLockOption.isEmpty())
            detail += (detail.isEmpty() ? QString() : QStringLiteral(", ")) +
                      QStringLiteral("mounted with \"%1\"").arg(localLockOption);
        text += QStringLiteral(" (%1)").arg(detail);
    }
    return text;
}

QString FileShare::serverPath(const QString &path) const
{
    const QString clean = QDir::cleanPath(path);
    if (mountPoint.isEmpty() || isLocal() || !holds(mountPoint, clean))
        return {};
    const QString rest = clean.mid(mountPoint.size() == 1 ? 0 : mountPoint.size());
    // smbnetfs shows each server and its shares as folders of its mount.
    if (type == QLatin1String("fuse.smbnetfs"))
        return QLatin1Char('/') + rest;
    // "bob@server:/srv/qms": the account is the share's, not part of the server's name.
    QString server = source.section(QLatin1Char('@'), -1);
    if (server.isEmpty() || server == type.section(QLatin1Char('.'), -1))
        return {};
    while (server.size() > 1 && server.endsWith(QLatin1Char('/')))
        server.chop(1);
    // "server:" is the account's home folder there, which paths are relative to.
    if (server.endsWith(QLatin1Char(':')))
        return server + rest.mid(1);
    return server + rest;
}

bool FileShare::isLocal() const
{
    return localTypes().contains(type);
}

namespace {

/// The text of the mount table as it is now: read again only when the system marked it changed
/// (a mount came or went).
QByteArray mountTable()
{
    // Never destroyed: a share's call given up may look at the mounts as the process ends.
    static auto *const mutex = new std::mutex;
    static int table = -1;
    static auto *const text = new QByteArray;
    const std::lock_guard lock(*mutex);
    if (table < 0)
        table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    pollfd changed = {table, POLLPRI, 0};
    if (table >= 0 && (text->isEmpty() || (::poll(&changed, 1, 0) > 0 && changed.revents != 0))) {
        QByteArray read;
        char buffer[16384];
        ssize_t got = 0;
        ::lseek(table, 0, SEEK_SET);
        while ((got = ::read(table, buffer, sizeof buffer)) > 0)
            read.append(buffer, got);
        *text = read;
    }
    return *text;
}

/// `path` (absolute and clean) with the symbolic links on its way followed as far as they lie on
/// file systems of this computer's own (`table`: the mount table): a link on a share is not
/// looked at, since a share that does not answer would keep the look waiting.
QString linksFollowedLocally(const QByteArray &table, QString path)
{
    // As many links as the system follows for one path before it gives up.
    for (int links = 0; links < 40; ++links) {
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString reached;
        bool followed = false;
        for (qsizetype at = 0; at < parts.size() && !followed; ++at) {
            reached += QLatin1Char('/') + parts[at];
            if (!FileShare::fromMountInfo(table, reached, 0).isLocal())
                return path;
            char target[PATH_MAX];
            const ssize_t size =
                ::readlink(QFile::encodeName(reached).constData(), target, sizeof target);
            if (size <= 0 || size == ssize_t(sizeof target))
                continue;
            const QString rest = QStringList(parts.mid(at + 1)).join(QLatin1Char('/'));
            path =
                QDir::cleanPath(QDir(QFileInfo(reached).path())
                                    .absoluteFilePath(QFile::decodeName(QByteArray(target, size)) +
                                                      QLatin1Char('/') + rest));
            followed = true;
        }
        if (!followed)
            return path;
    }
    return path;
}

} // namespace

FileShare FileShare::holding(const QString &path)
{
    const QByteArray table = mountTable();
    const QString where = QDir::cleanPath(QDir(QStringLiteral("/")).absoluteFilePath(path));
    // Asked at each call of the file layer: what was found for a path is kept while the mount
    // table stays as it was read (the text kept here holds its data, so that a table read anew
    // never has the same), rather than its links and the table looked at again each time.
    // Never destroyed, as the table.
    static auto *const mutex = new std::mutex;
    static auto *const found = new QHash<QString, FileShare>;
    static auto *const foundIn = new QByteArray;
    {
        const std::lock_guard lock(*mutex);
        if (foundIn->constData() != table.constData()) {
            found->clear();
            *foundIn = table;
        }
        if (const auto known = found->constFind(where); known != found->cend())
            return *known;
    }
    const FileShare share = fromMountInfo(table, linksFollowedLocally(table, where), 0);
    const std::lock_guard lock(*mutex);
    if (found->size() >= 4096)
        found->clear();
    if (foundIn->constData() == table.constData())
        found->insert(where, share);
    return share;
}

bool FileShare::passesLocks(const QString &type, const QString &options, QString *localLockOption)
{
    if (localTypes().contains(type))
        return true;
    const QStringList list = options.split(QLatin1Char(','));
    const auto found = [&](const QStringList &keeping) {
        for (const QString &option : keeping) {
            if (list.contains(option)) {
                if (localLockOption)
                    *localLockOption = option;
                return true;
            }
        }
        return false;
    };
    // NFS locks through its lock service (NFSv4: the protocol itself) unless told to keep
    // POSIX locks local; local_lock=flock keeps only flock() locks, which the engine does not use.
    if (type == QLatin1String("nfs") || type == QLatin1String("nfs4"))
        return !found({QStringLiteral("nolock"), QStringLiteral("local_lock=posix"),
                       QStringLiteral("local_lock=all")});
    if (type == QLatin1String("cifs") || type == QLatin1String("smb3"))
        return !found({QStringLiteral("nobrl")});
    return false;
}

bool FileShare::knownToWriteInPlace(const QString &type, const QString &source)
{
    // FUSE file systems that pass each write on to the file at once and ask the server for what
    // a folder holds: sshfs, smbnetfs, and views of a folder of this computer (bindfs and the
    // like, which name no subtype and mount a folder's path). rclone keeps a copy in its cache
    // and sends it back after the file is closed, and a WebDAV drive (davfs2, a "fuse" mount of
    // an http address, or of type davfs) does the same. The desktop's network places
    // (gvfsd-fuse) open a file only to read it or to write it anew, never inside it.
    static const auto *const inPlace = new QSet<QString>{
        QStringLiteral("fuse.sshfs"),
        QStringLiteral("fuse.smbnetfs"),
        QStringLiteral("fuse.bindfs"),
    };
    if (type == QLatin1String("fuse"))
        return source.startsWith(QLatin1Char('/'));
    if (type.startsWith(QLatin1String("fuse.")))
        return inPlace->contains(type);
    return type != QLatin1String("davfs") && type != QLatin1String("coda");
}

FileShare FileShare::fromMountInfo(const QByteArray &mountInfo, const QString &folder, dev_t device)
{
    FileShare best;
    bool bestOnDevice = false;
    for (const QByteArray &line : mountInfo.split('\n')) {
        // id parent major:minor root mount-point options [optional fields...] - type source
        // super-options
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 6 || separator < 6 || separator + 2 >= fields.size())
            continue;
        const QString mountPoint = unescaped(fields[4]);
        if (!holds(mountPoint, folder))
            continue;
        const QList<QByteArray> numbers = fields[2].split(':');
        const bool onDevice =
            numbers.size() == 2 && makedev(numbers[0].toUInt(), numbers[1].toUInt()) == device;
        // Among the mounts above the folder the one on its device wins, then the longest, then
        // the last (a mount over another hides it).
        const bool better =
            best.type.isEmpty() || std::pair(onDevice, mountPoint.size()) >=
                                       std::pair(bestOnDevice, best.mountPoint.size());
        if (!better)
            continue;
        best.type = unescaped(fields[separator + 1]);
        best.source = unescaped(fields[separator + 2]);
        best.mountPoint = mountPoint;
        best.device =
            numbers.size() == 2 ? makedev(numbers[0].toUInt(), numbers[1].toUInt()) : dev_t(0);
        bestOnDevice = onDevice;
        const QString options =
            QString::fromLatin1(fields[5]) +
            (separator + 3 < fields.size() ? QLatin1Char(',') + unescaped(fields[separator + 3])
                                           : QString());
        best.localLockOption.clear();
        best.locksTravel = passesLocks(best.type, options, &best.localLockOption);
        best.writesInPlace = knownToWriteInPlace(best.type, best.source);
    }
    return best;
}

FileShare FileShare::of(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    struct stat info = {};
    const QByteArray encoded = QFile::encodeName(canonical.isEmpty() ? folder : canonical);
    if (::stat(encoded.constData(), &info) == 0) {
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        if (table.open(QIODevice::ReadOnly)) {
            FileShare share = fromMountInfo(table.readAll(), canonical, info.st_dev);
            if (!share.type.isEmpty())
                return share;
        }
    }
    FileShare share;
    struct statfs system = {};
    if (::statfs(encoded.constData(), &system) == 0)
        share.type = typeOfMagic(system.f_type);
    else
        share.type = QStringLiteral("unknown");
    share.locksTravel = passesLocks(share.type, {});
    share.writesInPlace = knownToWriteInPlace(share.type, share.source);
    return share;
}
