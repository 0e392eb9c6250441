#include "tests/support/PasswordPrintServer.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <cups/cups.h>
#include <future>
#include <optional>

namespace {

struct IppDelete
{
    void operator()(ipp_t *ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

/// A request's header fields, by their names in lower case.
using Fields = QHash<QByteArray, QByteArray>;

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
    if (fields.value("transfer-encoding").toLower() != "chunked") {
        const qsizetype length = fields.value("content-length", "0").toLongLong();
        if (data.size() < from + length)
            return std::nullopt;
        end = from + length;
        return data.mid(from, length);
    }
    QByteArray body;
    for (;;) {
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
    const QByteArray &body;
    qsizetype at = 0;
};

ssize_t readIpp(void *context, ipp_uchar_t *buffer, size_t bytes)
{
    auto &reading = *static_cast<Reading *>(context);
    const qsizetype count = std::min(qsizetype(bytes), reading.body.size() - reading.at);
    std::copy_n(reading.body.constData() + reading.at, count, buffer);
    reading.at += count;
    return count;
}

ssize_t writeIpp(void *context, ipp_uchar_t *buffer, size_t bytes)
{
    static_cast<QByteArray *>(context)->append(reinterpret_cast<const char *>(buffer),
                                               qsizetype(bytes));
    return ssize_t(bytes);
}

QByteArray httpAnswer(const QByteArray &status, const QByteArray &fields, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\n" + fields +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

/// Serves the printer on a port of 127.0.0.1 while the thread runs.
class PasswordPrintServer::Serving : public QThread
{
public:
    explicit Serving(QByteArray authorization) : m_authorization(std::move(authorization)) {}
    ~Serving() override
    {
        m_thaw.release();
        quit();
        wait();
    }

    void freeze()
    {
        QMetaObject::invokeMethod(
            m_context, [this] { m_thaw.acquire(); }, Qt::QueuedConnection);
    }

    void cancelJobsSoon(const QString &reason)
    {
        const QMutexLocker locker(&m_mutex);
        m_cancelReason = reason.toUtf8();
    }

    QList<PrintJob> printJobs() const
    {
        const QMutexLocker locker(&m_mutex);
        return m_printJobs;
    }

    /// Starts serving; the port it listens on (0: it cannot listen).
    quint16 listen()
    {
        std::future<quint16> port = m_port.get_future();
        start();
        return port.get();
    }

protected:
    void run() override
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost)) {
            m_port.set_value(0);
            return;
        }
        m_context = &server;
        m_uri = "ipp://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/printers/" +
                PasswordPrintServer::printer().toUtf8();
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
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
        QByteArray buffer;
        /// The request being read was told to go on (100 Continue).
        bool continued = false;
    };

    /// Answers each request that has come whole.
    void serve(QTcpSocket &socket, Connection &connection)
    {
        QByteArray &buffer = connection.buffer;
        buffer += socket.readAll();
        for (;;) {
            const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const Fields fields = fieldsOf(buffer.left(headerEnd));
            qsizetype end = 0;
            const std::optional<QByteArray> body = bodyOf(buffer, headerEnd + 4, fields, end);
            if (!body) {
                if (!connection.continued && fields.value("expect").toLower() == "100-continue")
                    socket.write("HTTP/1.1 100 Continue\r\n\r\n");
                connection.continued = true;
                return;
            }
            buffer.remove(0, end);
            connection.continued = false;
            socket.write(answer(fields, *body));
        }
    }

    /// The answer to the IPP request in `body`.
    QByteArray answer(const Fields &fields, const QByteArray &body)
    {
        const Ipp request(ippNew());
        Reading reading{body};
        if (ippReadIO(&reading, readIpp, 1, nullptr, request.get()) != IPP_STATE_DATA)
            return httpAnswer("400 Bad Request", {}, {});
        const Ipp response(ippNewResponse(request.get()));
        switch (ippGetOperation(request.get())) {
        case IPP_OP_PRINT_JOB: {
            const bool authorized =
                m_authorization.isEmpty() || fields.value("authorization") == m_authorization;
            const QMutexLocker locker(&m_mutex);
            m_printJobs.append({authorized, body.mid(reading.at)});
            if (!authorized)
                return httpAnswer("401 Unauthorized", "WWW-Authenticate: Basic realm=\"CUPS\"\r\n",
                                  {});
            ippAddInteger(response.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", ++m_jobs);
            ippAddInteger(response.get(), IPP_TAG_JOB, IPP_TAG_ENUM, "job-state",
                          IPP_JSTATE_PENDING);
            break;
        }
        case IPP_OP_GET_JOB_ATTRIBUTES: {
            const QMutexLocker locker(&m_mutex);
            const bool cancelled = !m_cancelReason.isNull() && m_jobLooks++ > 0;
            ippAddInteger(response.get(), IPP_TAG_JOB, IPP_TAG_ENUM, "job-state",
                          cancelled ? IPP_JSTATE_CANCELED : IPP_JSTATE_PENDING);
            if (cancelled)
                ippAddString(response.get(), IPP_TAG_JOB, IPP_TAG_TEXT, "job-state-message",
                             nullptr, m_cancelReason.constData());
            break;
        }
        default:
            ippAddString(response.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr,
                         PasswordPrintServer::printer().toUtf8().constData());
            ippAddString(response.get(), IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported",
                         nullptr, m_uri.constData());
            ippAddBoolean(response.get(), IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
            ippAddInteger(response.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state",
                          IPP_PSTATE_IDLE);
        }
        QByteArray written;
        ippWriteIO(&written, writeIpp, 1, nullptr, response.get());
        return httpAnswer("200 OK", "Content-Type: application/ipp\r\n", written);
    }

    QByteArray m_authorization;
    mutable QMutex m_mutex;
    QList<PrintJob> m_printJobs;
    /// The jobs made.
    int m_jobs = 0;
    QByteArray m_uri;
    std::promise<quint16> m_port;
    /// An object of the serving thread, on which its work is queued.
    QObject *m_context = nullptr;
    /// Released when a frozen server may go on (at its end).
    QSemaphore m_thaw;
    /// The message of the jobs it cancels; null while it cancels none.
    QByteArray m_cancelReason;
    /// The times a job's state was asked.
    int m_jobLooks = 0;
};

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
    m_oldServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", server);
    cupsSetServer(server.constData());
}

PasswordPrintServer::~PasswordPrintServer()
{
    m_serving.reset();
    if (!m_error.isEmpty())
        return;
    if (m_oldServer.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", m_oldServer);
    cupsSetServer(nullptr); // read from the environment again
}

QList<PasswordPrintServer::PrintJob> PasswordPrintServer::printJobs() const
{
    return m_serving->printJobs();
}

void PasswordPrintServer::freeze()
{
    m_serving->freeze();
}

void PasswordPrintServer::cancelJobsSoon(const QString &reason)
{
    m_serving->cancelJobsSoon(reason);
}
