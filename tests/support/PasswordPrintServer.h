#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>

/// A print server in the test's own process whose one printer prints only for a user who gives
/// its password, as a print server that lets only known users print: it answers IPP over
/// HTTP/1.1 on 127.0.0.1 from a thread of its own (libcups blocks the thread that asks), and a
/// Print-Job without HTTP Basic authentication for the process's print user (cupsUser()) and
/// `password` gets "401 Unauthorized".
/// The printer keeps nothing: the server tells what it was sent. The process's print system
/// (the CUPS_SERVER variable and libcups) is pointed at it, and back when it ends.
///
/// It can also fail as print servers do: stop answering (freeze, freezeMidSend, freezeAfter,
/// freezeBeforeAnswering) until thawed, end mid-send (closeMidSend), cancel the jobs it took
/// (cancelJobs), hold them (holdJobs), or pause its printer (pausePrinter). It answers the
/// questions of the printers (its one printer takes A4 and Letter, holds A4, prints on both
/// sides and in colour, and is the default), of jobs, and the cancel of a job.
class PasswordPrintServer
{
public:
    /// An empty `password`: the printer prints for anyone.
    explicit PasswordPrintServer(const QString &password);
    ~PasswordPrintServer();
    PasswordPrintServer(const PasswordPrintServer &) = delete;
    PasswordPrintServer &operator=(const PasswordPrintServer &) = delete;

    /// Empty when it listens, else why not.
    const QString &error() const { return m_error; }

    /// The printer's name.
    static QString printer() { return QStringLiteral("locked"); }

    /// A Print-Job request the server read whole.
    struct PrintJob
    {
        /// It came with the user's password: the server made the job.
        bool authorized = false;
        /// The document it carried.
        QByteArray document;
    };
    /// The Print-Job requests it got, in order.
    QList<PrintJob> printJobs() const;

    /// "host:port", as the program names the server.
    const QString &address() const { return m_address; }

    /// From now on the server reads and answers nothing, as a print server whose process was
    /// stopped: the system still takes connections to it. It ends with the object.
    void freeze();
    /// The jobs it takes are cancelled once `after` has passed since it took them, as a
    /// printer switched off makes the print system cancel them, with `reason` as their state's
    /// message.
    void cancelJobs(const QString &reason, std::chrono::milliseconds after = {});
    /// From now on a Print-Job request is cut off once part of its document came: the server
    /// closes the connection, as a print server that ends mid-send.
    void closeMidSend();
    /// From now on the server freezes (as freeze()) once part of a Print-Job's document came.
    void freezeMidSend();
    /// Pauses the printer, saying `reason` as its state message; its jobs wait.
    void pausePrinter(const QString &reason);
    /// From now on the server freezes (as freeze()) once it answered a request of the IPP
    /// operation `operation` (the printers asked for: 0x4002).
    void freezeAfter(int operation);
    /// From now on the server freezes once it read a request of `operation` whole, before it
    /// answers: a Print-Job so frozen has made its job.
    void freezeBeforeAnswering(int operation);
    /// A frozen server goes on.
    void thaw();
    /// The jobs it takes wait until released, saying `reason`; empty: they print.
    void holdJobs(const QString &reason);
    /// The jobs it took are printed (done).
    void finishJobs();
    /// The numbers of the jobs a Cancel-Job request cancelled, in order.
    QList<int> cancelledJobs() const;

private:
    class Serving;

    std::unique_ptr<Serving> m_serving;
    QByteArray m_oldServer;
    QString m_address;
    QString m_error;
};

/// A print server address in the test's process that takes no connection, as a host whose
/// packets are dropped: a listening socket on 127.0.0.1 whose queue of connections is full and
/// never accepted, so that a connection to it waits until the client gives up. The process's
/// print system (the CUPS_SERVER variable and libcups) is pointed at it while the object lives.
class SilentPrintServer
{
public:
    SilentPrintServer();
    ~SilentPrintServer();
    SilentPrintServer(const SilentPrintServer &) = delete;
    SilentPrintServer &operator=(const SilentPrintServer &) = delete;

    /// Empty when it listens, else why not.
    const QString &error() const { return m_error; }
    /// "host:port", as the program names the server.
    const QString &address() const { return m_address; }

private:
    int m_listening = -1;
    /// The connections that fill its queue.
    QList<int> m_filling;
    QByteArray m_oldServer;
    QString m_address;
    QString m_error;
};
