#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

/// The room left on the share that holds a file, against what a write there needed.
struct Room
{
    /// Bytes free to this account.
    qint64 free = 0;
    qint64 needed = 0;
};

/// A failed file operation: the path it concerns, a description that names the path and gives
/// the operating system's reason, and that reason's errno value when there is one.
class FileError : public std::exception
{
public:
    FileError(QString path, QString description, int osError = 0);

    /// "<action> "<path>": <reason>", for example
    /// Cannot read "/tmp/a.txt": No such file or directory.
    static FileError failed(const QString &action, const QString &path, const QString &reason);
    /// The same with the operating system's text for `osError` (an errno value) as the reason;
    /// a share that dropped is told as unreachableReason().
    static FileError failed(const QString &action, const QString &path, int osError);

    /// The failure of a write for want of room (roomShort()) on the file system that holds
    /// `path`: "The share that holds "/mnt/qms/docs/WI-102.bin" is full: 1.2 MB free where
    /// 400.0 MB are needed. Make room on the share and try again." (ENOSPC)
    static FileError full(const QString &path, const Room &room);

    /// The failure (`osError`) to make a file in the folder of `path` on the way to writing
    /// `path` whole (its temporary copy, or a journal beside it): where this account may not make
    /// files in that folder although the file itself may be writable, the folder is named, with
    /// what the administrator changes; any other failure as failed("Cannot write", path).
    static FileError cannotMakeBeside(const QString &path, int osError);

    const QString &path() const { return m_path; }
    const QString &description() const { return m_description; }
    /// The errno value of the operating system's reason; 0 when the reason is none of its.
    int osError() const { return m_osError; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_path;
    QString m_description;
    QByteArray m_what;
    int m_osError;
};

/// True when the operating system's reason `osError` (an errno value) tells that the network
/// share or disk that holds a file dropped or stopped answering: not connected, a connection
/// aborted or reset, a host or network down or unreachable, a time-out, a file handle the
/// server no longer knows (stale), a device gone, or an input/output error; or ECANCELED, a call
/// to a share that did not answer which the person stopped waiting for (ShareWait).
bool isUnreachableCause(int osError);

/// The room on the network share (or FUSE file system) that holds `path` where a write there of
/// `needed` bytes in all failed with `osError`, when the failure was for want of room: ENOSPC,
/// EDQUOT or EIO (sshfs tells its server's full disk so) while the free space there is short of
/// `needed`. Nothing for any other failure, where the space is not short (a quota) or cannot be
/// told (a share that dropped), and on a disk of this computer, whose ENOSPC says it all. Asks
/// the file system: call it where the write was made, before what the write left is removed.
std::optional<Room> roomShort(int osError, const QString &path, qint64 needed);

/// A size as people read it: "512 bytes", "4.0 KB", "12.3 MB".
QString sizeText(qint64 bytes);

/// The reason told for such a cause, after the file's name:
/// it cannot be reached: the network share or disk that holds it dropped (Stale file handle)
QString unreachableReason(int osError);
