#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>

class QProcess;

/// A folder as a workstation sees it on a network share: a FUSE view of it (a bindfs mount on a
/// temporary folder), while the object lives. The share can drop under whatever has its files
/// open, and come back. Mounting needs bindfs and FUSE (/dev/fuse, and root or fusermount);
/// a test calls SKIP_WITHOUT_SHARE_VIEW() first.
class ShareView
{
public:
    /// Whose locks a view's files carry.
    enum class Locks {
        /// Locks taken through the view stay in it, as on a share whose locks do not travel.
        Own,
        /// Locks reach the folder itself, so that two views of one folder meet in their locks,
        /// as two workstations on a share whose locks travel (NFS with its lock service).
        Forwarded,
    };

    /// `options` are further bindfs options ("-o", "ro"; "--perms=a+w").
    explicit ShareView(const QString &folder, Locks locks = Locks::Own,
                       const QStringList &options = {});
    ~ShareView();
    ShareView(const ShareView &) = delete;
    ShareView &operator=(const ShareView &) = delete;

    /// Why the view could not be mounted; empty while it is.
    const QString &unavailableReason() const { return m_reason; }

    /// The file `name` of the folder through the view.
    QString filePath(const QString &name) const;

    /// How the share drops.
    enum class Drop {
        /// Unmounted under its open files (umount -l): the path leads elsewhere, while the
        /// files open through it still reach the folder.
        Unmounted,
        /// Its server gone, then unmounted: every file open through it fails ("Transport
        /// endpoint is not connected").
        ServerGone,
    };
    void drop(Drop how);
    /// Mounts the view again where it was; false (with unavailableReason()) when it fails.
    bool mountAgain();

    /// Stops the view's server (SIGSTOP), as a file server that stops answering: every call that
    /// reaches it waits, inside the system, until resume().
    void pause();
    void resume();
    /// The view's server, for a watchdog thread that must wake it without the object.
    pid_t serverProcess() const;

private:
    bool mount();
    void unmount();

    QString m_folder;
    Locks m_locks;
    QStringList m_options;
    QTemporaryDir m_mountPoint;
    std::unique_ptr<QProcess> m_server;
    QString m_reason;
    bool m_mounted = false;
    bool m_paused = false;
};

/// True when a FUSE file system is mounted on `path`.
bool viewMountedAt(const QString &path);
/// Unmounts the FUSE file system mounted on `mountPoint` under whatever has files of it open.
void unmountView(const QString &mountPoint);

/// Skips the current test, with the reason, when `view` could not be mounted.
#define SKIP_WITHOUT_SHARE_VIEW(view)                                                              \
    if (!(view).unavailableReason().isEmpty())                                                     \
    GTEST_SKIP() << (view).unavailableReason().toStdString()
