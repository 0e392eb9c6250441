/*
 * Keeps a bindfs mount of a folder on a temporary directory, with bindfs run in the foreground as
 * a child process so the view's server can be killed, stopped with SIGSTOP or started again.
 * mount() starts it and polls until statfs reports a FUSE file system there. unmount() and the
 * destructor detach the mount lazily, and m_mounted and m_paused record what teardown must undo.
 * viewMountedAt() and unmountView() are also used by SftpView.
 */
#include "tests/support/ShareView.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <unistd.h>

bool viewMountedAt(const QString &path)
{
    // statfs succeeds on any existing path, so only the file system type tells a FUSE mount from
    // the plain temporary directory beneath it.
    constexpr long fuseMagic = 0x65735546;
    struct statfs info = {};
    return ::statfs(QFile::encodeName(path).constData(), &info) == 0 && info.f_type == fuseMagic;
}

ShareView::ShareView(const QString &folder, Locks locks, const QStringList &options)
    : m_folder(folder), m_locks(locks), m_options(options)
{
    mount();
}

ShareView::~ShareView()
{
    resume();
    unmount();
    if (m_server) {
        m_server->kill();
        m_server->waitForFinished();
    }
}

QString ShareView::filePath(const QString &name) const
{
    return m_mountPoint.filePath(name);
}

bool ShareView::mount()
{
    const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
    if (bindfs.isEmpty()) {
        m_reason = QStringLiteral("bindfs is not installed");
        return false;
    }
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        m_reason = QStringLiteral("this system has no FUSE (/dev/fuse)");
        return false;
    }
    // In the foreground, so that the test knows the view's server and can end it.
    QStringList arguments = {QStringLiteral("-f")};
    if (m_locks == Locks::Forwarded)
        arguments << QStringLiteral("--multithreaded")
                  << QStringLiteral("--enable-lock-forwarding");
    arguments << m_options << m_folder << m_mountPoint.path();
    m_server = std::make_unique<QProcess>();
    // Merged channels let readAll() below put bindfs's own error messages into the reason.
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    m_server->start(bindfs, arguments);
    const QDeadlineTimer deadline(10000);
    while (!viewMountedAt(m_mountPoint.path())) {
        if (deadline.hasExpired() || m_server->state() == QProcess::NotRunning) {
            m_server->kill();
            m_server->waitForFinished();
            m_reason = QStringLiteral("cannot mount a FUSE view with bindfs: %1")
                           .arg(QString::fromLocal8Bit(m_server->readAll()).trimmed());
            return false;
        }
        QThread::msleep(20);
    }
    m_mounted = true;
    // Cleared so that a mountAgain() that succeeds after a failed one leaves the view usable.
    m_reason.clear();
    return true;
}

void unmountView(const QString &mountPoint)
{
    // Both ways detach lazily (MNT_DETACH, fusermount -z), so the unmount goes through even while
    // files are open through the view; results are not checked.
    if (::geteuid() == 0)
        ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    else
        QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-uz"), mountPoint});
}

void ShareView::unmount()
{
    if (!m_mounted)
        return;
    unmountView(m_mountPoint.path());
    m_mounted = false;
}

void ShareView::drop(Drop how)
{
    if (how == Drop::Unmounted) {
        unmount();
        return;
    }
    // The mount stays, its server gone, as a share's does until someone unmounts it.
    m_server->kill();
    m_server->waitForFinished();
}

void ShareView::pause()
{
    // The process's state follows its start only once events are handled: its number tells.
    if (m_server && m_server->processId() > 0 && !m_paused)
        m_paused = ::kill(pid_t(m_server->processId()), SIGSTOP) == 0;
}

void ShareView::resume()
{
    if (m_paused)
        ::kill(pid_t(m_server->processId()), SIGCONT);
    m_paused = false;
}

pid_t ShareView::serverProcess() const
{
    return m_server ? pid_t(m_server->processId()) : 0;
}

bool ShareView::mountAgain()
{
    unmount();
    // The old bindfs is ended before a new one is started on the same mount point.
    if (m_server) {
        m_server->kill();
        m_server->waitForFinished();
    }
    return mount();
}
