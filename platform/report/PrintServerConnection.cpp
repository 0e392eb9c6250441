#include "platform/report/PrintServerConnection.h"

#include <QCoreApplication>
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

/// Connects a socket to `address` within `ms`; 0, or the system's error.
int tryConnect(const http_addr_t &address, int ms)
{
    const int fd = socket(address.addr.sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    int error = 0;
    if (connect(fd, &address.addr, socklen_t(httpAddrLength(&address))) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd wanted{fd, POLLOUT, 0};
            const int ready = poll(&wanted, 1, ms);
            socklen_t size = sizeof error;
            if (ready == 0)
                error = ETIMEDOUT;
            else if (ready < 0)
                error = errno;
            else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = errno;
        }
    }
    close(fd);
    return error;
}

/// The waits of this thread's shared libcups connection.
struct SharedWaits
{
    std::chrono::steady_clock::time_point silenceStart;
    std::chrono::steady_clock::time_point lastLook;
    /// A wait outlasted the bound: the server is taken for silent.
    bool silent = false;
};
thread_local SharedWaits sharedWaits;

/// libcups calls this after each look at a silent connection, every lookSeconds of a wait: a
/// look long after the last one starts a new wait.
int onSharedSilence(http_t *, void *)
{
    auto &waits = sharedWaits;
    const auto now = std::chrono::steady_clock::now();
    if (now - waits.lastLook > milliseconds(500))
        waits.silenceStart = now - milliseconds(int(lookSeconds * 1000));
    waits.lastLook = now;
    if (waits.silent || now - waits.silenceStart >= PrintServerConnection::patience()) {
        waits.silent = true;
        return 0;
    }
    // Paints, without the user's input, which the call under way would not expect.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return 1;
}

} // namespace

// libcups's own connection of the thread, which its calls given CUPS_HTTP_DEFAULT use (as Qt's
// do): exported by libcups for its own programs, though no header declares it.
extern "C" http_t *_cupsConnect(void);

void PrintServerConnection::HttpClose::operator()(_http_s *http) const
{
    httpClose(http);
}

PrintServerConnection::PrintServerConnection(Waiting waiting) : m_waiting(std::move(waiting)) {}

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
    return QStringLiteral("Start the print server or ask whoever looks after the printers; "
                          "meanwhile the report can be printed to a PDF file.");
}

bool PrintServerConnection::open()
{
    m_openFailure.clear();
    restartWait();
    m_http.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              int(patience().count()), nullptr));
    if (!m_http) {
        const QString error = connectError();
        m_openFailure = error == systemText(ETIMEDOUT)
                            ? QStringLiteral("the print server %1 does not answer (%2)")
                                  .arg(serverName(), error)
                            : QStringLiteral("the print server %1 cannot be reached (%2)")
                                  .arg(serverName(), error);
        return false;
    }
    httpSetTimeout(m_http.get(), lookSeconds, onSilence, this);
    return true;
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
    if (connection.m_waiting && !connection.m_waiting()) {
        connection.m_cancelled = true;
        return 0;
    }
    if (std::chrono::steady_clock::now() - connection.m_waitStart >= patience()) {
        connection.m_timedOut = true;
        return 0;
    }
    return 1;
}

QString PrintServerConnection::connectError()
{
    // libcups tells every failure to connect as "Host is down", even a refused connection to a
    // host that is up: the reason is asked of the system itself.
    const QByteArray port = QByteArray::number(ippPort());
    http_addrlist_t *addresses = httpAddrGetList(cupsServer(), AF_UNSPEC, port.constData());
    if (!addresses)
        return lastError(); // the name is not known
    int error = 0;
    for (http_addrlist_t *address = addresses; address; address = address->next) {
        error = tryConnect(address->addr, int(patience().count()));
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
    // "Success" where the connection broke off: the connection's own error tells.
    const int error = m_http ? httpError(m_http.get()) : 0;
    if (cupsLastError() == IPP_STATUS_ERROR_INTERNAL && error != 0)
        return QStringLiteral("the connection to the print server %1 broke off (%2)")
            .arg(serverName(), systemText(error));
    const QString text = lastError();
    if (text.isEmpty() || text == systemText(0))
        return QStringLiteral("the print server %1 gave no answer").arg(serverName());
    return text;
}

QString PrintServerConnection::unansweredReason(const Waiting &waiting)
{
    PrintServerConnection connection(waiting);
    if (!connection.open())
        return connection.failure();
    // Any answer will do, "no default printer" too.
    ipp_t *answer = cupsDoRequest(connection.http(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    if (answer) {
        ippDelete(answer);
        return {};
    }
    return connection.failure();
}

void PrintServerConnection::boundSharedConnection(bool answered)
{
    if (answered)
        sharedWaits.silent = false;
    // Connects where the thread has no connection yet: to a server that just answered.
    if (http_t *shared = _cupsConnect())
        httpSetTimeout(shared, lookSeconds, onSharedSilence, nullptr);
}

QString PrintServerConnection::lastError()
{
    QString text = QString::fromUtf8(cupsLastErrorString());
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}
