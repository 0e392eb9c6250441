#pragma once

#include <QString>
#include <QTemporaryDir>

/// A small file system of its own (a tmpfs of `size` bytes, 64 KiB unless told, mounted on a
/// temporary folder) while the object lives, so that a test sees what a full disk does to the
/// files it writes. Needs root; ok() tells, and skipReason() says why not.
class FullFileSystem
{
public:
    explicit FullFileSystem(qint64 size = 64 * 1024);
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;

    bool ok() const { return m_mounted; }
    const QString &skipReason() const { return m_skipReason; }

    /// The path of `name` on the file system.
    QString filePath(const QString &name) const;
    /// Takes all the space left with a file of its own, so that no write gets a byte further;
    /// with `leave`, all but that many bytes.
    void fill(qint64 leave = 0) const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_skipReason;
};
