#pragma once

#include "platform/report/ReportLayout.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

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
    /// Told while the window's thread waits inside Qt's calls of libcups; false ends the wait.
    using Waiting = std::function<bool()>;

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

    /// Asks the print server a question it answers at once (its default printer) within
    /// patience(), on a print server thread while this one waits with `progress` (whose false
    /// cancels); empty when it answers, else why not (failure()). A question the user
    /// cancelled sets `cancelled` and is empty.
    static QString unansweredReason(const ReportProgress &progress = {}, bool *cancelled = nullptr);

    /// Bounds the waits of this thread's shared libcups connection, the one Qt's print dialogs
    /// and printer queries ask through on the window's thread (they set no bound of their own):
    /// a silence of the server longer than patience() fails the call, and later waits fail at
    /// once until `answered` tells that the server answered again. Once the server was silent
    /// for a moment, `waiting` is called about ten times a second (the window paints, and shows
    /// the wait with a Cancel); its false fails the call at once and is kept as
    /// sharedWaitCancelled(). Without `waiting` the window paints, and the user's input waits
    /// for the call to end. libcups still gives each later request a second before it fails:
    /// `silenced` is called once the server is taken for silent, as soon as no call of libcups
    /// is under way on this thread, to point it at no server.
    static void boundSharedConnection(bool answered, Waiting waiting = {},
                                      std::function<void()> silenced = {});
    /// The user cancelled a wait of this thread's shared connection since it was bound.
    static bool sharedWaitCancelled();
    /// Forgets the `waiting` of boundSharedConnection: its window is going.
    static void dropSharedWaiting();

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
    bool m_cancelled = false;
    bool m_timedOut = false;
    QString m_openFailure;
};
