#pragma once

#include <QString>
#include <QTemporaryDir>

/// Two FUSE views of one folder, as two workstations see one folder of a share whose locks do
/// not travel between computers: two bindfs mounts of the folder, each keeping the locks taken
/// through it to itself. A test reaches the folder's files through either view, or directly.
/// Mounting needs bindfs and FUSE (/dev/fuse, and root or fusermount); a test calls
/// SKIP_WITHOUT_TWO_VIEWS() first.
class TwoViews
{
public:
    TwoViews();
    /// Unmounts both views (lazily: a file left open keeps its view until it is closed).
    ~TwoViews();
    TwoViews(const TwoViews &) = delete;
    TwoViews &operator=(const TwoViews &) = delete;

    /// Why the views could not be made; empty when they are mounted.
    const QString &unavailableReason() const { return m_reason; }

    /// The file `name` of the folder through the first view, the second, or directly.
    QString a(const QString &name) const;
    QString b(const QString &name) const;
    QString folder(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QString m_reason;
    bool m_mountedA = false;
    bool m_mountedB = false;
};

/// Skips the current test, with the reason, when the two views cannot be made.
#define SKIP_WITHOUT_TWO_VIEWS(views)                                                              \
    if (!(views).unavailableReason().isEmpty())                                                    \
    GTEST_SKIP() << (views).unavailableReason().toStdString()
