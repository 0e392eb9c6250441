/*
 * Follows print jobs on the print server from a thread of its own and hands what it finds to the
 * thread that made the follower. follow() queues a job with its "sent" note and starts the thread
 * unless one is running. The thread, State::follow, wakes every interval(), copies the job list,
 * asks the server about each copy through JobLook without the lock, then merges the told flags and
 * notes back and drops jobs that are over. A timer on the owning thread drains the found notes and
 * emits told(). The State is shared by the follower, its thread and the late notices, so any of
 * them may outlive the others.
 */
#include "platform/report/PrintJobFollower.h"

#include "platform/report/IppMessage.h"
#include "platform/report/PrintServerConnection.h"
#include "platform/report/PrintServerThread.h"

#include <QList>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cups/cups.h>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Atomic because the follower's thread reads it while setInterval() may be called on another
// thread; 3000 means 3 seconds.
std::atomic<std::chrono::milliseconds::rep> intervalMs{3000};

/// How long the follower, going, waits for its thread before it leaves it to end on its own.
constexpr auto stopWait = 1s;
/// How often the window's thread takes what the follower's thread found.
constexpr auto tellInterval = 200ms;

QString withReason(const QString &text, const QString &reason)
{
    // An empty reason leaves the text as it is; "the printer was paused" with the reason "out of
    // paper" becomes "the printer was paused (out of paper)".
    return reason.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, reason);
}

/// A job followed, with the print server it is on.
struct Followed
{
    FollowedJob job;
    // The address of the thread that called follow(), applied on the follower's thread before each
    // look.
    PrintServerAddress address;
    /// The user was told that its printer is paused (at the print, or since).
    bool pausedTold = false;
    /// The user was told that the print system holds it.
    bool heldTold = false;
};

/// What asking the server about a job found.
struct Look
{
    /// The job is done (or gone), or ended badly: it is followed no further.
    bool over = false;
    /// What the user is to be told, if anything.
    std::optional<PrintJobNote> told;
};

/// Asks the print server of this thread about `followed`'s job and its printer.
class JobLook
{
public:
    // The connection is given the State's stop flag, which the follower's destructor sets.
    JobLook(Followed &followed, int *stop) : m_followed(followed), m_server(stop) {}

    /// Nothing when the server does not answer: it is asked again later.
    std::optional<Look> look()
    {
        // Returning nullopt makes the caller use an empty Look, so the job stays followed and is
        // asked again next round.
        if (!m_server.open())
            return std::nullopt;
        char host[256];
        httpGetHostname(m_server.http(), host, sizeof host);
        // An instance such as "office/duplex" is asked of its queue, "office".
        const QByteArray queue = m_followed.job.printer.section(u'/', 0, 0).toUtf8();
        char uri[1024];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, host, ippPort(),
                         "/printers/%s", queue.constData());
        m_uri = uri;
        m_resource = "/printers/" + queue;

        Ipp job = ask(IPP_OP_GET_JOB_ATTRIBUTES,
                      {"job-state", "job-state-message", "job-printer-state-message"});
        // A job the server no longer knows is over with nothing told; any other failure is retried
        // later.
        if (!job)
            return cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND ? std::optional(Look{true, {}})
                                                                 : std::nullopt;
        // A missing job-state reads as pending, so the job goes on to the printer check.
        const int state = ippInteger(job.get(), "job-state", IPP_TAG_ENUM, IPP_JSTATE_PENDING);
        if (state == IPP_JSTATE_COMPLETED)
            return Look{true, note(PrintJobNote::State::Done,
                                   QStringLiteral("The report \"%1\" was printed on %2.")
                                       .arg(m_followed.job.title, m_followed.job.printer))};
        if (state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED)
            return Look{true, note(state == IPP_JSTATE_CANCELED ? PrintJobNote::State::Cancelled
                                                                : PrintJobNote::State::Aborted,
                                   ended(job.get(), state))};
        if (state == IPP_JSTATE_HELD) {
            // A held job is told once; heldTold stays set while it remains held.
            if (m_followed.heldTold)
                return Look{};
            m_followed.heldTold = true;
            return Look{false, note(PrintJobNote::State::Held, heldText(job.get()))};
        }
        // Any state other than held clears the flag, so a job released and then held again is told
        // again.
        m_followed.heldTold = false;
        Ipp printer =
            ask(IPP_OP_GET_PRINTER_ATTRIBUTES, {"printer-state", "printer-state-message"});
        // Without an answer pausedTold is left as it was, so no round without answers tells a
        // pause twice.
        if (!printer)
            return std::nullopt;
        const bool paused =
            state == IPP_JSTATE_STOPPED || ippInteger(printer.get(), "printer-state", IPP_TAG_ENUM,
                                                      IPP_PSTATE_IDLE) == IPP_PSTATE_STOPPED;
        // Not paused clears pausedTold so that a later pause is told anew. For example, a job sent
        // to a paused printer starts with pausedTold true and is not told; once resumed the flag
        // clears; paused again, it is told.
        if (!paused || m_followed.pausedTold) {
            m_followed.pausedTold = paused;
            return Look{};
        }
        m_followed.pausedTold = true;
        return Look{false, note(PrintJobNote::State::Stopped,
                                pausedText(PrintServerConnection::pauseReason(
                                    ippText(printer.get(), "printer-state-message"))))};
    }

private:
    /// The server's answer to `operation` on the job's printer; none where it gave none.
    Ipp ask(ipp_op_t operation, std::initializer_list<const char *> wanted)
    {
        // The request is released into cupsDoRequest, which frees it.
        Ipp request(ippNewRequest(operation));
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                     m_uri.constData());
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name",
                     nullptr, cupsUser());
        if (operation == IPP_OP_GET_JOB_ATTRIBUTES)
            ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id",
                          m_followed.job.id);
        // The list keeps the names contiguous for ippAddStrings, with its size as their count.
        const QList<const char *> names(wanted);
        ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                      int(names.size()), nullptr, names.constData());
        m_server.restartWait();
        Ipp answer(cupsDoRequest(m_server.http(), request.release(), m_resource.constData()));
        // An error status is dropped so that callers see no answer; cupsLastError still holds it,
        // which lets look() recognise a job not found.
        if (answer && cupsLastError() > IPP_STATUS_OK_CONFLICTING)
            answer.reset();
        return answer;
    }

    QString ended(ipp_t *job, int state) const
    {
        return QStringLiteral("The report \"%1\" was not printed on %2: %3. Print it again, on "
                              "another printer if need be, or ask whoever looks after the "
                              "printer why (the print server's log tells).")
            .arg(m_followed.job.title, m_followed.job.printer, ippJobEnded(job, state));
    }

    PrintJobNote note(PrintJobNote::State state, const QString &text) const
    {
        return PrintJobNote{m_followed.job, state, text};
    }

    QString heldText(ipp_t *job) const
    {
        const QString reason = ippText(job, "job-state-message");
        return QStringLiteral("The report \"%1\" waits on %2 until it is released%3: the print "
                              "system holds it. Ask whoever looks after the printer to release "
                              "it, or print the report on another printer.")
            .arg(m_followed.job.title, m_followed.job.printer,
                 reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
    }

    QString pausedText(const QString &reason) const
    {
        return QStringLiteral("The report \"%1\" waits on %2: %3, and the report is printed "
                              "when it is resumed. Ask whoever looks after the printer, or print "
                              "the report on another printer.")
            .arg(m_followed.job.title, m_followed.job.printer,
                 withReason(QStringLiteral("the printer was paused"), reason));
    }

    Followed &m_followed;
    PrintServerConnection m_server;
    QByteArray m_uri;
    QByteArray m_resource;
};

} // namespace

struct PrintJobFollower::State
{
    // Guards jobs, found, thread and running; stop is also read without it.
    std::mutex mutex;
    std::condition_variable changed;
    /// Read by libcups without a lock; written through std::atomic_ref.
    int stop = 0;
    QList<Followed> jobs;
    QList<PrintJobNote> found;
    std::thread thread;
    bool running = false;

    // atomic_ref because libcups reads stop without taking the mutex.
    bool stopping() { return std::atomic_ref<int>(stop).load() != 0; }

    /// The follower's thread: looks at each job every interval() until none is left.
    void follow()
    {
        std::unique_lock lock(mutex);
        while (!stopping() && !jobs.isEmpty()) {
            // Waits a full interval before each look, including the first; the predicate sends a
            // wakeup without stop back to waiting.
            changed.wait_for(lock, PrintJobFollower::interval(), [&] { return stopping(); });
            // A copy, so the server is asked without the lock while follow() may append jobs.
            QList<Followed> looked = jobs;
            lock.unlock();
            QList<Look> looks;
            // A break on stopping leaves looks shorter than looked; only that prefix is merged
            // back.
            for (Followed &followed : looked) {
                followed.address.apply();
                // No answer becomes a Look that is not over and tells nothing.
                looks << JobLook(followed, &stop).look().value_or(Look{});
                if (stopping())
                    break;
            }
            lock.lock();
            for (qsizetype i = 0; i < looks.size(); ++i) {
                if (looks[i].told)
                    found << *looks[i].told;
                // Jobs added meanwhile come after those looked at.
                jobs[i].pausedTold = looked[i].pausedTold;
                jobs[i].heldTold = looked[i].heldTold;
            }
            // Removing from the back keeps lower indices valid: with jobs 0 and 2 over, 2 goes
            // first, then 0.
            for (qsizetype i = looks.size() - 1; i >= 0; --i) {
                if (looks[i].over)
                    jobs.removeAt(i);
            }
        }
        // Set under the lock, so a later follow() joins this ended thread and starts another, and
        // the destructor's wait sees it.
        running = false;
        changed.notify_all();
    }
};

PrintJobFollower::PrintJobFollower(QObject *parent)
    : QObject(parent), m_state(std::make_shared<State>())
{
    // Owned by the follower, so tellFound runs on the follower's thread every 200 ms.
    auto *tell = new QTimer(this);
    tell->setInterval(tellInterval);
    connect(tell, &QTimer::timeout, this, &PrintJobFollower::tellFound);
    tell->start();
}

PrintJobFollower::~PrintJobFollower()
{
    std::unique_lock lock(m_state->mutex);
    // Set under the lock and then notified, so a thread in wait_for wakes and leaves its loop.
    std::atomic_ref<int>(m_state->stop).store(1);
    m_state->changed.notify_all();
    // Waits at most stopWait for the thread to end.
    m_state->changed.wait_for(lock, stopWait, [&] { return !m_state->running; });
    // No thread was ever started, so there is nothing to join.
    if (!m_state->thread.joinable())
        return;
    if (m_state->running) {
        m_state->thread.detach(); // it holds the state, and ends on its own
        return;
    }
    lock.unlock();
    m_state->thread.join();
}

void PrintJobFollower::follow(const FollowedJob &job)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->found << PrintJobNote{
        job, PrintJobNote::State::Sent,
        job.printerPaused
            ? QStringLiteral("The report \"%1\" waits on %2, which is paused: it is "
                             "printed when the printer is resumed.")
                  .arg(job.title, job.printer)
            : QStringLiteral("The report \"%1\" was sent to %2.").arg(job.title, job.printer)};
    // pausedTold starts as printerPaused: the sent note already told of a paused printer, so the
    // first look does not tell it again.
    m_state->jobs << Followed{job, PrintServerAddress::ofThisThread(), job.printerPaused};
    // A running thread picks the new job up at its next round.
    if (m_state->running)
        return;
    if (m_state->thread.joinable())
        m_state->thread.join(); // ended: it no longer takes the lock
    m_state->running = true;
    // The lambda holds its own shared_ptr, so a detached thread keeps the State alive.
    m_state->thread = std::thread([state = m_state] { state->follow(); });
}

int PrintJobFollower::following() const
{
    const std::lock_guard lock(m_state->mutex);
    // Counts jobs not yet over, including those whose look is under way.
    return int(m_state->jobs.size());
}

std::chrono::milliseconds PrintJobFollower::interval()
{
    return std::chrono::milliseconds(intervalMs.load());
}

void PrintJobFollower::setInterval(std::chrono::milliseconds interval)
{
    intervalMs.store(interval.count());
}

PrintQueue::LateNotice PrintJobFollower::lateNotice(const FollowedJob &job) const
{
    // Holds the state: the print's thread may tell after the follower went.
    return [state = m_state, job](bool cancelled, const QString &text) {
        // Appends like the follower's thread; the note is emitted only if a follower remains to
        // drain it.
        const std::lock_guard lock(state->mutex);
        state->found << PrintJobNote{
            job, cancelled ? PrintJobNote::State::Cancelled : PrintJobNote::State::Sent, text};
    };
}

void PrintJobFollower::tellFound()
{
    QList<PrintJobNote> found;
    {
        const std::lock_guard lock(m_state->mutex);
        // Swapping empties found under the lock, and emitting after unlocking lets slots call
        // follow() or following(), which take the same mutex, without deadlock.
        found.swap(m_state->found);
    }
    for (const PrintJobNote &note : std::as_const(found))
        emit told(note);
}
