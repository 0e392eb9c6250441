#include "tests/support/ShareView.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

/// Runs `program` with `arguments`; why it failed, empty when it succeeded.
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

} // namespace

ShareView::ShareView(const QString &folder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty())
        m_reason = QStringLiteral("bindfs is not installed");
    else if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        m_reason = QStringLiteral("this system has no FUSE (/dev/fuse)");
    else
        // bindfs returns once the view is mounted.
        m_reason = run(QStringLiteral("bindfs"), {folder, m_mountPoint.path()});
}

ShareView::~ShareView()
{
    if (!m_reason.isEmpty())
        return;
    // fusermount serves an account without root; root may also unmount directly.
    for (const QString &program : {QStringLiteral("fusermount3"), QStringLiteral("fusermount")}) {
        if (!QStandardPaths::findExecutable(program).isEmpty() &&
            run(program, {QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint.path()})
                .isEmpty())
            return;
    }
    run(QStringLiteral("umount"), {QStringLiteral("-l"), m_mountPoint.path()});
}

QString ShareView::filePath(const QString &name) const
{
    return m_mountPoint.filePath(name);
}
