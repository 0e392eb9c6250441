/*
 * Describes the program that holds a lock mark and turns that description into and out of the mark
 * file's key=value lines. thisProcess gathers the running process's identity. text() writes it,
 * and aliveLine follows it as a fixed-width count that the holder rewrites in place. identityOf
 * strips that count so two contents compare by identity alone. parse reads the lines back, and
 * runsBesideUs tells whether the holder's process can be looked for from here.
 */
#include "platform/data/MarkHolder.h"

#include "platform/data/FileShare.h"
#include "platform/data/RunningProcess.h"
#include "platform/runtime/Runtime.h"

#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QSysInfo>
#include <pwd.h>
#include <unistd.h>

namespace LockMarks {

Holder Holder::thisProcess(const FileShare &share)
{
    Holder me;
    // getpwuid can find no entry for the user id, and then the account is given as "uid N" with no
    // name.
    if (const passwd *account = ::getpwuid(::geteuid())) {
        me.account = QString::fromLocal8Bit(account->pw_name);
        // Only the part of the GECOS field before the first comma is kept as the name.
        me.name = QString::fromLocal8Bit(account->pw_gecos).section(QLatin1Char(','), 0, 0);
    } else {
        me.account = QStringLiteral("uid %1").arg(::geteuid());
    }
    me.computer = QSysInfo::machineHostName();
    me.mount = share.mountPoint;
    me.share = share.description();
    me.machine = firstLineOf(QStringLiteral("/etc/machine-id"));
    me.boot = firstLineOf(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    me.processes = processNamespace();
    me.pid = ::getpid();
    me.started = startOf(me.pid);
    me.since = rt::now().toUTC();
    // From the system's source, which a forked process does not share with its parent.
    me.token = QString::number(QRandomGenerator::system()->generate64(), 16);
    return me;
}

QByteArray Holder::text() const
{
    const auto line = [](const char *key, const QString &value) {
        // simplified() turns newlines and runs of spaces into single spaces, so no value can split
        // its line or add a key.
        return QByteArray(key) + '=' + value.simplified().toUtf8() + '\n';
    };
    return "# Tessivo has the database beside this file open.\n" + line("account", account) +
           line("name", name) + line("computer", computer) + line("mount", mount) +
           line("share", share) + line("machine", machine) + line("boot", boot) +
           line("processes", processes) + line("pid", QString::number(pid)) +
           line("started", QString::number(started)) + line("since", since.toString(Qt::ISODate)) +
           line("token", token);
}

QByteArray Holder::aliveLine(quint64 count)
{
    // Zero-padding keeps the line the same length while the count fits in 12 digits: 42 gives
    // "alive=000000000042\n".
    return "alive=" + QByteArray::number(count).rightJustified(12, '0') + '\n';
}

QByteArray Holder::identityOf(const QByteArray &content)
{
    // The match includes the newline so that only a line start counts, and the kept newline makes
    // the result equal to what text() wrote.
    const qsizetype count = content.indexOf("\nalive=");
    return count < 0 ? content : content.left(count + 1);
}

std::optional<Holder> Holder::parse(const QByteArray &text)
{
    QHash<QByteArray, QString> values;
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // Comment lines and lines without a key before "=" are skipped. A repeated key keeps its
        // last value, because QHash::insert replaces.
        if (!line.startsWith('#') && equals > 0)
            values.insert(line.left(equals), QString::fromUtf8(line.mid(equals + 1)));
    }
    Holder holder;
    holder.account = values.value("account");
    holder.name = values.value("name");
    holder.computer = values.value("computer");
    holder.mount = values.value("mount");
    holder.share = values.value("share");
    holder.machine = values.value("machine");
    holder.boot = values.value("boot");
    holder.processes = values.value("processes");
    holder.pid = values.value("pid").toLongLong();
    holder.started = values.value("started").toLongLong();
    holder.since = QDateTime::fromString(values.value("since"), Qt::ISODate);
    holder.token = values.value("token");
    bool counted = false;
    const quint64 alive = values.value("alive").toULongLong(&counted);
    // `alive` stays empty when the key is missing or its value is not a number.
    if (counted)
        holder.alive = alive;
    // Only account, computer, token and a valid `since` are required. The other fields may be
    // empty, and pid and started may be 0.
    if (holder.account.isEmpty() || holder.computer.isEmpty() || holder.token.isEmpty() ||
        !holder.since.isValid())
        return std::nullopt;
    return holder;
}

QString Holder::person() const
{
    // A name that is empty or equal to the account shows the account alone. Otherwise the message
    // shows "name (account)".
    return name.isEmpty() || name == account ? account
                                             : QStringLiteral("%1 (%2)").arg(name, account);
}

bool Holder::runsBesideUs(const Holder &me) const
{
    // An empty boot id never matches, so a mark without one is always treated as another
    // computer's.
    return !boot.isEmpty() && boot == me.boot && processes == me.processes;
}

} // namespace LockMarks
