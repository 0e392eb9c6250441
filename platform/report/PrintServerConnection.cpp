#include "platform/report/PrintServerConnection.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cups/cups.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using std::chrono::milliseconds;

std::atomic<milliseconds::rep> patienceMs{15000};

/// How often a wait is looked at: the window's paint and Cancel, and the bound.
constexpr double lookSeconds = 0.1;

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

/// Connects a socket to `address` within `ms`, or until `stop` is set; 0, or the system's error.
int tryConnect(const http_addr_t &address, int ms, int *stop)
{
    const int fd = socket(address.addr.sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    int error = 0;
    if (connect(fd, &address.addr, socklen_t(httpAddrLength(&address))) != 0) {
        error = errno;
        const auto end = std::chrono::steady_clock::now() + milliseconds(ms);
        pollfd wanted{fd, POLLOUT, 0};
        int ready = 0;
        while (error == EINPROGRESS && ready == 0) {
            if ((stop && std::atomic_ref<int>(*stop).load()) ||
                std::chrono::steady_clock::now() >= end) {
                error = ETIMEDOUT;
                break;
            }
            ready = poll(&wanted, 1, int(lookSeconds * 1000));
            socklen_t size = sizeof error;
            if (ready < 0)
                error = errno;
            else if (ready > 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = errno;
        }
    }
    close(fd);
    return error;
}

} // namespace

void PrintServerConnection::HttpClose::operator()(_http_s *http) const
{
    httpClose(http);
}

PrintServerConnection::PrintServerConnection(int *stop) : m_stop(stop) {}

PrintServerConnection::~PrintServerConnection() = default;

milliseconds PrintServerConnection::patience()
{
    return milliseconds(patienceMs.load());
}

void PrintServerConnection::setPatience(milliseconds patience)
{
    patienceMs.store(patience.count());
}

QString PrintServerConnection::serverName()
{
    const QString host = QString::fromUtf8(cupsServer());
    if (host.startsWith(QLatin1Char('/')) || ippPort() == IPP_PORT)
        return host;
    return QStringLiteral("%1:%2").arg(host).arg(ippPort());
}

QString PrintServerConnection::whatToDoUnreachable()
{
    return QStringLiteral("So nothing was printed: print again once it answers, or print to a "
                          "PDF file; whoever looks after the printers can start it.");
}

bool PrintServerConnection::open()
{
    m_openFailure.clear();
    restartWait();
    // Made without connecting, so that the connection's own error tells why it failed.
    m_http.reset(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 0, nullptr));
    if (!m_http) {
        m_openFailure = QStringLiteral("the print server %1 cannot be reached (%2)")
                            .arg(serverName(), lastError()); // the name is not known
        return false;
    }
    if (httpReconnect2(m_http.get(), int(patience().count()), m_stop) == 0) {
        httpSetTimeout(m_http.get(), lookSeconds, onSilence, this);
        return true;
    }
    if (stopping()) {
        m_cancelled = true;
        return false;
    }
    // A silence is told at once; libcups tells any other failure as "Host is down", even a
    // refused connection to a host that is up, so the system is asked for the reason.
    const bool silent = httpError(m_http.get()) == ETIMEDOUT;
    const QString error = silent ? systemText(ETIMEDOUT) : connectError();
    m_openFailure =
        silent || error == systemText(ETIMEDOUT)
            ? QStringLiteral("the print server %1 does not answer (%2)").arg(serverName(), error)
            : QStringLiteral("the print server %1 cannot be reached (%2)").arg(serverName(), error);
    m_http.reset();
    return false;
}

bool PrintServerConnection::stopping() const
{
    return m_stop && std::atomic_ref<int>(*m_stop).load() != 0;
}

void PrintServerConnection::restartWait()
{
    m_waitStart = std::chrono::steady_clock::now();
    m_cancelled = false;
    m_timedOut = false;
}

int PrintServerConnection::onSilence(_http_s *, void *data)
{
    auto &connection = *static_cast<PrintServerConnection *>(data);
    const bool stopped = connection.stopping();
    if (stopped && !connection.m_outlast) {
        connection.m_cancelled = true;
        return 0;
    }
    const auto bound = stopped ? *connection.m_outlast : patience();
    if (std::chrono::steady_clock::now() - connection.m_waitStart >= bound) {
        connection.m_timedOut = true;
        return 0;
    }
    return 1;
}

QString PrintServerConnection::connectError() const
{
    const QByteArray port = QByteArray::number(ippPort());
    http_addrlist_t *addresses = httpAddrGetList(cupsServer(), AF_UNSPEC, port.constData());
    if (!addresses)
        return lastError(); // the name is not known
    int error = 0;
    for (http_addrlist_t *address = addresses; address; address = address->next) {
        error = tryConnect(address->addr, int(patience().count()), m_stop);
        if (error == 0)
            break;
    }
    httpAddrFreeList(addresses);
    return error ? systemText(error) : lastError();
}

QString PrintServerConnection::failure() const
{
    if (!m_openFailure.isEmpty())
        return m_openFailure;
    if (m_timedOut)
        return QStringLiteral("the print server %1 does not answer (nothing came from it for %2 "
                              "seconds)")
            .arg(serverName())
            .arg(std::chrono::duration<double>(patience()).count());
    // A failure of libcups's own (not the server's answer) carries errno's text, which is
    // "Success" where the connection broke off, and a connection closed before the server
    // answered leaves no error at all ("successful-ok"): the connection's own error tells.
    const int error = m_http ? httpError(m_http.get()) : 0;
    if (brokeOff())
        return QStringLiteral("the connection to the print server %1 broke off (%2)")
            .arg(serverName(),
                 error != 0 ? systemText(error) : QStringLiteral("it closed the connection"));
    const QString text = lastError();
    if (text.isEmpty() || text == systemText(0))
        return QStringLiteral("the print server %1 gave no answer").arg(serverName());
    return text;
}

bool PrintServerConnection::brokeOff() const
{
    if (m_timedOut || m_cancelled || !m_openFailure.isEmpty())
        return false;
    const ipp_status_t status = cupsLastError();
    return status == IPP_STATUS_ERROR_INTERNAL || status <= IPP_STATUS_OK_CONFLICTING;
}

QString PrintServerConnection::pauseReason(const QString &stateMessage)
{
    return stateMessage.compare(QLatin1String("Paused"), Qt::CaseInsensitive) == 0 ? QString()
                                                                                   : stateMessage;
}

QString PrintServerConnection::lastError()
{
    QString text = QString::fromUtf8(cupsLastErrorString());
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}
