#pragma once

#include "platform/report/ReportLayout.h"

#include <QList>
#include <QPair>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

/// A queue of the print system (CUPS, reached through libcups at the server it names: the
/// CUPS_SERVER environment variable, the user's client.conf, or the local scheduler), to which
/// a finished PDF file is handed whole.
///
/// print() talks to the print server on a print server thread (RunOnPrintServerThread) while
/// the window's thread waits, painting and taking the user's cancel at once. It asks the print
/// system before and after it sends the file, since a printer that cannot print must not look
/// as if it did:
/// - the queue must be there and accept jobs (a queue refused with cupsreject does not);
/// - the file goes in one request that makes the job with its document (Print-Job), so that
///   the print system holds no job of a file it has not had whole: a send that is cancelled or
///   cut off leaves no job;
/// - the job is then watched for its first moments (jobWatch()), until it is done: a job the
///   print system cancels or aborts meanwhile (a backend that fails at once) is not printed.
///   What becomes of it later is followed by a PrintJobFollower.
/// Whatever keeps the report from the printer throws DataError ReportError::PrintFailed
/// "The report could not be printed on <printer>: <reason>." with the print system's reason:
/// no print server, a print server that does not answer (PrintServerConnection: no wait is
/// without bound, and the user's cancel of the progress ends any wait), no such printer, a
/// queue that refuses jobs, a job it did not keep, and what the user can do about it. A server
/// that stops answering once it was sent the whole job may still print it: that is told as not
/// known ("Whether the report is printed on <printer> is not known: ..."), never as not printed.
///
/// A queue that lets only known users print makes the print system ask for a password: it is
/// asked through the print's PasswordPrompt (over the window the user is in), never by a
/// window of the print system's own, and the job is sent again, whole, with it. A password the
/// server does not take is asked again, three at most before the print fails as refused; a
/// prompt the user declines ends the print as cancelled.
class PrintQueue
{
public:
    /// Options of a job as the print system names them: "copies", "collate", "sides",
    /// "print-color-mode", "number-up", and the printer's own.
    using Options = QList<QPair<QString, QString>>;

    /// A job the queue took.
    struct Job
    {
        int id = 0;
        /// The printer is paused (stopped): the job waits until it is resumed.
        bool printerPaused = false;
        /// Why the printer is paused, as it says (its state message); may be empty.
        QString printerReason;
    };

    /// What the print server's request for a password tells the prompt.
    struct PasswordRequest
    {
        /// The print server's host.
        QString server;
        /// The user whose password it wants.
        QString user;
        /// The password given before was not taken.
        bool again = false;
    };
    /// Asks the user for the print server's password; nullopt when the user declines.
    using PasswordPrompt = std::function<std::optional<QString>(const PasswordRequest &)>;
    /// Told, from a print server thread, what became of a print after print() returned: the
    /// cancel of a job the server answered only later, `cancelled` or not.
    using LateNotice = std::function<void(bool cancelled, const QString &text)>;

    explicit PrintQueue(QString name);

    const QString &name() const { return m_name; }

    /// Sends the PDF file at `path` as the job `title` with `options`. `progress` is told of the
    /// kilobytes sent (from the start again when the job is sent again), and is called while
    /// the print server is waited for; it may cancel the print, which throws
    /// ReportError::Cancelled within half a second whatever the server does. A cancel before
    /// the server had the whole job leaves no job. A cancel after (the job watched, or its
    /// number not told yet) cancels the job on the server: the Cancelled error then says that
    /// it was cancelled there ("The print of "<title>" was cancelled on the print server..."),
    /// that the printer had printed it already, or why it could not be and how to stop it; where
    /// the server had not answered yet, it says that the job may still print, and its thread goes
    /// on waiting for the server to cancel the job once it answers, telling `late` what came of it.
    /// `password` is asked on this thread when the print server wants one (none: the request is
    /// refused as unauthorised).
    Job print(const QString &path, const QString &title, const Options &options,
              const ReportProgress &progress = {}, const PasswordPrompt &password = {},
              const LateNotice &late = {}) const;

    /// How long a job is watched once the print server took it (4 seconds unless set).
    static std::chrono::milliseconds jobWatch();
    /// Sets jobWatch() for the whole program (tests shorten it).
    static void setJobWatch(std::chrono::milliseconds watch);

private:
    QString m_name;
};
