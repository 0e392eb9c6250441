#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class QProcess;

/// A folder as a workstation sees it through sshfs, while the object lives: an SFTP server of
/// this computer serves the folder, and sshfs mounts it on a temporary folder, talking to that
/// server through a pipe instead of ssh. What sshfs makes of the server's answers is what the
/// test meets: a full disk there is told as an input/output error. Needs sshfs, the SFTP server
/// and FUSE; a test calls SKIP_WITHOUT_SFTP_VIEW() first.
class SftpView
{
public:
    /// With `replyDelayMs`, every answer of the server reaches sshfs that much later, as over a
    /// slow link: sshfs hands a write on without waiting for its answer, so a write the server
    /// refused is told only by a later call on the file.
    explicit SftpView(const QString &folder, int replyDelayMs = 0);
    ~SftpView();
    SftpView(const SftpView &) = delete;
    SftpView &operator=(const SftpView &) = delete;

    /// Why the view could not be mounted; empty while it is.
    const QString &unavailableReason() const { return m_reason; }

    /// The file `name` of the folder through the view.
    QString filePath(const QString &name) const;

private:
    QTemporaryDir m_mountPoint;
    QTemporaryDir m_pipe;
    std::unique_ptr<QProcess> m_server;
    QString m_reason;
    bool m_mounted = false;
};

/// Skips the current test, with the reason, when `view` could not be mounted.
#define SKIP_WITHOUT_SFTP_VIEW(view)                                                               \
    if (!(view).unavailableReason().isEmpty())                                                     \
    GTEST_SKIP() << (view).unavailableReason().toStdString()
