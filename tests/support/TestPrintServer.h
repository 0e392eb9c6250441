#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// A print server of a test's own while the object lives: a CUPS scheduler (cupsd) whose
/// configuration, spool, logs and socket are in a temporary folder, with one PDF printer
/// (cups-pdf) that writes what it prints into that folder. The process's print system (the
/// CUPS_SERVER variable and libcups) is pointed at it, and back when it ends.
///
/// ok() tells whether it runs; skipReason() says why not: no cupsd or cups-pdf on the machine,
/// not root (the cups-pdf printer runs only as root, and reads its settings from
/// /etc/cups/cups-pdf-<printer>.conf, the one file written outside the folder), or a scheduler
/// or printer that does not work here (one printed test page must come out).
class TestPrintServer
{
public:
    TestPrintServer();
    ~TestPrintServer();
    TestPrintServer(const TestPrintServer &) = delete;
    TestPrintServer &operator=(const TestPrintServer &) = delete;

    bool ok() const { return m_skipReason.isEmpty(); }
    const QString &skipReason() const { return m_skipReason; }

    /// The PDF printer's name.
    const QString &printer() const { return m_printer; }

    /// The PDF files the printer wrote, waiting up to `seconds` for `count` of them and for the
    /// jobs to end.
    QStringList printed(int count, int seconds = 60) const;
    /// The number of jobs the server has or had (in any state).
    int jobCount() const;
    /// Whether the server holds a job that is not done yet.
    bool hasActiveJobs() const;

    /// Makes the printer refuse jobs, saying `reason` (cupsreject). Each of these commands
    /// returns the error text of a command that failed, else nothing.
    QString reject(const QString &reason) const;
    /// Gives the printer `paper` ("Letter", "A4", as its driver names them) as the paper it
    /// holds, its default size (lpadmin -o PageSize).
    QString setPaper(const QString &paper) const;
    /// Adds a queue `name` that prints nothing (a raw queue to a port nobody listens on): a
    /// second printer to choose.
    QString addQueue(const QString &name) const;
    /// Makes the printer the print system's default (lpadmin -d).
    QString makeDefault() const;
    /// Pauses the printer: it takes jobs and holds them (cupsdisable).
    QString pause() const;
    /// Deletes the printer (lpadmin -x).
    QString removePrinter() const;
    /// Stops the scheduler: there is no print server any more.
    void stop();

private:
    QString start();
    QString addPrinter();
    QString printTestPage();
    /// Runs a CUPS command against this server; the error text when it fails.
    QString run(const QString &program, const QStringList &arguments) const;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString log() const;

    QTemporaryDir m_dir;
    QString m_printer;
    QString m_printerSettings;
    QProcess m_cupsd;
    QByteArray m_oldServer;
    QString m_skipReason;
};
