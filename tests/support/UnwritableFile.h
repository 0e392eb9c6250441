#pragma once

#include <QString>

/// Makes a file that nobody may write, root included, while the object lives (the file
/// system's immutable attribute): a test running as root can then see what a person who may
/// only read a file meets. Needs root and a file system with the attribute; ok() tells.
class UnwritableFile
{
public:
    explicit UnwritableFile(const QString &path);
    ~UnwritableFile();
    UnwritableFile(const UnwritableFile &) = delete;
    UnwritableFile &operator=(const UnwritableFile &) = delete;

    /// True when the file could be made unwritable.
    bool ok() const { return m_ok; }

private:
    bool setImmutable(bool on) const;

    QString m_path;
    bool m_ok;
};
