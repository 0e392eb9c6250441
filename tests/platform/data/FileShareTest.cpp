// The file system of a database's folder, from the mount table: which shares pass the engine's
// locks between computers and which keep them on the computer (and mount) that took them.
#include "platform/data/FileShare.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/sysmacros.h>

namespace {

struct MountCase
{
    const char *type;
    const char *source;
    const char *superOptions;
    bool travels;
    const char *localLockOption;
};

void PrintTo(const MountCase &mount, std::ostream *out)
{
    *out << mount.type << ' ' << mount.superOptions;
}

class FileShareTypes : public ::testing::TestWithParam<MountCase>
{
};

/// A mount table with the root file system and, on /srv/share, the mount of `mount`.
QByteArray tableWith(const MountCase &mount)
{
    return QByteArray("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                      "31 22 0:45 / /srv/share rw,nosuid,nodev,relatime shared:20 - ") +
           mount.type + ' ' + mount.source + ' ' + mount.superOptions + '\n';
}

TEST_P(FileShareTypes, LocksTravelOnlyWhereTheShareCarriesThemToEveryComputer)
{
    const MountCase &mount = GetParam();
    const FileShare share =
        FileShare::fromMountInfo(tableWith(mount), "/srv/share/quality", makedev(0, 45));
    EXPECT_EQ(share.type, mount.type);
    EXPECT_EQ(share.source, mount.source);
    EXPECT_EQ(share.mountPoint, "/srv/share");
    EXPECT_EQ(share.locksTravel, mount.travels);
    EXPECT_EQ(share.localLockOption, mount.localLockOption);
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, FileShareTypes,
    ::testing::Values(
        MountCase{"ext4", "/dev/sdb1", "rw", true, ""},
        MountCase{"tmpfs", "tmpfs", "rw,size=100m", true, ""},
        MountCase{"overlay", "overlay", "rw,lowerdir=/l,upperdir=/u,workdir=/w", true, ""},
        MountCase{"fuseblk", "/dev/sdc1", "rw,user_id=0,group_id=0,allow_other", true, ""},
        MountCase{"nfs4", "server:/srv/qms",
                  "rw,vers=4.2,rsize=1048576,hard,proto=tcp,local_lock=none,addr=10.0.0.2", true,
                  ""},
        MountCase{"nfs", "server:/srv/qms", "rw,vers=3,hard,proto=tcp,local_lock=flock", true, ""},
        MountCase{"nfs", "server:/srv/qms", "rw,vers=3,nolock,proto=tcp,local_lock=all", false,
                  "nolock"},
        MountCase{"nfs", "server:/srv/qms", "rw,vers=3,proto=tcp,local_lock=posix", false,
                  "local_lock=posix"},
        MountCase{"nfs4", "server:/srv/qms", "rw,vers=4.1,local_lock=all", false, "local_lock=all"},
        MountCase{"cifs", "//server/qms", "rw,vers=3.1.1,cache=strict,uid=0,noforceuid", true, ""},
        MountCase{"cifs", "//server/qms", "rw,vers=3.1.1,cache=strict,nobrl", false, "nobrl"},
        MountCase{"smb3", "//server/qms", "rw,vers=3.1.1,nobrl", false, "nobrl"},
        MountCase{"fuse.sshfs", "bob@server:/srv/qms", "rw,user_id=1000,group_id=1000", false, ""},
        MountCase{"fuse.gvfsd-fuse", "gvfsd-fuse", "rw,user_id=1000,group_id=1000", false, ""},
        MountCase{"fuse", "/srv/qms", "rw,user_id=0,group_id=0,default_permissions", false, ""},
        MountCase{"fuse.rclone", "remote:qms", "rw,user_id=1000,group_id=1000", false, ""},
        MountCase{"9p", "share", "rw,trans=virtio", false, ""}),
    [](const ::testing::TestParamInfo<MountCase> &info) {
        QString name = QStringLiteral("%1_%2").arg(info.index).arg(info.param.type);
        name.replace(QRegularExpression("[^A-Za-z0-9]"), QStringLiteral("_"));
        return name.toStdString();
    });

TEST(FileShareTest, TheFolderIsOnTheLastMountOfItsDeviceAtTheLongestMountPointAboveIt)
{
    const QByteArray table =
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "30 22 0:40 / /srv rw - nfs4 server:/srv rw,vers=4.2,local_lock=none\n"
        // A sibling whose name begins like the folder's mount point holds nothing of it.
        "31 30 0:41 / /srv/share2 rw - fuse.sshfs a@b:/x rw\n"
        "32 30 0:42 / /srv/share rw - cifs //s/q rw,nobrl\n"
        // Mounted over the one before: it hides it.
        "33 30 0:43 / /srv/share rw - fuse.sshfs bob@server:/qms rw\n"
        "34 22 0:44 / /srv/my\\040share rw - fuse.rclone remote:qms rw\n";
    EXPECT_EQ(FileShare::fromMountInfo(table, "/srv/share/quality", makedev(0, 43)).source,
              "bob@server:/qms");
    EXPECT_EQ(FileShare::fromMountInfo(table, "/srv/share", makedev(0, 43)).source,
              "bob@server:/qms");
    // The device of the folder decides between mounts stacked on one point.
    EXPECT_EQ(FileShare::fromMountInfo(table, "/srv/share/quality", makedev(0, 42)).type, "cifs");
    EXPECT_EQ(FileShare::fromMountInfo(table, "/srv/other", makedev(0, 40)).type, "nfs4");
    EXPECT_EQ(FileShare::fromMountInfo(table, "/home/dana", makedev(8, 1)).type, "ext4");
    const FileShare blank = FileShare::fromMountInfo(table, "/srv/my share/q", makedev(0, 44));
    EXPECT_EQ(blank.mountPoint, "/srv/my share");
    EXPECT_EQ(blank.type, "fuse.rclone");
    EXPECT_TRUE(FileShare::fromMountInfo("garbage\n\n", "/srv", makedev(0, 1)).type.isEmpty());
}

TEST(FileShareTest, OnlySharesKnownToWriteInPlaceAndShowNewFilesAtOnceCanCarryALockFile)
{
    const struct
    {
        const char *type;
        const char *source;
        bool inPlace;
    } cases[] = {
        {"ext4", "/dev/sda1", true},
        {"nfs", "server:/srv/qms", true},
        {"cifs", "//server/qms", true},
        {"fuse.sshfs", "bob@server:/srv/qms", true},
        {"fuse.smbnetfs", "smbnetfs", true},
        // bindfs: a view of a folder of this computer, without a subtype.
        {"fuse", "/srv/qms", true},
        // rclone keeps a copy in its cache; davfs2 mounts an http address, or as type davfs.
        {"fuse.rclone", "remote:qms", false},
        // The desktop's network places open a file only to read it or to write it anew.
        {"fuse.gvfsd-fuse", "gvfsd-fuse", false},
        {"fuse", "https://server/dav/", false},
        {"davfs", "https://server/dav/", false},
        {"fuse.s3fs", "bucket", false},
        {"fuse", "", false},
    };
    for (const auto &each : cases) {
        EXPECT_EQ(FileShare::knownToWriteInPlace(each.type, each.source), each.inPlace)
            << each.type << ' ' << each.source;
        const QByteArray table = QByteArray("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                            "31 22 0:45 / /srv/share rw - ") +
                                 each.type + ' ' + (*each.source ? each.source : "none") + " rw\n";
        if (*each.source) {
            EXPECT_EQ(FileShare::fromMountInfo(table, "/srv/share/q", makedev(0, 45)).writesInPlace,
                      each.inPlace)
                << each.type;
        }
    }
}

TEST(FileShareTest, ADescriptionNamesTheKindOfShareWhatIsMountedWhereAndTheOptionThatKeepsLocks)
{
    FileShare sshfs{"fuse.sshfs", "bob@server:/srv/qms", "/mnt/qms", {}, false};
    EXPECT_EQ(sshfs.description(), "an sshfs share (bob@server:/srv/qms on /mnt/qms)");
    FileShare nfs{"nfs", "server:/srv/qms", "/mnt/qms", "nolock", false};
    EXPECT_EQ(nfs.description(), "an NFS share (server:/srv/qms on /mnt/qms, mounted with "
                                 "\"nolock\")");
    FileShare smb{"cifs", "//server/qms", "/mnt/qms", "nobrl", false};
    EXPECT_EQ(smb.description(), "an SMB share (//server/qms on /mnt/qms, mounted with \"nobrl\")");
    FileShare places{"fuse.gvfsd-fuse", "gvfsd-fuse", "/run/user/1000/gvfs", {}, false};
    EXPECT_EQ(places.description(),
              "a network place of the desktop (gvfsd-fuse on /run/user/1000/gvfs)");
    // smbnetfs and rclone mount no server path; davfs2 mounts an http address as plain fuse.
    FileShare smbnetfs{"fuse.smbnetfs", "smbnetfs", "/home/bob/smb", {}, false};
    EXPECT_EQ(smbnetfs.description(), "an smbnetfs share (smbnetfs on /home/bob/smb)");
    FileShare rclone{"fuse.rclone", "remote:qms", "/mnt/qms", {}, false, false};
    EXPECT_EQ(rclone.description(), "an rclone mount (remote:qms on /mnt/qms)");
    FileShare davfs{"fuse", "https://server/dav/", "/mnt/dav", {}, false, false};
    EXPECT_EQ(davfs.description(), "a WebDAV drive (https://server/dav/ on /mnt/dav)");
    FileShare other{"9p", "share", "/mnt/host", {}, false};
    EXPECT_EQ(other.description(), "a file system of type 9p (share on /mnt/host)");
}

// An administrator is told the file as the server names it: this computer's mount path means
// nothing there.
TEST(FileShareTest, TheServersPathOfAFileIsTheSourceOfItsMountWithThePathBelowIt)
{
    const struct
    {
        const char *type;
        const char *source;
        const char *mountPoint;
        const char *path;
        const char *onServer;
    } cases[] = {
        {"fuse.sshfs", "bob@server:/srv/qms", "/mnt/qms", "/mnt/qms/db/Plant.tdb",
         "server:/srv/qms/db/Plant.tdb"},
        {"fuse.sshfs", "server:", "/mnt/home", "/mnt/home/Plant.tdb", "server:Plant.tdb"},
        {"nfs4", "server:/srv/qms/", "/mnt/qms", "/mnt/qms/Plant.tdb", "server:/srv/qms/Plant.tdb"},
        {"cifs", "//server/qms", "/mnt/qms", "/mnt/qms/Plant.tdb", "//server/qms/Plant.tdb"},
        {"fuse.smbnetfs", "smbnetfs", "/home/bob/smb", "/home/bob/smb/SERVER/qms/Plant.tdb",
         "//SERVER/qms/Plant.tdb"},
        {"fuse", "/srv/qms", "/mnt/view", "/mnt/view/Plant.tdb", "/srv/qms/Plant.tdb"},
        // Not under the mount, or a disk of this computer: nothing to tell.
        {"fuse.sshfs", "bob@server:/srv/qms", "/mnt/qms", "/home/bob/Plant.tdb", ""},
        {"ext4", "/dev/sda1", "/", "/home/bob/Plant.tdb", ""},
    };
    for (const auto &c : cases) {
        FileShare share;
        share.type = c.type;
        share.source = c.source;
        share.mountPoint = c.mountPoint;
        EXPECT_EQ(share.serverPath(c.path), c.onServer) << c.path;
    }
}

// A folder reached through a symbolic link lies on the file system the link leads to: a wait for
// it names that one, not the disk that holds the link.
TEST(FileShareTest, TheFileSystemThatHoldsAPathIsFoundWithItsLinksFollowed)
{
    QTemporaryDir links;
    ASSERT_TRUE(QFile::link("/proc/self", links.filePath("process")));
    ASSERT_TRUE(QDir().mkpath(links.filePath("sub")));
    ASSERT_TRUE(QFile::link("../process", links.filePath("sub/back")));
    for (const char *through : {"process/status", "sub/back/status"}) {
        const FileShare share = FileShare::holding(links.filePath(QString::fromLatin1(through)));
        EXPECT_EQ(share.type, "proc") << through;
        EXPECT_EQ(share.mountPoint, "/proc") << through;
    }
    EXPECT_NE(FileShare::holding(links.filePath("sub/file")).type, "proc");
}

TEST(FileShareTest, AFolderOfThisComputersOwnDiskPassesLocks)
{
    QTemporaryDir dir;
    const FileShare share = FileShare::of(dir.path());
    EXPECT_FALSE(share.type.isEmpty());
    EXPECT_TRUE(share.locksTravel) << share.description().toStdString();
}

} // namespace
