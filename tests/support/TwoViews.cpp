/*
 * Makes two bindfs mounts, "a" and "b", of one folder, "folder", all inside a temporary directory,
 * and unmounts them when the object ends. The constructor checks for bindfs and /dev/fuse, then
 * mounts a, and b only when a succeeded; the first failure's text stays as the reason, and the two
 * mounted flags tell the destructor which views to unmount.
 */
#include "tests/support/TwoViews.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

/// Runs `program` with `arguments`; the reason it failed, empty when it succeeded.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("%1 %2 failed: %3")
            .arg(program, arguments.join(QLatin1Char(' ')),
                 QString::fromLocal8Bit(process.readAll()).trimmed());
    return {};
}

QString mount(const QString &folder, const QString &view)
{
    return run(QStringLiteral("bindfs"), {folder, view});
}

void unmount(const QString &view)
{
    // fusermount serves an account without root; root may also umount directly.
    for (const QString &program : {QStringLiteral("fusermount3"), QStringLiteral("fusermount")}) {
        if (!QStandardPaths::findExecutable(program).isEmpty() &&
            run(program, {QStringLiteral("-u"), QStringLiteral("-z"), view}).isEmpty())
            return;
    }
    run(QStringLiteral("umount"), {QStringLiteral("-l"), view});
}

} // namespace

TwoViews::TwoViews()
{
    if (QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty()) {
        m_reason = QStringLiteral("bindfs is not installed (it makes the two views of a folder)");
        return;
    }
    if (!QFile::exists(QStringLiteral("/dev/fuse"))) {
        m_reason = QStringLiteral("this system has no FUSE (/dev/fuse)");
        return;
    }
    const QDir root(m_dir.path());
    for (const char *name : {"folder", "a", "b"})
        root.mkdir(QString::fromLatin1(name));
    m_reason = mount(folder({}), a({}));
    // b is not tried after a fails, so m_mountedB stays false and m_reason keeps a's error.
    m_mountedA = m_reason.isEmpty();
    if (m_mountedA) {
        m_reason = mount(folder({}), b({}));
        m_mountedB = m_reason.isEmpty();
    }
}

TwoViews::~TwoViews()
{
    if (m_mountedA)
        unmount(a({}));
    if (m_mountedB)
        unmount(b({}));
}

QString TwoViews::a(const QString &name) const
{
    return m_dir.filePath(QStringLiteral("a/") + name);
}

QString TwoViews::b(const QString &name) const
{
    return m_dir.filePath(QStringLiteral("b/") + name);
}

QString TwoViews::folder(const QString &name) const
{
    return m_dir.filePath(QStringLiteral("folder/") + name);
}
