/*
 * Fakes a CUPS print server for tests: PasswordPrintServer starts a Serving thread that listens on
 * a free loopback port, then points libcups and CUPS_SERVER at it, and its other methods forward
 * to that thread, whose shared state sits behind one mutex. The thread gathers HTTP requests in a
 * buffer per connection, decodes the IPP message with libcups, and answers print, job-state,
 * cancel and printer queries from state that tests set (hold, cancel, pause, finish) or read
 * (jobs, cancellations). A semaphore lets a test stop the thread at chosen points.
 * SilentPrintServer instead fills a listen queue, so connections to it never get an answer.
 */
#include "tests/support/PasswordPrintServer.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <arpa/inet.h>
#include <cups/cups.h>
#include <future>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Lets Ipp free a message with ippDelete on every return path of answer().
struct IppDelete
{
    void operator()(ipp_t *ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

/// A request's header fields, by their names in lower case.
using Fields = QHash<QByteArray, QByteArray>;

// Skips the first line, the request line, and keeps each later line that has a colon after its
// first character. "Content-Length: 12\r" gives the key "content-length" and the value "12", since
// trimmed() drops the \r. A later field of the same name replaces an earlier one.
Fields fieldsOf(const QByteArray &header)
{
    Fields fields;
    const QList<QByteArray> lines = header.split('\n');
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            fields.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return fields;
}

/// The body that starts at `from` in `data` as `fields` tell its length (chunked or
/// Content-Length), and in `end` where the request ends; nullopt while it has not all come.
std::optional<QByteArray> bodyOf(const QByteArray &data, qsizetype from, const Fields &fields,
                                 qsizetype &end)
{
    // Without chunking, a missing Content-Length means an empty body. From 100 with length 20, the
    // request needs at least 120 bytes and ends at 120.
    if (fields.value("transfer-encoding").toLower() != "chunked") {
        const qsizetype length = fields.value("content-length", "0").toLongLong();
        if (data.size() < from + length)
            return std::nullopt;
        end = from + length;
        return data.mid(from, length);
    }
    QByteArray body;
    for (;;) {
        // Each chunk is a hex size line, with optional extensions after ';', then the data and
        // CRLF. "1a\r\n" announces 26 bytes, and the loop needs those 26 plus the 2 closing bytes
        // before it goes on.
        const qsizetype lineEnd = data.indexOf("\r\n", from);
        if (lineEnd < 0)
            return std::nullopt;
        const qsizetype size =
            data.mid(from, lineEnd - from).split(';').first().toLongLong(nullptr, 16);
        from = lineEnd + 2;
        if (data.size() < from + size + 2)
            return std::nullopt;
        if (size == 0) { // no trailer fields: the empty line ends the request
            end = from + 2;
            return body;
        }
        body += data.mid(from, size);
        from += size + 2;
    }
}

/// A request's body as libcups reads its IPP message: what follows is the document.
struct Reading
{
    // Refers to the body instead of copying it, so a Reading must not outlive the body given to
    // answer(). After ippReadIO, at marks where the document starts.
    const QByteArray &body;
    qsizetype at = 0;
};

// Gives libcups up to `bytes` of the body from where the last call stopped, and returns 0 once the
// body is used up.
ssize_t readIpp(void *context, ipp_uchar_t *buffer, size_t bytes)
{
    auto &reading = *static_cast<Reading *>(context);
    const qsizetype count = std::min(qsizetype(bytes), reading.body.size() - reading.at);
    std::copy_n(reading.body.constData() + reading.at, count, buffer);
    reading.at += count;
    return count;
}

// Collects every piece libcups writes, so the whole response is in memory before httpAnswer()
// measures its length.
ssize_t writeIpp(void *context, ipp_uchar_t *buffer, size_t bytes)
{
    static_cast<QByteArray *>(context)->append(reinterpret_cast<const char *>(buffer),
                                               qsizetype(bytes));
    return ssize_t(bytes);
}

// `fields` must end each field with CRLF, because Content-Length is appended straight after it.
QByteArray httpAnswer(const QByteArray &status, const QByteArray &fields, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\n" + fields +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

/// Points the process's print system at `server`; gives the server it reached before.
QByteArray pointPrintSystemAt(const QByteArray &server)
{
    QByteArray old = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", server);
    // cupsSetServer() changes the server libcups uses from now on; the variable serves whatever
    // reads the environment later.
    cupsSetServer(server.constData());
    return old;
}

void pointPrintSystemBack(const QByteArray &old)
{
    // A null old value means the variable was unset before, so it is removed instead of being set
    // to empty.
    if (old.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", old);
    cupsSetServer(nullptr); // read from the environment again
}

} // namespace

/// Serves the printer on a port of 127.0.0.1 while the thread runs.
class PasswordPrintServer::Serving : public QThread
{
public:
    // The exact Authorization header a print job must carry; when it is empty, every print job is
    // taken.
    explicit Serving(QByteArray authorization) : m_authorization(std::move(authorization)) {}
    // Releases the semaphore first, so that a thread blocked in a freeze can go on and get back to
    // its event loop; quit() then ends exec(), and wait() joins the thread.
    ~Serving() override
    {
        m_thaw.release();
        quit();
        wait();
    }

    // Queues the wait on the serving thread's own event loop, so the server stops handling
    // anything until thaw() while the caller does not block. listen() must have succeeded first,
    // because run() sets m_context before it hands over the port.
    void freeze()
    {
        QMetaObject::invokeMethod(
            m_context, [this] { m_thaw.acquire(); }, Qt::QueuedConnection);
    }

    // Also covers jobs taken earlier, since each state query measures the age from when the job
    // was taken.
    void cancelJobs(const QString &reason, std::chrono::milliseconds after)
    {
        const QMutexLocker locker(&m_mutex);
        m_cancelReason = reason.toUtf8();
        m_cancelAfter = after;
    }

    void closeMidSend()
    {
        const QMutexLocker locker(&m_mutex);
        m_midSend = MidSend::Close;
    }

    void freezeMidSend()
    {
        const QMutexLocker locker(&m_mutex);
        m_midSend = MidSend::Freeze;
    }

    void pausePrinter(const QString &reason)
    {
        const QMutexLocker locker(&m_mutex);
        m_pauseReason = reason.toUtf8();
    }

    // Keeps one operation for each side; a later call replaces the earlier one, and 0 clears it.
    void freezeAt(int operation, bool beforeAnswer)
    {
        const QMutexLocker locker(&m_mutex);
        (beforeAnswer ? m_freezeBefore : m_freezeAfter) = operation;
    }

    void thaw() { m_thaw.release(); }

    void holdJobs(const QString &reason)
    {
        const QMutexLocker locker(&m_mutex);
        // An empty reason is stored as null, which ends holding. Jobs already marked stay in
        // m_held, but they report held only while a reason is set.
        m_holdReason = reason.isEmpty() ? QByteArray() : reason.toUtf8();
    }

    void finishJobs()
    {
        const QMutexLocker locker(&m_mutex);
        // Jobs numbered up to the count taken so far report completed unless they were cancelled;
        // jobs taken later do not.
        m_finished = int(m_taken.size());
    }

    QList<int> cancelledJobs() const
    {
        const QMutexLocker locker(&m_mutex);
        return m_cancelledJobs;
    }

    QList<PrintJob> printJobs() const
    {
        const QMutexLocker locker(&m_mutex);
        return m_printJobs;
    }

    /// Starts serving; the port it listens on (0: it cannot listen).
    quint16 listen()
    {
        // Blocks until run() has either listened or failed, because run() sets the promise on both
        // paths.
        std::future<quint16> port = m_port.get_future();
        start();
        return port.get();
    }

protected:
    void run() override
    {
        // The server lives on the stack of this thread, so its sockets and their slots belong to
        // the serving thread and end when exec() returns.
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost)) {
            m_port.set_value(0);
            return;
        }
        m_context = &server;
        m_uri = "ipp://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/printers/" +
                PasswordPrintServer::printer().toUtf8();
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            // Each socket gets its own Connection, held by the lambda, so a partial request grows
            // per socket. The socket is the lambda's context, so the lambda goes when deleteLater
            // removes the socket after it disconnects.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                auto connection = std::make_shared<Connection>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [=, this] { serve(*socket, *connection); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_port.set_value(server.serverPort());
        exec();
    }

private:
    /// What a client sent on a connection and the server has not answered yet.
    struct Connection
    {
        // The bytes received and not yet taken as a whole request.
        QByteArray buffer;
        /// The request being read was told to go on (100 Continue).
        bool continued = false;
    };

    /// Answers each request that has come whole.
    void serve(QTcpSocket &socket, Connection &connection)
    {
        // Loops so that several requests that came in one read are each answered, in order.
        QByteArray &buffer = connection.buffer;
        buffer += socket.readAll();
        for (;;) {
            const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const Fields fields = fieldsOf(buffer.left(headerEnd));
            qsizetype end = 0;
            const std::optional<QByteArray> body = bodyOf(buffer, headerEnd + 4, fields, end);
            // The mid-send setting applies only when the body is still incomplete and more than 64
            // KiB have arrived past the header's end, that is, partway through a large document; a
            // smaller partial request just waits for more.
            if (!body && buffer.size() - headerEnd > 64 * 1024) {
                switch (midSend()) {
                case MidSend::Close:
                    // Drops the connection without any answer, as a server gone away mid-upload
                    // would.
                    socket.abort();
                    return;
                case MidSend::Freeze:
                    // Frozen once: thawed, the server takes what comes next.
                    {
                        const QMutexLocker locker(&m_mutex);
                        m_midSend = MidSend::Serve;
                    }
                    // Blocks the serving thread and with it every connection, because the event
                    // loop runs on this thread.
                    m_thaw.acquire();
                    return;
                case MidSend::Serve:
                    break;
                }
            }
            if (!body) {
                // 100 Continue goes out once per request and only when the client asked for it.
                // continued is set even without that field, so the check is not made again on the
                // next read of the same request.
                if (!connection.continued && fields.value("expect").toLower() == "100-continue")
                    socket.write("HTTP/1.1 100 Continue\r\n\r\n");
                connection.continued = true;
                return;
            }
            // The request's bytes are removed before answering, so the next request in the buffer
            // starts at 0.
            buffer.remove(0, end);
            connection.continued = false;
            int operation = 0;
            // operation stays 0 when the message cannot be decoded, and no freeze setting matches
            // 0.
            const QByteArray answered = answer(fields, *body, operation);
            // A freeze before holds back the whole answer. A freeze after flushes the answer so
            // the client has it, and only then blocks.
            if (frozenAt(operation, true))
                m_thaw.acquire();
            socket.write(answered);
            if (frozenAt(operation, false)) {
                socket.flush();
                m_thaw.acquire();
            }
        }
    }

    /// Whether the server freezes at a request of `operation`, before or after it answers; once.
    bool frozenAt(int operation, bool beforeAnswer)
    {
        const QMutexLocker locker(&m_mutex);
        int &at = beforeAnswer ? m_freezeBefore : m_freezeAfter;
        if (at == 0 || at != operation)
            return false;
        at = 0;
        return true;
    }

    /// What becomes of a request of which part came.
    enum class MidSend { Serve, Close, Freeze };
    MidSend midSend()
    {
        const QMutexLocker locker(&m_mutex);
        return m_midSend;
    }

    /// The answer to the IPP request in `body`, whose operation it sets in `operation`.
    QByteArray answer(const Fields &fields, const QByteArray &body, int &operation)
    {
        // With blocking set, ippReadIO reads the IPP header and attributes and stops at
        // IPP_STATE_DATA; the rest of the body from reading.at is the document.
        const Ipp request(ippNew());
        Reading reading{body};
        // A malformed or short message gets 400 with no IPP body.
        if (ippReadIO(&reading, readIpp, 1, nullptr, request.get()) != IPP_STATE_DATA)
            return httpAnswer("400 Bad Request", {}, {});
        const Ipp response(ippNewResponse(request.get()));
        operation = ippGetOperation(request.get());
        switch (ippGetOperation(request.get())) {
        case IPP_OP_PRINT_JOB: {
            // The header value must match the expected bytes exactly, so another user or password
            // is refused.
            const bool authorized =
                m_authorization.isEmpty() || fields.value("authorization") == m_authorization;
            const QMutexLocker locker(&m_mutex);
            // Every print request is recorded with its document, whether authorized or not, so a
            // test sees refused attempts too; only authorized ones get a job number.
            m_printJobs.append({authorized, body.mid(reading.at)});
            if (!authorized)
                return httpAnswer("401 Unauthorized", "WWW-Authenticate: Basic realm=\"CUPS\"\r\n",
                                  {});
            // The job number is the job's position in m_taken, counted from 1: the third job taken
            // gets job-id 3.
            m_taken.append(std::chrono::steady_clock::now());
            // A job is held when a hold reason is set at the moment it is taken; setting a reason
            // later does not hold it.
            if (!m_holdReason.isNull())
                m_held << int(m_taken.size());
            ippAddInteger(response.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id",
                          int(m_taken.size()));
            ippAddInteger(response.get(), IPP_TAG_JOB, IPP_TAG_ENUM, "job-state",
                          IPP_JSTATE_PENDING);
            break;
        }
        case IPP_OP_GET_JOB_ATTRIBUTES: {
            const QMutexLocker locker(&m_mutex);
            const int job =
                ippGetInteger(ippFindAttribute(request.get(), "job-id", IPP_TAG_INTEGER), 0);
            // A job counts as cancelled when the user cancelled it, or when a cancel reason is set
            // and the job is at least m_cancelAfter old. With 500 ms, a job taken 600 ms ago is
            // cancelled, and one taken 100 ms ago is not yet.
            const bool cancelled =
                m_cancelledJobs.contains(job) ||
                (!m_cancelReason.isNull() && job > 0 && job <= m_taken.size() &&
                 std::chrono::steady_clock::now() - m_taken[job - 1] >= m_cancelAfter);
            const bool held = !m_holdReason.isNull() && m_held.contains(job);
            // Cancelled wins over completed, completed over held, and everything else is pending.
            const int state = cancelled           ? IPP_JSTATE_CANCELED
                              : job <= m_finished ? IPP_JSTATE_COMPLETED
                              : held              ? IPP_JSTATE_HELD
                                                  : IPP_JSTATE_PENDING;
            ippAddInteger(response.get(), IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", state);
            // A cancellation by the user shows its own message even when a cancel reason is also
            // set.
            const QByteArray message = m_cancelledJobs.contains(job) ? QByteArray("Canceled by "
                                                                                  "the user.")
                                       : cancelled                   ? m_cancelReason
                                       : held                        ? m_holdReason
                                                                     : QByteArray();
            if (!message.isEmpty())
                ippAddString(response.get(), IPP_TAG_JOB, IPP_TAG_TEXT, "job-state-message",
                             nullptr, message.constData());
            break;
        }
        case IPP_OP_CANCEL_JOB: {
            const QMutexLocker locker(&m_mutex);
            const int job =
                ippGetInteger(ippFindAttribute(request.get(), "job-id", IPP_TAG_INTEGER), 0);
            // An unknown job gets not-found and a completed one not-possible; anything else is
            // added to the list, so a job cancelled twice is listed twice.
            if (job <= 0 || job > m_taken.size())
                ippSetStatusCode(response.get(), IPP_STATUS_ERROR_NOT_FOUND);
            else if (job <= m_finished)
                ippSetStatusCode(response.get(), IPP_STATUS_ERROR_NOT_POSSIBLE);
            else
                m_cancelledJobs << job;
            break;
        }
        case IPP_OP_CUPS_GET_DEFAULT:
        case IPP_OP_CUPS_GET_PRINTERS:
        case IPP_OP_GET_PRINTER_ATTRIBUTES: {
            const QMutexLocker locker(&m_mutex);
            addPrinter(response.get());
            break;
        }
        // Any other operation gets the printer's attributes as well, with the response's status
        // left as ippNewResponse() made it.
        default: {
            const QMutexLocker locker(&m_mutex);
            addPrinter(response.get());
        }
        }
        QByteArray written;
        // With blocking set, ippWriteIO writes the whole response into `written` in one call.
        ippWriteIO(&written, writeIpp, 1, nullptr, response.get());
        return httpAnswer("200 OK", "Content-Type: application/ipp\r\n", written);
    }

    /// The printer's attributes in `response`, as CUPS tells them.
    void addPrinter(ipp_t *response) const
    {
        // Callers hold m_mutex, because the printer state is read from m_pauseReason.
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr,
                     PasswordPrintServer::printer().toUtf8().constData());
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr,
                     m_uri.constData());
        ippAddBoolean(response, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
        ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state",
                      m_pauseReason.isNull() ? IPP_PSTATE_IDLE : IPP_PSTATE_STOPPED);
        if (!m_pauseReason.isNull())
            ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-state-message", nullptr,
                         m_pauseReason.constData());
        // The first medium is also given as media-default.
        static const char *const media[] = {"iso_a4_210x297mm", "na_letter_8.5x11in"};
        ippAddStrings(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-supported", 2, nullptr,
                      media);
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-default", nullptr,
                     media[0]);
        static const char *const sides[] = {"one-sided", "two-sided-long-edge",
                                            "two-sided-short-edge"};
        ippAddStrings(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "sides-supported", 3, nullptr,
                      sides);
        ippAddBoolean(response, IPP_TAG_PRINTER, "color-supported", 1);
    }

    QByteArray m_authorization;
    // Mutable so that the const readers can lock it.
    mutable QMutex m_mutex;
    QList<PrintJob> m_printJobs;
    /// When each job made was taken, by its number less one.
    QList<std::chrono::steady_clock::time_point> m_taken;
    QByteArray m_uri;
    std::promise<quint16> m_port;
    /// An object of the serving thread, on which its work is queued.
    QObject *m_context = nullptr;
    /// Released when a frozen server may go on (at its end).
    QSemaphore m_thaw;
    /// The message of the jobs it cancels, and how long after it took them; null while it
    /// cancels none.
    QByteArray m_cancelReason;
    std::chrono::milliseconds m_cancelAfter{};
    // Close stays in force for every later large request, while Freeze turns itself back into
    // Serve once it fires.
    MidSend m_midSend = MidSend::Serve;
    /// The state message of the paused printer; null while it is not paused.
    QByteArray m_pauseReason;
    /// The operations after, or before, whose answer the server freezes; 0 for none.
    int m_freezeAfter = 0;
    int m_freezeBefore = 0;
    /// The message of held jobs, null while it holds none; the jobs held; the jobs up to this
    /// number printed; the jobs cancelled by request.
    QByteArray m_holdReason;
    QList<int> m_held;
    // Jobs 1 to this number report completed; 0 means none are.
    int m_finished = 0;
    QList<int> m_cancelledJobs;
};

// Builds Basic credentials from the current libcups user and the password, base64-encoded as the
// Authorization header carries them; an empty password makes the server take any print job. When
// the thread cannot listen, m_error says why and the print system is left as it was.
PasswordPrintServer::PasswordPrintServer(const QString &password)
    : m_serving(std::make_unique<Serving>(
          password.isEmpty()
              ? QByteArray()
              : "Basic " + (QByteArray(cupsUser()) + ':' + password.toUtf8()).toBase64()))
{
    const quint16 port = m_serving->listen();
    if (port == 0) {
        m_error = QStringLiteral("the print server cannot listen on 127.0.0.1");
        return;
    }
    const QByteArray server = "127.0.0.1:" + QByteArray::number(port);
    m_address = QString::fromLatin1(server);
    // The server reached before is kept so the destructor can point the print system back at it.
    m_oldServer = pointPrintSystemAt(server);
}

PasswordPrintServer::~PasswordPrintServer()
{
    // Stops the thread before pointing back, so no request is served in between; it points back
    // only if the constructor pointed away.
    m_serving.reset();
    if (m_error.isEmpty())
        pointPrintSystemBack(m_oldServer);
}

QList<PasswordPrintServer::PrintJob> PasswordPrintServer::printJobs() const
{
    return m_serving->printJobs();
}

void PasswordPrintServer::freeze()
{
    m_serving->freeze();
}

void PasswordPrintServer::cancelJobs(const QString &reason, std::chrono::milliseconds after)
{
    m_serving->cancelJobs(reason, after);
}

void PasswordPrintServer::closeMidSend()
{
    m_serving->closeMidSend();
}

void PasswordPrintServer::freezeMidSend()
{
    m_serving->freezeMidSend();
}

void PasswordPrintServer::pausePrinter(const QString &reason)
{
    m_serving->pausePrinter(reason);
}

void PasswordPrintServer::freezeAfter(int operation)
{
    m_serving->freezeAt(operation, false);
}

// Before answering, the client waits with no reply. After, it has the reply, but the next request
// on any connection waits until thaw().
void PasswordPrintServer::freezeBeforeAnswering(int operation)
{
    m_serving->freezeAt(operation, true);
}

void PasswordPrintServer::thaw()
{
    m_serving->thaw();
}

void PasswordPrintServer::holdJobs(const QString &reason)
{
    m_serving->holdJobs(reason);
}

void PasswordPrintServer::finishJobs()
{
    m_serving->finishJobs();
}

QList<int> PasswordPrintServer::cancelledJobs() const
{
    return m_serving->cancelledJobs();
}

// Binds a socket to a free loopback port with a backlog of 0 and never accepts on it, then fills
// its queue with three non-blocking connections before pointing the print system at it.
SilentPrintServer::SilentPrintServer()
{
    m_listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // size is reused so that getsockname() can read back the port the system chose for port 0.
    socklen_t size = sizeof address;
    if (m_listening < 0 || ::bind(m_listening, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
        ::listen(m_listening, 0) != 0 ||
        ::getsockname(m_listening, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        // m_error stays set, so the destructor does not point the print system back.
        m_error = QStringLiteral("cannot listen on 127.0.0.1: %1").arg(qt_error_string(errno));
        return;
    }
    // A full queue drops what comes next, as a host gone silent does.
    for (int i = 0; i < 3; ++i) {
        const int filling = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(filling, reinterpret_cast<sockaddr *>(&address), size);
        m_filling << filling;
    }
    // Gives the non-blocking connects time to settle into the queue before anything else connects.
    QThread::msleep(100);
    // The port comes back in network byte order and is turned into the host's order for the
    // address text.
    m_address = QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));
    m_oldServer = pointPrintSystemAt(m_address.toLatin1());
}

// Closes the filling sockets and the listener, and points the print system back only when the
// constructor got far enough to point it here.
SilentPrintServer::~SilentPrintServer()
{
    for (const int filling : std::as_const(m_filling))
        ::close(filling);
    if (m_listening >= 0)
        ::close(m_listening);
    if (m_error.isEmpty())
        pointPrintSystemBack(m_oldServer);
}
