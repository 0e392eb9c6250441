#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

/// The requests to end that the system sends a program: SIGTERM (a desktop's logout, a
/// shutdown), SIGHUP (its terminal closed) and SIGINT (Ctrl+C in its terminal), told by the
/// signal requested() once control is back in the event loop of the thread that made the
/// object. The signal handler only writes the signal's number to a socket pair, which a
/// QSocketNotifier reads: no work runs inside the handler, and the program ends by its own
/// close. While the object lives those signals no longer end the process at once; a second one
/// does, as the system's default (the program did not end in time). One object per process.
class EndRequests : public QObject
{
    Q_OBJECT

public:
    explicit EndRequests(QObject *parent = nullptr);
    ~EndRequests() override;
    EndRequests(const EndRequests &) = delete;
    EndRequests &operator=(const EndRequests &) = delete;

signals:
    /// The system asked the program to end with the signal `signal`.
    void requested(int signal);

private:
    void readRequest();

    QSocketNotifier *m_notifier = nullptr;
};
