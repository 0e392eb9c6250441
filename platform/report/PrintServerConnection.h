#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

struct _http_s;

/// A connection to the print server libcups reaches (the CUPS_SERVER variable, the user's
/// client.conf, or the local scheduler) on which the program never waits without bound: a
/// print server that stops answering (a scheduler stopped, a host gone) must not freeze the
/// program. It is used on a print server thread (RunOnPrintServerThread), never the window's.
///
/// Each wait for the server (to connect, to take what is sent, to answer) lasts at most
/// patience() from its start (restartWait()); the stop flag of the thread that waits for this
/// one (PrintServerTask::stopFlag()) ends it within a tenth of a second, as cancelled. After a
/// call of libcups on http() failed, failure() tells why in the user's words and names the
/// server: it does not answer, it broke the connection off, or the print system's own reason;
/// never an empty, "Success" or "successful-ok" one.
class PrintServerConnection
{
public:
    explicit PrintServerConnection(int *stop = nullptr);
    ~PrintServerConnection();
    PrintServerConnection(const PrintServerConnection &) = delete;
    PrintServerConnection &operator=(const PrintServerConnection &) = delete;

    /// Connects; false when the server cannot be reached or does not take the connection
    /// (failure() tells why, with the system's reason: "Connection refused" for a host where no
    /// print server runs).
    bool open();
    /// The connection, for libcups's calls; null before open() succeeded.
    _http_s *http() const { return m_http.get(); }

    /// Starts the bound of the next wait anew: before each request, and each piece of a file
    /// sent.
    void restartWait();
    /// From now on the stop flag no longer ends a wait: once it is set, each wait lasts up to
    /// `patience` instead of patience(). For the answer that names a job the server was sent
    /// whole, which a cancel must learn to cancel the job.
    void outlastStop(std::chrono::milliseconds patience) { m_outlast = patience; }
    /// The last wait ended because the stop flag was set (the user cancelled).
    bool cancelled() const { return m_cancelled; }
    /// The last wait ended because the server did not answer within patience().
    bool timedOut() const { return m_timedOut; }

    /// The last call failed without an answer of the server's: the connection broke off, or
    /// the server closed it before it answered.
    bool brokeOff() const;
    /// Why the last call on the connection (or open()) failed.
    QString failure() const;
    /// What the user can do when the server cannot be reached or does not answer.
    static QString whatToDoUnreachable();

    /// The print server as the user is told it: its host, with the port where it is not the
    /// usual one, or the local socket's path.
    static QString serverName();
    /// A paused printer's state message as the reason it is paused: empty where the message
    /// only says that it is paused (the print system's own word when it was given none).
    static QString pauseReason(const QString &stateMessage);
    /// The print system's words for its last failure, without a closing full stop.
    static QString lastError();
    /// How long one wait for the print server lasts at most (15 seconds unless set).
    static std::chrono::milliseconds patience();
    /// Sets patience() for the whole program (tests shorten it).
    static void setPatience(std::chrono::milliseconds patience);

private:
    struct HttpClose
    {
        void operator()(_http_s *http) const;
    };

    static int onSilence(_http_s *http, void *connection);
    /// Why nothing can be connected to the server, as the system tells it.
    QString connectError() const;
    bool stopping() const;

    std::unique_ptr<_http_s, HttpClose> m_http;
    int *m_stop;
    std::chrono::steady_clock::time_point m_waitStart;
    /// The bound of a wait once stopped, where the stop does not end it (outlastStop).
    std::optional<std::chrono::milliseconds> m_outlast;
    bool m_cancelled = false;
    bool m_timedOut = false;
    QString m_openFailure;
};
