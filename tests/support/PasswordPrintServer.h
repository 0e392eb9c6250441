#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

/// A print server in the test's own process whose one printer prints only for a user who gives
/// its password, as a print server that lets only known users print: it answers IPP over
/// HTTP/1.1 on 127.0.0.1 from a thread of its own (libcups blocks the thread that asks), and a
/// Print-Job without HTTP Basic authentication for the process's print user (cupsUser()) and
/// `password` gets "401 Unauthorized".
/// The printer keeps nothing: the server tells what it was sent. The process's print system
/// (the CUPS_SERVER variable and libcups) is pointed at it, and back when it ends.
class PasswordPrintServer
{
public:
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

private:
    class Serving;

    std::unique_ptr<Serving> m_serving;
    QByteArray m_oldServer;
    QString m_error;
};
