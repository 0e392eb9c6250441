#include "platform/report/PrintQueue.h"

#include "platform/report/ReportError.h"

#include <QFile>
#include <cups/cups.h>
#include <memory>

namespace {

struct HttpClose
{
    void operator()(http_t *http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

struct IppDelete
{
    void operator()(ipp_t *ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

struct DestFree
{
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};

/// The print system's words for its last failure, without a closing full stop.
QString lastError()
{
    QString text = QString::fromUtf8(cupsLastErrorString());
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString textOf(ipp_t *ipp, const char *name)
{
    ipp_attribute_t *attribute = ippFindAttribute(ipp, name, IPP_TAG_TEXT);
    return attribute ? QString::fromUtf8(ippGetString(attribute, 0, nullptr)).trimmed() : QString();
}

int integerOf(ipp_t *ipp, const char *name, ipp_tag_t tag, int none)
{
    ipp_attribute_t *attribute = ippFindAttribute(ipp, name, tag);
    return attribute ? ippGetInteger(attribute, 0) : none;
}

/// What to do about most failures: another printer, or the person who keeps the printers.
const QString askOrChooseAnother =
    QStringLiteral("Choose another printer, or ask whoever looks after the printers.");

/// The prompt of the print password that asks now; null outside PrintQueue::print.
const PrintQueue::PasswordPrompt *currentPrompt = nullptr;
/// Whether the user declined to give the password asked for.
bool passwordDeclined = false;

/// The print system's call for a password: asks the prompt of the print under way, telling it
/// when the password given before was not taken; no password ends the request.
const char *askPassword(const char *, http_t *http, const char *, const char *, void *data)
{
    static QByteArray password; // libcups does not free what it is given
    auto &asked = *static_cast<int *>(data);
    password.fill('\0');
    password.clear();
    if (!currentPrompt || !*currentPrompt)
        return nullptr;
    char host[256];
    httpGetHostname(http, host, sizeof host);
    const std::optional<QString> given =
        (*currentPrompt)({QString::fromUtf8(host), QString::fromUtf8(cupsUser()), asked++ > 0});
    if (!given) {
        passwordDeclined = true;
        return nullptr;
    }
    password = given->toUtf8();
    return password.constData();
}

/// Asks the print system's password through `prompt` while it lives, in place of the window
/// a print dialog's library would open on its own (loose on the screen, behind the program's).
class PasswordScope
{
public:
    explicit PasswordScope(const PrintQueue::PasswordPrompt &prompt)
    {
        currentPrompt = &prompt;
        passwordDeclined = false;
        cupsSetPasswordCB2(askPassword, &m_asked);
    }
    ~PasswordScope()
    {
        currentPrompt = nullptr;
        cupsSetPasswordCB2(askPassword, &m_unused);
    }
    PasswordScope(const PasswordScope &) = delete;
    PasswordScope &operator=(const PasswordScope &) = delete;

private:
    int m_asked = 0;
    inline static int m_unused = 0;
};

class QueueRequest
{
public:
    explicit QueueRequest(const QString &printer) : m_printer(printer) {}

    /// Throws PrintFailed with the print system's `reason` and what the user can do about it.
    [[noreturn]] void fail(const QString &reason,
                           const QString &whatToDo = askOrChooseAnother) const
    {
        if (passwordDeclined)
            throw ReportError::cancelled();
        throw ReportError::error(ReportError::PrintFailed,
                                 QStringLiteral("The report could not be printed on %1: %2. %3")
                                     .arg(m_printer, reason, whatToDo));
    }

    void connect()
    {
        m_http.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                  30000, nullptr));
        if (!m_http)
            fail(QStringLiteral("the print server %1 cannot be reached (%2)")
                     .arg(QString::fromUtf8(cupsServer()), lastError()),
                 QStringLiteral("Start the print server or ask whoever looks after the printers; "
                                "meanwhile the report can be printed to a PDF file."));
    }

    /// Finds the queue (a printer or a class) and its address.
    void find()
    {
        const std::unique_ptr<cups_dest_t, DestFree> dest(
            cupsGetNamedDest(m_http.get(), m_printer.toUtf8().constData(), nullptr));
        if (!dest)
            fail(lastError(), QStringLiteral("Choose another printer."));
        const char *uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
        if (!uri)
            fail(QStringLiteral("the print system gives no address for it"));
        m_uri = uri;
        char scheme[32], user[256], host[256], resource[1024];
        int port = 0;
        if (httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user,
                            host, sizeof host, &port, resource,
                            sizeof resource) < HTTP_URI_STATUS_OK)
            fail(QStringLiteral("its address %1 cannot be read").arg(QString::fromUtf8(uri)));
        m_resource = resource;
    }

    /// Whether the printer is paused; fails when it does not accept jobs.
    bool requireAccepting()
    {
        Ipp request(ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES));
        addTarget(request.get());
        static const char *const wanted[] = {"printer-is-accepting-jobs", "printer-state",
                                             "printer-state-message"};
        ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3,
                      nullptr, wanted);
        const Ipp answer = ask(std::move(request));
        ipp_attribute_t *accepting =
            ippFindAttribute(answer.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        const QString message = textOf(answer.get(), "printer-state-message");
        if (accepting && !ippGetBoolean(accepting, 0))
            fail(message.isEmpty()
                     ? QStringLiteral("the printer does not accept jobs")
                     : QStringLiteral("the printer does not accept jobs (%1)").arg(message),
                 QStringLiteral("Choose another printer, or ask whoever looks after it to let it "
                                "accept jobs again."));
        return integerOf(answer.get(), "printer-state", IPP_TAG_ENUM, IPP_PSTATE_IDLE) ==
               IPP_PSTATE_STOPPED;
    }

    /// Sends the file and the job's attributes in one request; returns the job's number. A
    /// print server that wants a password answers the whole request with "unauthorised", after
    /// which libcups has asked for the password: the request is then sent again, whole.
    int send(const QString &path, const QString &title, const PrintQueue::Options &options,
             const ReportProgress &progress)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            fail(file.errorString());
        for (int tries = 1;; ++tries) {
            const Ipp answer = sendOnce(file, title, options, progress);
            if (answer && cupsLastError() <= IPP_STATUS_OK_CONFLICTING) {
                const int job = integerOf(answer.get(), "job-id", IPP_TAG_INTEGER, 0);
                if (job <= 0)
                    fail(QStringLiteral("the print system gave the job no number"));
                return job;
            }
            if (answer || httpGetStatus(m_http.get()) != HTTP_STATUS_UNAUTHORIZED ||
                tries == maxPasswordTries)
                fail(lastError());
        }
    }

    /// Fails when the print system has already cancelled or aborted the job.
    void requireKept(int job)
    {
        Ipp request(ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES));
        addTarget(request.get());
        ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
        static const char *const wanted[] = {"job-state", "job-state-message"};
        ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2,
                      nullptr, wanted);
        const Ipp answer = ask(std::move(request));
        const int state = integerOf(answer.get(), "job-state", IPP_TAG_ENUM, IPP_JSTATE_PENDING);
        if (state != IPP_JSTATE_CANCELED && state != IPP_JSTATE_ABORTED)
            return;
        const QString message = textOf(answer.get(), "job-state-message");
        const QString ended = state == IPP_JSTATE_CANCELED
                                  ? QStringLiteral("the print system cancelled the job")
                                  : QStringLiteral("the print system aborted the job");
        fail(message.isEmpty() ? ended : QStringLiteral("%1 (%2)").arg(ended, message),
             QStringLiteral("Ask whoever looks after the printer why (the print server's log "
                            "tells), or choose another printer."));
    }

private:
    /// How many times a job is sent to a print server that wants a password: three passwords, as
    /// libcups sends a password the server did not take once more before it asks again.
    static constexpr int maxPasswordTries = 6;

    Ipp jobRequest(const QString &title, const PrintQueue::Options &options) const
    {
        Ipp request(ippNewRequest(IPP_OP_PRINT_JOB));
        addTarget(request.get());
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                     title.toUtf8().constData());
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                     "application/pdf");
        cups_option_t *cupsOptions = nullptr;
        int count = 0;
        for (const auto &[name, value] : options)
            count = cupsAddOption(name.toUtf8().constData(), value.toUtf8().constData(), count,
                                  &cupsOptions);
        cupsEncodeOptions2(request.get(), count, cupsOptions, IPP_TAG_OPERATION);
        cupsEncodeOptions2(request.get(), count, cupsOptions, IPP_TAG_JOB);
        cupsFreeOptions(count, cupsOptions);
        return request;
    }

    /// Sends the job with the file from its start; the print server's answer, none when it
    /// refused the request (its HTTP status tells why).
    Ipp sendOnce(QFile &file, const QString &title, const PrintQueue::Options &options,
                 const ReportProgress &progress)
    {
        if (!file.seek(0))
            fail(file.errorString());
        const qint64 size = file.size();
        const int kilobytes = int((size + 1023) / 1024);
        const Ipp request = jobRequest(title, options);
        http_status_t status = cupsSendRequest(m_http.get(), request.get(), m_resource.constData(),
                                               CUPS_LENGTH_VARIABLE);
        if (status == HTTP_STATUS_UNAUTHORIZED)
            return {};
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        qint64 sent = 0;
        while (status == HTTP_STATUS_CONTINUE && sent < size) {
            // A cancel closes the connection before the last byte, and the server drops the
            // request: no job is made.
            if (progress && !progress(int(sent / 1024), kilobytes))
                throw ReportError::cancelled();
            const qint64 read = file.read(chunk.data(), chunk.size());
            if (read <= 0)
                fail(file.errorString());
            status = cupsWriteRequestData(m_http.get(), chunk.constData(), size_t(read));
            sent += read;
        }
        return Ipp(cupsGetResponse(m_http.get(), m_resource.constData()));
    }

    void addTarget(ipp_t *request) const
    {
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                     m_uri.constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                     cupsUser());
    }

    Ipp ask(Ipp request) const
    {
        // cupsDoRequest takes the request and frees it.
        Ipp answer(cupsDoRequest(m_http.get(), request.release(), m_resource.constData()));
        if (!answer || cupsLastError() > IPP_STATUS_OK_CONFLICTING)
            fail(lastError());
        return answer;
    }

    QString m_printer;
    Http m_http;
    QByteArray m_uri;
    QByteArray m_resource;
};

} // namespace

PrintQueue::PrintQueue(QString name) : m_name(std::move(name)) {}

PrintQueue::Job PrintQueue::print(const QString &path, const QString &title, const Options &options,
                                  const ReportProgress &progress,
                                  const PasswordPrompt &password) const
{
    const PasswordScope asking(password);
    QueueRequest request(m_name);
    if (m_name.isEmpty())
        request.fail(QStringLiteral("no printer was chosen"));
    request.connect();
    request.find();
    Job job;
    job.printerPaused = request.requireAccepting();
    job.id = request.send(path, title, options, progress);
    request.requireKept(job.id);
    return job;
}
