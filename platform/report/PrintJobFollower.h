#pragma once

#include "platform/report/PrintQueue.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

/// A job the print server took for a print that returned: followed until it is done.
struct FollowedJob
{
    /// The queue it went to, as the user chose it.
    QString printer;
    int id = 0;
    /// The report's title, by which the user knows the job.
    QString title;
    /// The printer was paused when the job was taken, and the user was told so then.
    bool printerPaused = false;
};

/// What became of a print's job, as the user is told it.
struct PrintJobNote
{
    enum class State {
        /// The print server took the job.
        Sent,
        /// The print system holds it until it is released.
        Held,
        /// It waits on a printer that is paused.
        Stopped,
        /// It was printed.
        Done,
        /// The print system, or the user, cancelled it.
        Cancelled,
        /// The print system aborted it.
        Aborted,
    };
    FollowedJob job;
    State state = State::Sent;
    /// The whole sentence: the report, the printer, what became of the job and what to do.
    QString text;
    QDateTime at = QDateTime::currentDateTime();

    /// The job ended without being printed.
    bool endedBadly() const { return state == State::Cancelled || state == State::Aborted; }
};

/// Follows the jobs that prints handed to the print server until each is done, since a print
/// returns once the server took its job, and a printer may hold it or fail long after: a queue
/// that holds jobs until they are released, a backend that stops its queue (the printer's
/// reason, such as its state message, tells why), a printer switched off that makes the print
/// system cancel or abort the job. Each change is told through told(), on the thread that made
/// the follower:
/// - a job held, "The report "<title>" waits on <printer> until it is released...";
/// - a job that waits on a printer that was paused since it was taken, with the printer's
///   reason; told again only once the printer was resumed and paused anew;
/// - a job the print system cancelled or aborted, with its reason ("The report "<title>" was
///   not printed on <printer>: the print system cancelled the job (<reason>)...");
/// - a job printed: "The report "<title>" was printed on <printer>.".
/// A job done, or gone from the server, is followed no further; a server that does not answer
/// is asked again later.
///
/// The server is asked every interval() on a thread of its own (RunOnPrintServerThread's
/// address of the thread that calls follow()), never the window's. Going, the follower stops
/// its thread; a wait for the server still under way is left to end on its own.
class PrintJobFollower : public QObject
{
    Q_OBJECT
public:
    explicit PrintJobFollower(QObject *parent = nullptr);
    ~PrintJobFollower() override;
    PrintJobFollower(const PrintJobFollower &) = delete;
    PrintJobFollower &operator=(const PrintJobFollower &) = delete;

    /// Follows `job` on the print server this thread reaches now; tells it sent.
    void follow(const FollowedJob &job);
    /// A print's late notice (PrintQueue::print) of `job`, whose text it tells as it tells what
    /// it found: a job cancelled on the server, or one that could not be and prints.
    PrintQueue::LateNotice lateNotice(const FollowedJob &job) const;
    /// The jobs followed that are not done yet.
    int following() const;

    /// How often the print server is asked (3 seconds unless set).
    static std::chrono::milliseconds interval();
    /// Sets interval() for the whole program (tests shorten it).
    static void setInterval(std::chrono::milliseconds interval);

signals:
    /// What became of a followed job.
    void told(const PrintJobNote &note);

private:
    struct State;

    /// Emits what the thread found.
    void tellFound();

    std::shared_ptr<State> m_state;
};
