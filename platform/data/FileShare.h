#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

/// The file system that holds a folder, as the mount table tells it, and whether the locks that
/// programs take on its files reach every computer that uses the folder.
///
/// The engine keeps two programs from writing a database at once by locks on the file. Those
/// locks only work where every program that uses the file sees them: on a disk of this computer,
/// on NFS with its lock service and on SMB with byte-range locks. A FUSE file system (sshfs,
/// rclone, bindfs, a desktop's network places) keeps them on the computer that took them, and
/// even on the one mount that took them; so does NFS mounted with `nolock` or
/// `local_lock=posix|all`, and SMB mounted with `nobrl`. Any other type is taken as one whose
/// locks do not travel, since nothing shows that they do.
///
/// Where locks do not travel, a lock file beside the database keeps the programs apart
/// (WorkstationLock). That works only on a share that writes every change into the file on the
/// server at once and shows every mount the files that another made: a disk, NFS and SMB, and
/// the FUSE file systems known to do so (sshfs, smbnetfs, a view of a folder such as bindfs). A
/// FUSE file system that keeps a copy of a file and sends it back later (rclone with its cache,
/// davfs2), one that writes no file in place (the desktop's network places), or one not known,
/// cannot carry the lock file.
struct FileShare
{
    /// The file system's type as the mount table names it ("ext4", "nfs4", "fuse.sshfs").
    QString type;
    /// What is mounted: "server:/srv/tessivo", "//server/tessivo", "/dev/sda1".
    QString source;
    QString mountPoint;
    /// The mount option that keeps locks on this computer ("nolock", "local_lock=posix",
    /// "nobrl"); empty when none does.
    QString localLockOption;
    bool locksTravel = false;
    /// False on a share that cannot carry the lock file of WorkstationLock: a FUSE file system
    /// that keeps copies of files and sends them back later, or one not known to write in place.
    bool writesInPlace = true;
    /// The device of the mount as the table numbers it: a share mounted again gets another.
    dev_t device = 0;

    /// How a person would name the share, for messages: "an sshfs share
    /// (bob@server:/srv/qms, mounted on /mnt/qms)".
    QString description() const;

    /// How the server names the file at `path` that this share holds, for telling an
    /// administrator which file to change there: "server:/srv/qms/Plant.tdb" (sshfs, NFS),
    /// "//server/qms/Plant.tdb" (SMB, smbnetfs), the folder's own path for a FUSE view of a
    /// folder of this computer; empty where the mount does not tell or `path` is not under it.
    QString serverPath(const QString &path) const;

    /// True for a disk of this computer, or its memory: a file system that does not stop
    /// answering while the computer runs, unlike a network share or a FUSE file system.
    bool isLocal() const;

    /// The file system of the existing folder `folder`, found by the mount that holds its
    /// canonical path in /proc/self/mountinfo; where the table has none, by statfs(), which
    /// tells the type alone.
    static FileShare of(const QString &folder);

    /// The file system that holds `path` as the mount table names it now: by the mount point
    /// above the path once the symbolic links on its way are followed (a folder of documents
    /// reached through a link to a share is on the share), without asking any file system that
    /// may not answer: links are followed only as far as they lie on disks of this computer. The
    /// table is read again only when it changed, and what was found for a path is kept until then
    /// (a link changed meanwhile is seen once a mount comes or goes). An empty type when none
    /// holds it.
    static FileShare holding(const QString &path);

    /// The mount of the mount table `mountInfo` (the text of /proc/self/mountinfo) that holds
    /// the canonical folder `folder` of the device `device`: the one mounted last on the
    /// longest mount point above the folder, among those of the device when any is. An
    /// empty type when none holds it.
    static FileShare fromMountInfo(const QByteArray &mountInfo, const QString &folder,
                                   dev_t device);

    /// Whether locks travel on a file system of `type` mounted with the comma-separated
    /// `options`; `localLockOption` receives the option that keeps them on this computer.
    static bool passesLocks(const QString &type, const QString &options,
                            QString *localLockOption = nullptr);

    /// Whether a file system of `type`, mounted from `source`, writes every change into the
    /// file itself at once and shows every mount the files another made.
    static bool knownToWriteInPlace(const QString &type, const QString &source);
};
