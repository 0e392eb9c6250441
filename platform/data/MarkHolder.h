#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>

struct FileShare;

namespace LockMarks {

/// Who holds a lock file: the program that made it, as the file tells. Used inside WorkstationLock.
struct Holder
{
    QString account;
    QString name;
    QString computer;
    /// The mount of the folder through which the lock was taken, and how a person names its share
    /// (FileShare::description; empty in the lock files of earlier versions).
    QString mount;
    QString share;
    /// The computer's /etc/machine-id, its boot id and the process's pid namespace: together
    /// they tell whether the process named here is one this program can look for.
    QString machine;
    QString boot;
    QString processes;
    qint64 pid = 0;
    qint64 started = 0;
    QDateTime since;
    /// Tells this lock file from any other the same process made.
    QString token;
    /// The count that the holder raises each time it shows that it runs (MarkKeeper); none in
    /// the lock files of earlier versions, which show it by the file's time alone.
    std::optional<quint64> alive;

    /// This process, taking a lock through the share `share`.
    static Holder thisProcess(const FileShare &share);

    /// What names this holder in its lock file: all of it but the count that follows.
    QByteArray text() const;

    /// The line that follows text() in a lock file and holds the count `count`: always as long,
    /// so that the holder writes it in place.
    static QByteArray aliveLine(quint64 count);
    /// What names the holder in the lock file content `content`: the content less the count.
    static QByteArray identityOf(const QByteArray &content);

    /// The holder a lock file's `text` names; nullopt when it names none.
    static std::optional<Holder> parse(const QByteArray &text);

    /// The person, as a message names him: "Dana Whitfield (dana)".
    QString person() const;

    /// True when the holder ran on this computer while it runs now, as one of the processes
    /// this program can look for.
    bool runsBesideUs(const Holder &me) const;
};

} // namespace LockMarks
