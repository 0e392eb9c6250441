#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

/// A failed file operation: the path it concerns and a description that names the path and
/// gives the operating system's reason.
class FileError : public std::exception
{
public:
    FileError(QString path, QString description);

    /// "<action> "<path>": <reason>", for example
    /// Cannot read "/tmp/a.txt": No such file or directory.
    static FileError failed(const QString &action, const QString &path, const QString &reason);

    const QString &path() const { return m_path; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_path;
    QString m_description;
    QByteArray m_what;
};
