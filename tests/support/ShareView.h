#pragma once

#include <QString>
#include <QTemporaryDir>

/// A folder as a workstation sees it on a network share: a FUSE view of it (a bindfs mount on a
/// temporary folder), while the object lives. Locks taken through the view stay in it, as on a
/// share whose locks do not travel between computers: two views of one folder are two
/// workstations. Mounting needs bindfs and FUSE (/dev/fuse, and root or fusermount); a test calls
/// SKIP_WITHOUT_SHARE_VIEW() first.
class ShareView
{
public:
    explicit ShareView(const QString &folder);
    /// Unmounts the view (lazily: a file left open keeps it until it is closed).
    ~ShareView();
    ShareView(const ShareView &) = delete;
    ShareView &operator=(const ShareView &) = delete;

    /// Why the view could not be mounted; empty while it is.
    const QString &unavailableReason() const { return m_reason; }

    /// The file `name` of the folder through the view.
    QString filePath(const QString &name) const;

private:
    QTemporaryDir m_mountPoint;
    QString m_reason;
};

/// Skips the current test, with the reason, when `view` could not be mounted.
#define SKIP_WITHOUT_SHARE_VIEW(view)                                                              \
    if (!(view).unavailableReason().isEmpty())                                                     \
    GTEST_SKIP() << (view).unavailableReason().toStdString()
