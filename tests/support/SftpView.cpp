/*
 * Mounts a folder through sshfs served by a local SFTP server. The constructor finds both
 * programs, then starts one shell pipeline that joins them through a named pipe, optionally
 * through a perl relay that delays each answer. It polls until a FUSE file system shows on the
 * temporary mount point. The destructor unmounts with the shared unmountView() and waits for the
 * pipeline to end.
 */
#include "tests/support/SftpView.h"

#include "tests/support/ShareView.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace {

/// The SFTP server's program, where this system keeps it.
QString sftpServer()
{
    // Returns the first of these paths that is executable; empty when none is, which the
    // constructor reports as not installed.
    for (const char *path : {"/usr/lib/openssh/sftp-server", "/usr/libexec/openssh/sftp-server",
                             "/usr/lib/ssh/sftp-server", "/usr/libexec/sftp-server"})
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return QString::fromLatin1(path);
    return {};
}

} // namespace

SftpView::SftpView(const QString &folder, int replyDelayMs)
{
    const QString sshfs = QStandardPaths::findExecutable(QStringLiteral("sshfs"));
    const QString server = sftpServer();
    if (sshfs.isEmpty() || server.isEmpty()) {
        m_reason =
            QStringLiteral("sshfs or the SFTP server (openssh-sftp-server) is not installed");
        return;
    }
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        m_reason = QStringLiteral("this system has no FUSE (/dev/fuse)");
        return;
    }
    // The server reads what sshfs writes into the pipe, and sshfs what the server answers,
    // each answer held back for the delay (perl is part of every Debian system).
    const QString pipe = m_pipe.filePath(QStringLiteral("requests"));
    // Example: replyDelayMs 250 gives the argument 0.25, so select() sleeps a quarter second
    // before each chunk of up to 64 KiB is passed on.
    const QString relay = QStringLiteral("perl -e '$d = shift; while (sysread(STDIN, $b, 65536)) "
                                         "{ select(undef, undef, undef, $d); "
                                         "syswrite(STDOUT, $b) }' %1")
                              .arg(replyDelayMs / 1000.0);
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // $1 is the pipe, $2 the server, $3 sshfs, $4 the folder and $5 the mount point: the server
    // reads the fifo, its output reaches sshfs (through the relay when delayed), and sshfs in
    // passive mode speaks SFTP on its standard input and output, writing back into the fifo.
    m_server->start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("mkfifo \"$1\" && \"$2\" < \"$1\" | %1\"$3\" -f -o passive "
                                    "\":$4\" \"$5\" > \"$1\"")
                         .arg(replyDelayMs > 0 ? relay + QStringLiteral(" | ") : QString()),
                     QStringLiteral("sh"), pipe, server, sshfs, folder, m_mountPoint.path()});
    // Polls every 20 ms for up to ten seconds; a pipeline that already ended, as when mkfifo
    // failed, is given up at once.
    const QDeadlineTimer deadline(10000);
    while (!viewMountedAt(m_mountPoint.path())) {
        if (deadline.hasExpired() || m_server->state() == QProcess::NotRunning) {
            m_server->kill();
            m_server->waitForFinished();
            m_reason = QStringLiteral("cannot mount the folder with sshfs");
            return;
        }
        QThread::msleep(20);
    }
    m_mounted = true;
}

SftpView::~SftpView()
{
    if (m_mounted)
        unmountView(m_mountPoint.path());
    // Once unmounted sshfs ends, and with it the server's input.
    if (m_server && !m_server->waitForFinished(5000)) {
        m_server->kill();
        m_server->waitForFinished();
    }
}

QString SftpView::filePath(const QString &name) const
{
    return m_mountPoint.filePath(name);
}
