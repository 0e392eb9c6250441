/*
 * Each thread keeps a stack of living gates; the first one answers whether the print server
 * answers, and nested gates copy its reason. Where the server is silent, this thread's libcups is
 * pointed at a socket path that does not exist inside an empty temporary folder, and the
 * destructor restores the saved server.
 */
#include "platform/report/PrintServerGate.h"

#include <cups/cups.h>

namespace {

// The innermost living gate on this thread; gates must end in reverse order of their making.
thread_local PrintServerGate *current = nullptr;

} // namespace

PrintServerGate::PrintServerGate(const ReportProgress &progress,
                                 PrintServerConnection::Waiting sharedWait)
    : m_outer(current)
{
    current = this;
    if (m_outer) {
        m_reason = m_outer->m_reason;
        return;
    }
    m_reason = PrintServerConnection::unansweredReason(progress, &m_cancelled);
    if (m_cancelled)
        return;
    if (!m_reason.isEmpty()) {
        pointAtNowhere(m_reason);
        return;
    }
    PrintServerConnection::boundSharedConnection(
        true, std::move(sharedWait), [this, alive = m_alive] {
            // The callback holds its own copy of the flag, so one that comes after the gate ended
            // does nothing.
            if (*alive)
                pointAtNowhere(
                    QStringLiteral("the print server %1 does not answer (the wait for it ended)")
                        .arg(PrintServerConnection::serverName()));
        });
}

void PrintServerGate::pointAtNowhere(const QString &reason)
{
    m_reason = reason;
    // Only the first call saves the server, so a second never saves the path of the empty folder
    // instead.
    if (!m_server.isEmpty())
        return;
    const QString host = QString::fromUtf8(cupsServer());
    m_server =
        (host.startsWith(QLatin1Char('/')) ? host
                                           : QStringLiteral("%1:%2").arg(host).arg(ippPort()))
            .toUtf8();
    m_nowhere.emplace();
    cupsSetServer(m_nowhere->filePath(QStringLiteral("none")).toUtf8().constData());
}

PrintServerGate::~PrintServerGate()
{
    *m_alive = false;
    current = m_outer;
    if (!m_outer)
        PrintServerConnection::dropSharedWaiting();
    // Set only where libcups was pointed at nowhere.
    if (!m_server.isEmpty())
        cupsSetServer(m_server.constData());
}

QString PrintServerGate::currentReason()
{
    return current ? current->m_reason : QString();
}
