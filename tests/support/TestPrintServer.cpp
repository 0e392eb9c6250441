/*
 * Runs a private CUPS scheduler for a test and drives it through libcups calls and the lpadmin,
 * cupsreject and cupsdisable commands. The constructor checks the machine first, then calls start,
 * addPrinter and printTestPage in that order; each returns an error text, and the first non-empty
 * one stops the chain and becomes the skip reason. start points both CUPS_SERVER and libcups at
 * the scheduler's socket, so every later libcups call and command reaches this server until the
 * destructor stops the scheduler and restores the variable. Tests read the PDF files the printer
 * writes into the folder's "printed" subfolder.
 */
#include "tests/support/TestPrintServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cups/cups.h>
#include <unistd.h>

namespace {

// Fixed install locations checked by the constructor; when one is missing the server is never
// started and a skip reason is set instead.
const QString scheduler = QStringLiteral("/usr/sbin/cupsd");
const QString pdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString pdfDriver = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

bool writeText(const QString &path, const QString &text)
{
    // Truncates any old content and reports success only when every byte of the UTF-8 text was
    // written, so a short write counts as failure.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.toUtf8()) == text.toUtf8().size();
}

/// Waits up to `seconds` for `done`.
bool waitFor(const std::function<bool()> &done, int seconds)
{
    // Checks `done` before each 100 ms sleep, so a condition already true returns at once; with 20
    // seconds that is about 200 checks before giving up.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        QThread::msleep(100);
    }
    return true;
}

int jobsOf(int which)
{
    cups_job_t *jobs = nullptr;
    // Counts jobs of every destination (null name) and every user (myjobs 0) in the state `which`.
    // Only the count is needed, so the list is freed at once; a failed query gives a negative
    // count, read here as zero.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, which);
    cupsFreeJobs(count, jobs);
    return std::max(0, count);
}

} // namespace

TestPrintServer::TestPrintServer()
{
    // Counts the servers made in this process so that each gets its own printer name, and the
    // process id separates test processes: process 4321 names its first printer with "-4321-1" and
    // its second with "-4321-2".
    static int made = 0;
    m_printer = QStringLiteral("tessivo-test-%1-%2").arg(::getpid()).arg(++made);
    // Checks stop at the first that fails; cups-pdf needs both its backend and its driver file,
    // and it prints only as root.
    if (!QFile::exists(scheduler))
        m_skipReason = QStringLiteral("this machine has no print server (cupsd)");
    else if (!QFile::exists(pdfBackend) || !QFile::exists(pdfDriver))
        m_skipReason = QStringLiteral("this machine has no PDF printer (cups-pdf)");
    else if (::geteuid() != 0)
        m_skipReason = QStringLiteral("the PDF printer (cups-pdf) prints only as root");
    else if (!m_dir.isValid())
        m_skipReason = m_dir.errorString();
    if (!m_skipReason.isEmpty())
        return;
    // Each step runs only when the one before left the reason empty, so a scheduler that fails to
    // start never gets a printer.
    m_skipReason = start();
    if (m_skipReason.isEmpty())
        m_skipReason = addPrinter();
    if (m_skipReason.isEmpty())
        m_skipReason = printTestPage();
}

TestPrintServer::~TestPrintServer()
{
    // The settings file in /etc/cups is removed only when addPrinter wrote it, since that method
    // clears the path on a failed write. m_oldServer holds what qgetenv read in start; a null
    // value stands for an unset variable and is restored by unsetting it.
    stop();
    if (!m_printerSettings.isEmpty())
        QFile::remove(m_printerSettings);
    if (m_oldServer.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", m_oldServer);
    cupsSetServer(nullptr); // read from the environment again
}

QString TestPrintServer::start()
{
    // The filters run as the scheduler's user, which must reach the spool inside the folder.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther);
    // The spool, cache, state and log folders are named in cups-files.conf, and "printed" is the
    // output folder given to cups-pdf in addPrinter.
    for (const char *folder : {"spool", "cache", "state", "log", "printed"})
        QDir(m_dir.path()).mkdir(QString::fromLatin1(folder));
    // The scheduler listens on a Unix socket inside the folder rather than on a network port, so
    // it does not share a port with a scheduler already on the machine.
    const QString socket = path(QStringLiteral("cups.sock"));
    // Both files must exist before the scheduler starts, and the && stops at the first failed
    // write. Every state path is under the folder; cupsd.conf allows all access.
    const bool written =
        writeText(path(QStringLiteral("cups-files.conf")),
                  QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                                 "StateDir %1/state\nErrorLog %1/log/error_log\n"
                                 "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                 "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                                 "SystemGroup root\nSandboxing Relaxed\n")
                      .arg(m_dir.path())) &&
        writeText(path(QStringLiteral("cupsd.conf")),
                  QStringLiteral("Listen %1\nLogLevel info\nBrowsing No\nWebInterface No\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                 "  </Limit>\n</Policy>\n")
                      .arg(socket));
    if (!written)
        return QStringLiteral("cannot write the print server's settings in %1").arg(m_dir.path());
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground as a child of this QProcess, so stop can end it; -c and -s
    // name the two settings files. Merged channels let readAll below return its whole output on
    // failure.
    m_cupsd.start(scheduler,
                  {QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("cupsd.conf")),
                   QStringLiteral("-s"), path(QStringLiteral("cups-files.conf"))});
    if (!m_cupsd.waitForStarted())
        return QStringLiteral("the print server does not start: %1").arg(m_cupsd.errorString());
    // The old value is saved for the destructor before it changes. The variable serves child
    // commands such as lpadmin, and cupsSetServer serves libcups calls in this process.
    m_oldServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", socket.toUtf8());
    cupsSetServer(socket.toUtf8().constData());
    const bool answers = waitFor(
        [&] {
            if (m_cupsd.state() != QProcess::Running)
                return true;
            http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                        HTTP_ENCRYPTION_IF_REQUESTED, 1, 1000, nullptr);
            if (http)
                httpClose(http);
            return http != nullptr;
        },
        20);
    // The reason carries the scheduler's own output and the tail of its error log.
    if (!answers || m_cupsd.state() != QProcess::Running)
        return QStringLiteral("the print server does not start: %1 %2")
            .arg(QString::fromLocal8Bit(m_cupsd.readAll()), log());
    return {};
}

QString TestPrintServer::addPrinter()
{
    // cups-pdf reads its settings per printer from this path, so each printer name gets its own
    // file; the path is kept so the destructor removes it.
    m_printerSettings = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(m_printer);
    if (!writeText(m_printerSettings,
                   QStringLiteral("Out %1\nSpool %2\nLog %3\n")
                       .arg(path(QStringLiteral("printed")), path(QStringLiteral("cups-pdf")),
                            path(QStringLiteral("log"))))) {
        // Cleared so the destructor does not remove a file this object did not write.
        m_printerSettings.clear();
        return QStringLiteral("cannot write the PDF printer's settings in /etc/cups");
    }
    // Rendered for the printer by pdftocairo, whose fonts keep their text, so that tests read
    // the printed pages (the default renderer draws the report's fonts as shapes).
    return run(QStringLiteral("lpadmin"),
               {QStringLiteral("-p"), m_printer, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("cups-pdf:/") + m_printer, QStringLiteral("-P"), pdfDriver,
                QStringLiteral("-o"), QStringLiteral("pdftops-renderer-default=pdftocairo")});
}

// Proves the whole chain works: one PostScript page must come out as a PDF within 60 seconds. The
// PDF is then deleted so tests see only their own files, but the job stays in the server's
// history, which is why jobCount subtracts one.
QString TestPrintServer::printTestPage()
{
    const QString page = path(QStringLiteral("test.ps"));
    writeText(page, QStringLiteral("%!PS\n/Helvetica findfont 12 scalefont setfont\n"
                                   "72 720 moveto (Test page) show showpage\n"));
    // cupsPrintFile returns the new job's id, 0 when the server refuses the job.
    if (cupsPrintFile(m_printer.toUtf8().constData(), page.toUtf8().constData(), "Test page", 0,
                      nullptr) == 0)
        return QStringLiteral("the print server takes no job: %1")
            .arg(QString::fromUtf8(cupsLastErrorString()));
    const QStringList files = printed(1, 60);
    if (files.isEmpty())
        return QStringLiteral("the PDF printer writes no file here: %1").arg(log());
    for (const QString &file : files)
        QFile::remove(file);
    return {};
}

QStringList TestPrintServer::printed(int count, int seconds) const
{
    const QDir folder(path(QStringLiteral("printed")));
    // QDir::Time sorts newest first and Reversed flips it, so files come oldest first; the lambda
    // rereads the folder on every poll.
    const auto files = [&] {
        return folder.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files,
                                    QDir::Time | QDir::Reversed);
    };
    // Waits until at least `count` files exist and no job is active; on timeout the files present
    // are returned anyway, possibly fewer than `count`.
    waitFor([&] { return files().size() >= count && !hasActiveJobs(); }, seconds);
    QStringList paths;
    for (const QFileInfo &file : files())
        paths << file.filePath();
    return paths;
}

int TestPrintServer::jobCount() const
{
    return jobsOf(CUPS_WHICHJOBS_ALL) - 1; // the test page aside
}

bool TestPrintServer::hasActiveJobs() const
{
    return jobsOf(CUPS_WHICHJOBS_ACTIVE) > 0;
}

QString TestPrintServer::reject(const QString &reason) const
{
    return run(QStringLiteral("cupsreject"), {QStringLiteral("-r"), reason, m_printer});
}

QString TestPrintServer::setPaper(const QString &paper) const
{
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), m_printer, QStringLiteral("-o"),
                                           QStringLiteral("PageSize=") + paper});
}

// A raw queue (no driver) to port 9 on the local machine, the discard port: it accepts jobs but
// yields no PDF in the folder.
QString TestPrintServer::addQueue(const QString &name) const
{
    return run(QStringLiteral("lpadmin"),
               {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("socket://127.0.0.1:9")});
}

QString TestPrintServer::makeDefault() const
{
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), m_printer});
}

QString TestPrintServer::pause() const
{
    return run(QStringLiteral("cupsdisable"), {m_printer});
}

QString TestPrintServer::removePrinter() const
{
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_printer});
}

// A second call, such as the destructor's after a test called stop, returns at once. SIGTERM gets
// 10 seconds before SIGKILL.
void TestPrintServer::stop()
{
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(10000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished();
    }
}

// A 30-second timeout, a crash or a nonzero exit code all give an error text with the command
// line, QProcess's error string and the merged output. The child inherits CUPS_SERVER from start,
// so the command addresses this server.
QString TestPrintServer::run(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("%1 %2 fails: %3 %4")
            .arg(program, arguments.join(QLatin1Char(' ')), process.errorString(),
                 QString::fromLocal8Bit(process.readAll()));
    return {};
}

QString TestPrintServer::log() const
{
    QFile file(path(QStringLiteral("log/error_log")));
    // Only the last 2000 bytes of the error log are returned, enough for a skip reason; an
    // unreadable log gives an empty text.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().right(2000))
                                          : QString();
}
