#include "platform/report/PrintQueue.h"

#include "platform/report/IppMessage.h"
#include "platform/report/PrintServerConnection.h"
#include "platform/report/PrintServerThread.h"
#include "platform/report/ReportError.h"

#include <QFile>
#include <QThread>
#include <atomic>
#include <cups/cups.h>
#include <memory>
#include <mutex>
#include <optional>

namespace {

/// How long a job is watched after the print server took it.
std::atomic<std::chrono::milliseconds::rep> jobWatchMs{4000};

/// What to do about most failures: another printer, or the person who keeps the printers.
const QString askOrChooseAnother =
    QStringLiteral("Choose another printer, or ask whoever looks after the printers.");

/// A print that failed: "The report could not be printed on <printer>: <reason>. <whatToDo>"
DataError printFailed(const QString &printer, const QString &reason, const QString &whatToDo)
{
    return ReportError::error(ReportError::PrintFailed,
                              QStringLiteral("The report could not be printed on %1: %2. %3")
                                  .arg(printer, reason, whatToDo));
}

/// A print whose whole job the print server had when it stopped answering, for `reason`.
DataError notKnown(const QString &printer, const QString &reason)
{
    return ReportError::error(
        ReportError::PrintFailed,
        QStringLiteral("Whether the report is printed on %1 is not known: %2, after the whole "
                       "report was sent to it. It may still print it once it answers: look at "
                       "the printer's queue before you print again, or ask whoever looks after "
                       "the printers.")
            .arg(printer, reason));
}

QString cancelledWhileUnanswered()
{
    return QStringLiteral("the print server %1 had not answered when the wait was cancelled")
        .arg(PrintServerConnection::serverName());
}

/// How long a job the user cancelled, which the server was sent whole, is waited for on its
/// thread, so that it is cancelled once the server names it: a server stopped for a while
/// prints it when it goes on.
constexpr std::chrono::minutes cancelOutlasts(30);

/// What a print on a print server thread tells the thread that waits for it.
struct QueueOutcome
{
    PrintQueue::Job job;
    /// The server was sent the whole Print-Job request: it may make the job whatever becomes
    /// of its answer.
    std::atomic<bool> sentWhole{false};

    /// What became of the user's cancel of a job the server had: told here while the waiting
    /// thread waits, else (`left`) through the print's LateNotice.
    std::mutex mutex;
    std::optional<QString> cancelTold;
    bool left = false;
};

/// What the user is told of a cancelled print whose job the server had: that it was cancelled
/// there, that the printer had printed it already, or why not and how to stop it.
QString cancelOutcome(const QString &title, const QString &printer, const QString &failure,
                      bool printed)
{
    if (printed)
        return QStringLiteral("The print of \"%1\" could not be cancelled: %2 had printed it "
                              "already when the print server %3 took the cancel.")
            .arg(title, printer, PrintServerConnection::serverName());
    if (failure.isEmpty())
        return QStringLiteral("The print of \"%1\" was cancelled on the print server %2: nothing "
                              "of it is printed.")
            .arg(title, PrintServerConnection::serverName());
    return QStringLiteral("The print of \"%1\" could not be cancelled on the print server %2 "
                          "(%3), so %4 prints it. To stop it, cancel the job \"%1\" in the "
                          "printer's queue, or ask whoever looks after the printers.")
        .arg(title, PrintServerConnection::serverName(), failure, printer);
}

/// A print on a print server thread: asks the queue, sends the job and watches it.
class QueueRequest
{
public:
    QueueRequest(const QString &printer, const PrintServerTask &task, QueueOutcome &outcome)
        : m_printer(printer), m_task(task), m_outcome(outcome), m_server(task.stopFlag())
    {
        // The print system asks this thread's callback for a password.
        cupsSetPasswordCB2(askPassword, this);
    }
    ~QueueRequest() { cupsSetPasswordCB2(nullptr, nullptr); }
    QueueRequest(const QueueRequest &) = delete;
    QueueRequest &operator=(const QueueRequest &) = delete;

    /// Throws PrintFailed with the print system's `reason` and what the user can do about it.
    [[noreturn]] void fail(const QString &reason,
                           const QString &whatToDo = askOrChooseAnother) const
    {
        if (m_passwordDeclined)
            throw ReportError::cancelled();
        throw printFailed(m_printer, reason, whatToDo);
    }

    /// Fails for a call on the connection that failed: cancelled by the user, a server that
    /// does not answer or broke the connection off, or the print system's reason.
    [[noreturn]] void failOnServer(const QString &whatToDo = askOrChooseAnother) const
    {
        const bool unanswered = m_server.timedOut() || m_server.cancelled() || m_server.brokeOff();
        if (m_outcome.sentWhole && unanswered && !m_passwordDeclined)
            // The server holds the whole request and may still make the job once it answers.
            throw notKnown(m_printer,
                           m_server.cancelled() ? cancelledWhileUnanswered() : m_server.failure());
        if (m_server.cancelled())
            throw ReportError::cancelled();
        const bool unreachable = unanswered || m_server.http() == nullptr;
        fail(m_server.failure(),
             unreachable ? PrintServerConnection::whatToDoUnreachable() : whatToDo);
    }

    void connect()
    {
        if (!m_server.open())
            failOnServer();
    }

    /// Finds the queue (a printer or a class) and its address; tells in `job` whether the
    /// printer is paused, and why. Fails when it does not accept jobs.
    void find(PrintQueue::Job &job)
    {
        char uri[1024];
        char host[256];
        httpGetHostname(m_server.http(), host, sizeof host);
        // An instance ("queue/instance") prints on its queue.
        const QByteArray queue = m_printer.section(u'/', 0, 0).toUtf8();
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, host, ippPort(),
                         "/printers/%s", queue.constData());
        m_uri = uri;
        m_resource = "/printers/" + queue;
        Ipp request(ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES));
        addTarget(request.get());
        static const char *const wanted[] = {"printer-uri-supported", "printer-is-accepting-jobs",
                                             "printer-state", "printer-state-message"};
        ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4,
                      nullptr, wanted);
        const Ipp answer = ask(std::move(request), QStringLiteral("Choose another printer."));
        ipp_attribute_t *supported =
            ippFindAttribute(answer.get(), "printer-uri-supported", IPP_TAG_URI);
        if (!supported)
            fail(QStringLiteral("the print system gives no address for it"));
        m_uri = ippGetString(supported, 0, nullptr);
        char scheme[32], user[256], resource[1024];
        int port = 0;
        if (httpSeparateURI(HTTP_URI_CODING_ALL, m_uri.constData(), scheme, sizeof scheme, user,
                            sizeof user, host, sizeof host, &port, resource,
                            sizeof resource) < HTTP_URI_STATUS_OK)
            fail(QStringLiteral("its address %1 cannot be read").arg(QString::fromUtf8(m_uri)));
        m_resource = resource;
        ipp_attribute_t *accepting =
            ippFindAttribute(answer.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        const QString message = ippText(answer.get(), "printer-state-message");
        if (accepting && !ippGetBoolean(accepting, 0))
            fail(message.isEmpty()
                     ? QStringLiteral("the printer does not accept jobs")
                     : QStringLiteral("the printer does not accept jobs (%1)").arg(message),
                 QStringLiteral("Choose another printer, or ask whoever looks after it to let it "
                                "accept jobs again."));
        job.printerPaused = ippInteger(answer.get(), "printer-state", IPP_TAG_ENUM,
                                       IPP_PSTATE_IDLE) == IPP_PSTATE_STOPPED;
        if (job.printerPaused)
            job.printerReason = PrintServerConnection::pauseReason(message);
    }

    /// Sends the file and the job's attributes in one request; returns the job's number. A
    /// print server that wants a password answers the whole request with "unauthorised", after
    /// which libcups has asked for the password: the request is then sent again, whole.
    int send(const QString &path, const QString &title, const PrintQueue::Options &options)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            fail(file.errorString());
        for (int tries = 1;; ++tries) {
            const Ipp answer = sendOnce(file, title, options);
            if (answer && cupsLastError() <= IPP_STATUS_OK_CONFLICTING) {
                const int job = ippInteger(answer.get(), "job-id", IPP_TAG_INTEGER, 0);
                if (job <= 0)
                    fail(QStringLiteral("the print system gave the job no number"));
                return job;
            }
            if (answer)
                fail(PrintServerConnection::lastError());
            if (httpGetStatus(m_server.http()) != HTTP_STATUS_UNAUTHORIZED ||
                tries == maxPasswordTries)
                failOnServer();
        }
    }

    /// Watches the job for its first moments (PrintQueue::jobWatch()): fails when the print
    /// system cancels or aborts it meanwhile, with its reason. A job done meanwhile ends the
    /// watch; so does the user's cancel, after which the job is cancelled (cancel()).
    void watch(int job)
    {
        const auto end = std::chrono::steady_clock::now() + PrintQueue::jobWatch();
        for (;;) {
            // A server that stops answering now has the job all the same.
            const std::optional<int> state = jobState(job);
            if (!state || *state == IPP_JSTATE_COMPLETED || std::chrono::steady_clock::now() >= end)
                return;
            for (int i = 0; i < 5; ++i) {
                if (m_task.stopping())
                    return;
                QThread::msleep(50);
            }
        }
    }

    /// Cancels the job `job` on the server for the user who cancelled the print (a connection
    /// of its own, which the cancel does not end), and tells how that went, on the waiting
    /// thread or, where it left, through `late`.
    void cancel(int job, const QString &title, const PrintQueue::LateNotice &late)
    {
        PrintServerConnection server;
        QString failure;
        bool printed = false;
        if (server.open()) {
            Ipp request(ippNewRequest(IPP_OP_CANCEL_JOB));
            addTarget(request.get());
            ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
            server.restartWait();
            const Ipp answer(
                cupsDoRequest(server.http(), request.release(), m_resource.constData()));
            if (!answer) {
                failure = server.failure();
            } else if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
                failure = PrintServerConnection::lastError();
                // A job that is done can no longer be cancelled: the printer printed it while
                // the server did not answer.
                printed = cupsLastError() == IPP_STATUS_ERROR_NOT_POSSIBLE &&
                          endState(server, job) == IPP_JSTATE_COMPLETED;
            }
        } else {
            failure = server.failure();
        }
        const QString told = cancelOutcome(title, m_printer, failure, printed);
        const std::lock_guard lock(m_outcome.mutex);
        if (m_outcome.left) {
            if (late)
                late(failure.isEmpty(), told);
        } else {
            m_outcome.cancelTold = told;
        }
    }

private:
    /// How many times a job is sent to a print server that wants a password: three passwords, as
    /// libcups sends a password the server did not take once more before it asks again.
    static constexpr int maxPasswordTries = 6;

    /// The state of job `job` as `server` tells it; 0 where it does not answer.
    int endState(PrintServerConnection &server, int job) const
    {
        Ipp request(ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES));
        addTarget(request.get());
        ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                     nullptr, "job-state");
        server.restartWait();
        const Ipp answer(cupsDoRequest(server.http(), request.release(), m_resource.constData()));
        return answer ? ippInteger(answer.get(), "job-state", IPP_TAG_ENUM, 0) : 0;
    }

    /// The job's state, none where the server did not answer; fails when the print system has
    /// cancelled or aborted it.
    std::optional<int> jobState(int job)
    {
        Ipp request(ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES));
        addTarget(request.get());
        ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
        static const char *const wanted[] = {"job-state", "job-state-message",
                                             "job-printer-state-message"};
        ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3,
                      nullptr, wanted);
        m_server.restartWait();
        const Ipp answer(cupsDoRequest(m_server.http(), request.release(), m_resource.constData()));
        if (!answer)
            return std::nullopt;
        const int state = ippInteger(answer.get(), "job-state", IPP_TAG_ENUM, IPP_JSTATE_PENDING);
        if (state != IPP_JSTATE_CANCELED && state != IPP_JSTATE_ABORTED)
            return state;
        fail(ippJobEnded(answer.get(), state),
             QStringLiteral("Nothing was printed. Ask whoever looks after the printer why (the "
                            "print server's log tells), or choose another printer."));
    }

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
    /// refused the request (its HTTP status tells why) or did not answer.
    Ipp sendOnce(QFile &file, const QString &title, const PrintQueue::Options &options)
    {
        if (!file.seek(0))
            fail(file.errorString());
        const qint64 size = file.size();
        m_outcome.sentWhole = false;
        const int total = int((size + 1023) / 1024);
        m_task.setProgress(0, total);
        const Ipp request = jobRequest(title, options);
        m_server.restartWait();
        http_status_t status = cupsSendRequest(m_server.http(), request.get(),
                                               m_resource.constData(), CUPS_LENGTH_VARIABLE);
        if (status == HTTP_STATUS_UNAUTHORIZED)
            return {};
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        qint64 sent = 0;
        while (status == HTTP_STATUS_CONTINUE && sent < size) {
            // A cancel closes the connection before the last byte, and the server drops the
            // request: no job is made.
            if (m_task.stopping())
                throw ReportError::cancelled();
            const qint64 read = file.read(chunk.data(), chunk.size());
            if (read <= 0)
                fail(file.errorString());
            m_server.restartWait();
            status = cupsWriteRequestData(m_server.http(), chunk.constData(), size_t(read));
            sent += read;
            m_task.setProgress(int(sent / 1024), total);
        }
        m_outcome.sentWhole = status == HTTP_STATUS_CONTINUE && sent >= size;
        if (m_server.cancelled() || m_server.timedOut())
            failOnServer();
        // The server makes the job of what it has whole: a cancel from now on waits for the
        // answer that names the job, to cancel it.
        if (m_outcome.sentWhole)
            m_server.outlastStop(cancelOutlasts);
        m_server.restartWait();
        return Ipp(cupsGetResponse(m_server.http(), m_resource.constData()));
    }

    void addTarget(ipp_t *request) const
    {
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                     m_uri.constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                     cupsUser());
    }

    /// Asks the server; fails with its reason (`whatToDo` where the server answered) when the
    /// request failed.
    Ipp ask(Ipp request, const QString &whatToDo = askOrChooseAnother)
    {
        m_server.restartWait();
        // cupsDoRequest takes the request and frees it.
        Ipp answer(cupsDoRequest(m_server.http(), request.release(), m_resource.constData()));
        if (!answer)
            failOnServer(whatToDo);
        if (cupsLastError() > IPP_STATUS_OK_CONFLICTING)
            fail(PrintServerConnection::lastError(), whatToDo);
        return answer;
    }

    /// The print system's call for a password: asks the prompt of the thread that waits,
    /// telling it when the password given before was not taken; no password ends the request.
    static const char *askPassword(const char *, http_t *http, const char *, const char *,
                                   void *data)
    {
        auto &request = *static_cast<QueueRequest *>(data);
        request.m_password.fill('\0');
        request.m_password.clear();
        char host[256];
        httpGetHostname(http, host, sizeof host);
        const std::optional<QString> given = request.m_task.askPassword(
            {QString::fromUtf8(host), QString::fromUtf8(cupsUser()), request.m_asked++ > 0});
        if (!given) {
            request.m_passwordDeclined = true;
            return nullptr;
        }
        request.m_password = given->toUtf8();
        return request.m_password.constData();
    }

    QString m_printer;
    const PrintServerTask &m_task;
    QueueOutcome &m_outcome;
    PrintServerConnection m_server;
    /// The password given, kept while libcups uses it; and how many were asked for.
    QByteArray m_password;
    int m_asked = 0;
    /// The user declined to give the password asked for.
    bool m_passwordDeclined = false;
    QByteArray m_uri;
    QByteArray m_resource;
};

} // namespace

PrintQueue::PrintQueue(QString name) : m_name(std::move(name)) {}

PrintQueue::Job PrintQueue::print(const QString &path, const QString &title, const Options &options,
                                  const ReportProgress &progress, const PasswordPrompt &password,
                                  const LateNotice &late) const
{
    if (m_name.isEmpty())
        throw printFailed(m_name, QStringLiteral("no printer was chosen"), askOrChooseAnother);
    auto outcome = std::make_shared<QueueOutcome>();
    const bool ended = RunOnPrintServerThread(
        [printer = m_name, path, title, options, outcome, late](const PrintServerTask &task) {
            QueueRequest request(printer, task, *outcome);
            try {
                request.connect();
                request.find(outcome->job);
                outcome->job.id = request.send(path, title, options);
            } catch (const DataError &error) {
                // A job cancelled whose server never answered: the user was told it may print.
                const std::lock_guard lock(outcome->mutex);
                if (outcome->left && outcome->sentWhole && late)
                    late(false, error.description());
                throw;
            }
            // A paused printer holds the job: nothing becomes of it until it is resumed.
            if (!outcome->job.printerPaused && !task.stopping())
                request.watch(outcome->job.id);
            if (task.stopping())
                request.cancel(outcome->job.id, title, late);
        },
        progress, password);
    {
        const std::lock_guard lock(outcome->mutex);
        if (outcome->cancelTold)
            throw ReportError::error(ReportError::Cancelled, *outcome->cancelTold);
        outcome->left = !ended;
    }
    if (ended)
        return outcome->job;
    // Left to its thread, still waiting for the server.
    if (outcome->sentWhole)
        throw ReportError::error(
            ReportError::Cancelled,
            QStringLiteral("The print server %1 has the whole report \"%2\" but had not answered "
                           "when you cancelled, so it may still print it on %3. Tessivo cancels "
                           "the job there as soon as the server answers, and tells you; should "
                           "Tessivo end before that, cancel the job \"%2\" in the printer's queue, "
                           "or ask whoever looks after the printers.")
                .arg(PrintServerConnection::serverName(), title, m_name));
    throw ReportError::cancelled();
}

std::chrono::milliseconds PrintQueue::jobWatch()
{
    return std::chrono::milliseconds(jobWatchMs.load());
}

void PrintQueue::setJobWatch(std::chrono::milliseconds watch)
{
    jobWatchMs.store(watch.count());
}
