#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

struct _http_s;

/// A connection to the print server libcups reaches (the CUPS_SERVER variable, the user's
/// client.conf, or the local scheduler) on which the program never waits without bound: a
/// print server that stops answering (a scheduler stopped, a host gone) must not freeze the
/// program.
///
/// Each wait for the server (to connect, to take what is sent, to answer) lasts at most
/// patience() from its start (restartWait()); meanwhile `waiting` is called about ten times a
/// second, so that the window that shows the wait paints, and it ends the wait when it returns
/// false (the user cancelled). After a call of libcups on http() failed, failure() tells why in
/// the user's words and names the server: it does not answer, it broke the connection off, or
/// the print system's own reason; never an empty or "Success" one.
class PrintServerConnection
{
public:
    /// Told while the program waits for the server; false ends the wait.
    using Waiting = std::function<bool()>;

    explicit PrintServerConnection(Waiting waiting = {});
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
    /// The last wait ended because `waiting` returned false.
    bool cancelled() const { return m_cancelled; }
    /// The last wait ended because the server did not answer within patience().
    bool timedOut() const { return m_timedOut; }

    /// Why the last call on the connection (or open()) failed.
    QString failure() const;
    /// What the user can do when the server cannot be reached or does not answer.
    static QString whatToDoUnreachable();

    /// The print server as the user is told it: its host, with the port where it is not the
    /// usual one, or the local socket's path.
    static QString serverName();
    /// The print system's words for its last failure, without a closing full stop.
    static QString lastError();
    /// How long one wait for the print server lasts at most (15 seconds unless set).
    static std::chrono::milliseconds patience();
    /// Sets patience() for the whole program (tests shorten it).
    static void setPatience(std::chrono::milliseconds patience);

    /// Asks the print server a question it answers at once (its default printer) within
    /// patience(); empty when it answers, else why not (failure()).
    static QString unansweredReason(const Waiting &waiting = {});

    /// Bounds the waits of this thread's shared libcups connection, the one Qt's print dialogs
    /// and printer queries ask through (they set no bound of their own): a silence of the
    /// server longer than patience() fails the call, and later waits fail at once until
    /// `answered` tells that the server answered again. The window paints meanwhile; the
    /// user's input waits for the call to end.
    static void boundSharedConnection(bool answered);

private:
    struct HttpClose
    {
        void operator()(_http_s *http) const;
    };

    static int onSilence(_http_s *http, void *connection);
    /// Why nothing can be connected to the server, as the system tells it.
    static QString connectError();

    std::unique_ptr<_http_s, HttpClose> m_http;
    Waiting m_waiting;
    std::chrono::steady_clock::time_point m_waitStart;
    bool m_cancelled = false;
    bool m_timedOut = false;
    QString m_openFailure;
};
