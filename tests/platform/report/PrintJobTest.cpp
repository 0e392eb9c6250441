// Printing a report: the pages and copies chosen of the pages laid out, drawn whole before they
// go anywhere, to a PDF file and to a print system's queue, on the paper chosen in Print Setup.
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/DataErrorOf.h"
#include "tests/support/PasswordPrintServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestPrintServer.h"
#include "tests/support/UnwritableFile.h"

#include "platform/report/PageSpool.h"
#include "platform/report/PrintJob.h"
#include "platform/report/PrintJobFollower.h"
#include "platform/report/PrintQueue.h"
#include "platform/report/PrintServerConnection.h"
#include "platform/report/PrintServerThread.h"
#include "platform/report/PrintSystem.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <mutex>

using namespace reporttest;

namespace {

using namespace std::chrono_literals;

/// Short waits for the print server and short watches of jobs while the object lives.
class ShortWaits
{
public:
    explicit ShortWaits(std::chrono::milliseconds patience = 2s)
    {
        PrintServerConnection::setPatience(patience);
        PrintQueue::setJobWatch(1s);
    }
    ~ShortWaits()
    {
        PrintServerConnection::setPatience(m_patience);
        PrintQueue::setJobWatch(m_watch);
    }
    ShortWaits(const ShortWaits &) = delete;
    ShortWaits &operator=(const ShortWaits &) = delete;

private:
    const std::chrono::milliseconds m_patience = PrintServerConnection::patience();
    const std::chrono::milliseconds m_watch = PrintQueue::jobWatch();
};

QStringList words(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

PrintRequest pagesAndCopies(const QString &pages, int copies = 1, bool collate = true)
{
    PrintRequest request;
    request.pages = QPageRanges::fromString(pages);
    request.copies = copies;
    request.collate = collate;
    return request;
}

/// A list of numbers on three pages, each numbered "Page n of 3".
class PrintJobTest : public ::testing::Test
{
protected:
    void SetUp() override { report = numbersReport(dir.path()); }

    /// Prints to the file `printed.pdf` as `request` says; its pages' text.
    QStringList printToFile(PrintRequest request, const PrintJob::Progress &progress = noProgress)
    {
        request.file = dir.filePath("printed.pdf");
        pages = LayOutPages(*report);
        PrintJob job(*report, *pages, request);
        job.run(progress);
        EXPECT_EQ(job.doneText(),
                  "The report was printed to the file \"" + dir.filePath("printed.pdf") + "\".");
        return pdfPages(request.file);
    }

    static ReportProgress noProgress(const QString &) { return {}; }

    QTemporaryDir dir;
    std::unique_ptr<Report> report;
    /// The pages the last print printed.
    std::unique_ptr<PageSpool> pages;
};

TEST_F(PrintJobTest, AFileHoldsThePagesChosenWithTheirCopies)
{
    const struct
    {
        const char *name;
        PrintRequest request;
        QList<int> pages;
    } cases[] = {
        {"all", {}, {1, 2, 3}},
        {"one page", pagesAndCopies("2"), {2}},
        {"a range of one page", pagesAndCopies("2-2", 2), {2, 2}},
        {"collated copies", pagesAndCopies("2-3", 2), {2, 3, 2, 3}},
        {"copies kept together", pagesAndCopies("1,3", 2, false), {1, 1, 3, 3}},
        {"odd pages",
         [] {
             PrintRequest request;
             request.pageSet = PrintRequest::PageSet::Odd;
             return request;
         }(),
         {1, 3}},
        {"even pages of a range",
         [] {
             PrintRequest request = pagesAndCopies("1-2");
             request.pageSet = PrintRequest::PageSet::Even;
             return request;
         }(),
         {2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pageNumbers(printToFile(c.request)), c.pages);
    }
}

TEST_F(PrintJobTest, PagesTheReportLacksAreRefusedAndWriteNothing)
{
    PrintRequest oddOfEven = pagesAndCopies("2");
    oddOfEven.pageSet = PrintRequest::PageSet::Odd;
    const struct
    {
        PrintRequest request;
        const char *refusal;
    } cases[] = {
        {pagesAndCopies("4-5"), "None of the pages chosen is in the report: its pages are 1 to 3."},
        {oddOfEven, "None of the pages chosen is an odd page. Choose other pages or all pages."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusal);
        const DataError error = dataErrorOf([&] { printToFile(c.request); });
        EXPECT_EQ(error.number(), ReportError::InvalidArgument);
        EXPECT_EQ(error.description(), c.refusal);
        EXPECT_FALSE(QFile::exists(dir.filePath("printed.pdf")));
    }
}

// A temporary folder the pages or the job's PDF cannot be kept in is named, with what to do:
// one the user may not write, and one that is not there (where Qt names no folder at all).
TEST_F(PrintJobTest, ATemporaryFolderThatCannotBeWrittenIsNamed)
{
    const QString closed = dir.filePath("closed");
    ASSERT_TRUE(QDir().mkdir(closed));
    const UnwritableFile unwritable(closed); // root included
    pages = LayOutPages(*report);
    PrintRequest request;
    request.printer = "any";
    for (const QString &folder : {closed, dir.filePath("missing")}) {
        if (folder == closed && !unwritable.ok())
            continue; // this file system cannot make a folder that root may not write
        SCOPED_TRACE(folder.toStdString());
        const QByteArray earlier = qgetenv("TMPDIR");
        qputenv("TMPDIR", folder.toUtf8());
        const DataError error =
            dataErrorOf([&] { PrintJob(*report, *pages, request).run(noProgress); });
        const DataError spooled = dataErrorOf([&] { LayOutPages(*report); });
        qputenv("TMPDIR", earlier);
        EXPECT_EQ(error.number(), ReportError::WriteFailed);
        EXPECT_TRUE(error.description().startsWith(
            "The report cannot be made ready for the printer: the temporary folder \"" + folder +
            "\" cannot be written ("))
            << error.description().toStdString();
        EXPECT_TRUE(error.description().endsWith("set to a folder you may write in."));
        EXPECT_EQ(spooled.number(), ReportError::WriteFailed);
        EXPECT_TRUE(spooled.description().startsWith(
            "The pages of the report cannot be kept in the temporary folder \"" + folder + "\": "))
            << spooled.description().toStdString();
        EXPECT_TRUE(spooled.description().endsWith("set to a folder you may write in."));
    }
}

TEST_F(PrintJobTest, ACancelledPrintToAFileKeepsTheEarlierFile)
{
    writeFile(dir.filePath("printed.pdf"), "earlier");
    const PrintJob::Progress cancel = [](const QString &) {
        return [](int, int) { return false; };
    };
    EXPECT_EQ(dataErrorOf([&] { printToFile({}, cancel); }).number(), ReportError::Cancelled);
    QFile file(dir.filePath("printed.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "earlier");
}

// The paper chosen in Print Setup is the paper the report is laid out on: a report wider than
// the paper is laid out on a page of the paper's shape as wide as it needs and drawn scaled
// down, so that every column and row of the report is on the printed pages, as laid out.
TEST_F(PrintJobTest, EachPaperPrintsEveryColumnAndRowAsLaidOut)
{
    // Four columns across a landscape page, the last at its right edge.
    const QString path = dir.filePath("wide.rpt");
    writeFile(path, R"({
      "summary": {"title": "Wide"},
      "page": {"size": "A4", "orientation": "landscape"},
      "tables": {"Documents": ["A", "B", "C", "D"]},
      "bands": {
        "detail": {"table": "Documents", "height": 6, "items": [
          {"kind": "field", "field": "Documents.A", "x": 0, "y": 0, "w": 60},
          {"kind": "field", "field": "Documents.B", "x": 70, "y": 0, "w": 60},
          {"kind": "field", "field": "Documents.C", "x": 140, "y": 0, "w": 60},
          {"kind": "field", "field": "Documents.D", "x": 207, "y": 0, "w": 60}]},
        "pageFooter": {"height": 6, "items": [
          {"kind": "pageNumber", "text": "Page %1 of %2", "x": 0, "y": 0, "w": 60}]}}})");
    QList<QVariantList> values;
    QString all;
    for (int n = 0; n < 90; ++n) {
        // Each value nearly fills its column: drawn in another size than laid out, it wraps.
        const QVariantList row{QString("Alpha%1 fills its column").arg(n),
                               QString("Bravo%1 fills its column").arg(n),
                               QString("Charlie%1 fills its column").arg(n),
                               QString("Delta%1 fills its column").arg(n)};
        values << row;
        for (const QVariant &value : row)
            all += value.toString() + ' ';
    }
    const QPageLayout papers[] = {
        {QPageSize(QPageSize::A4), QPageLayout::Portrait, {}},
        {QPageSize(QPageSize::A4), QPageLayout::Landscape, {}},
        {QPageSize(QPageSize::A5), QPageLayout::Portrait, {}},
        {QPageSize(QPageSize::Letter), QPageLayout::Landscape, {}},
    };
    for (const QPageLayout &paper : papers) {
        SCOPED_TRACE(paper.pageSize().name().toStdString() +
                     (paper.orientation() == QPageLayout::Portrait ? " portrait" : " landscape"));
        report = Report::open(path);
        report->setTableData("Documents", rows(textFields({"A", "B", "C", "D"}), values));
        report->setPaper(paper);
        EXPECT_EQ(report->paper().fullRectPoints(), paper.fullRectPoints());
        const QStringList printed = printToFile({});
        EXPECT_EQ(QStringList(brokenWords(all, printed.join('\f'))), QStringList());
        report->writePdf(dir.filePath("laid-out.pdf"));
        const QStringList laidOut = pdfPages(dir.filePath("laid-out.pdf"));
        ASSERT_EQ(printed.size(), laidOut.size());
        for (qsizetype page = 0; page < printed.size(); ++page)
            EXPECT_EQ(words(printed[page]), words(laidOut[page])) << "page " << page + 1;
    }
}

/// A print server of the test's own with a PDF printer, and the report printed on it.
class PrintQueueTest : public PrintJobTest
{
protected:
    void SetUp() override
    {
        if (!server.ok())
            GTEST_SKIP() << server.skipReason().toStdString();
        PrintJobTest::SetUp();
    }

    /// Prints on the server's printer as `request` says; the text of the job's pages.
    PrintJob printOnQueue(PrintRequest request, const PrintJob::Progress &progress = noProgress)
    {
        request.printer = server.printer();
        pages = LayOutPages(*report);
        PrintJob job(*report, *pages, request);
        job.run(progress);
        return job;
    }

    /// The print's failure.
    DataError failure(const PrintJob::Progress &progress = noProgress)
    {
        return dataErrorOf([&] { printOnQueue({}, progress); });
    }

    TestPrintServer server;
};

TEST_F(PrintQueueTest, ThePrinterPrintsThePagesChosenWithTheirCopies)
{
    EXPECT_TRUE(printOnQueue(pagesAndCopies("2-3", 2)).doneText().isEmpty());
    const QStringList files = server.printed(1);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(pageNumbers(pdfPages(files[0])), QList<int>({2, 3, 2, 3}));
    EXPECT_EQ(server.jobCount(), 1);
}

// A report laid out on other paper than the printer holds (Letter on an A4 printer, as a
// preview made for the default printer and printed on another) is scaled to the printer's
// paper, not cut at its edges: nothing is printed at the paper's left edge.
TEST_F(PrintQueueTest, APageOfOtherPaperIsScaledToThePrintersPaperNotCut)
{
    ASSERT_EQ(server.setPaper("A4"), "");
    const QString path = dir.filePath("edge.rpt");
    writeFile(path, R"({
      "summary": {"title": "Edge"},
      "page": {"size": "Letter", "margins": {"left": 3, "top": 10, "right": 3, "bottom": 10}},
      "tables": {"Documents": ["DocumentNumber"]},
      "bands": {"detail": {"table": "Documents", "height": 12, "items": [
        {"kind": "field", "field": "Documents.DocumentNumber", "x": 0, "y": 0, "w": 200,
         "font": {"size": 28, "bold": true}}]}}})");
    report = Report::open(path);
    QList<QVariantList> values;
    for (int n = 0; n < 20; ++n)
        values << QVariantList{QStringLiteral("WWWWWWWWWWWWWWWWWWWW")};
    report->setTableData("Documents", rows(textFields({"DocumentNumber"}), values));
    printOnQueue({});
    const QStringList files = server.printed(1);
    ASSERT_EQ(files.size(), 1);
    QProcess render;
    render.start("pdftoppm", {"-r", "36", "-gray", "-f", "1", "-l", "1", "-singlefile", files[0],
                              dir.filePath("page")});
    ASSERT_TRUE(render.waitForFinished(-1)) << render.errorString().toStdString();
    QImage page(dir.filePath("page.pgm"));
    ASSERT_FALSE(page.isNull());
    int darkAtEdge = 0, dark = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) < 128) {
                ++dark;
                darkAtEdge += x <= 1;
            }
        }
    }
    EXPECT_GT(dark, 0) << "the page is printed";
    EXPECT_EQ(darkAtEdge, 0) << "the text runs off the paper's left edge";
}

// Nothing reaches the print system until the report's pages are laid out whole; a cancel while
// they are laid out or sent leaves no job.
TEST_F(PrintQueueTest, ACancelledPrintLeavesNoJob)
{
    for (const QString cancelled : {"Printing the report...", "Sending the report to"}) {
        SCOPED_TRACE(cancelled.toStdString());
        const DataError error = failure([&](const QString &label) -> ReportProgress {
            if (!label.startsWith(cancelled))
                return {};
            return [](int, int) { return false; };
        });
        EXPECT_EQ(error.number(), ReportError::Cancelled);
    }
    EXPECT_EQ(server.jobCount(), 0);
    EXPECT_TRUE(server.printed(0, 1).isEmpty());
}

// A print the print system does not take is told with its reason, never as printed.
TEST_F(PrintQueueTest, APrintThePrintSystemDoesNotTakeIsToldWithItsReason)
{
    const QString refused = "The report could not be printed on " + server.printer() + ": ";
    ASSERT_EQ(server.reject("Out of paper in tray 2"), "");
    EXPECT_EQ(failure().description(),
              refused + "the printer does not accept jobs (Out of paper in tray 2). Choose "
                        "another printer, or ask whoever looks after it to let it accept jobs "
                        "again.");
    ASSERT_EQ(server.removePrinter(), "");
    EXPECT_EQ(failure().description(),
              refused + "The printer or class does not exist. Choose another printer.");
    server.stop();
    const DataError error = failure();
    EXPECT_EQ(error.number(), ReportError::PrintFailed);
    EXPECT_TRUE(error.description().startsWith(refused + "the print server "))
        << error.description().toStdString();
    EXPECT_TRUE(error.description().contains("cannot be reached"))
        << error.description().toStdString();
    EXPECT_TRUE(error.description().endsWith(
        "So nothing was printed: print again once it answers, or print to a PDF file; whoever "
        "looks after the printers can start it."))
        << error.description().toStdString();
}

TEST_F(PrintQueueTest, APausedPrinterHoldsTheJobAndSaysSo)
{
    ASSERT_EQ(server.pause(), "");
    const PrintJob job = printOnQueue({});
    EXPECT_EQ(job.doneText(), "The report waits on " + server.printer() +
                                  ", which is paused: it is printed when the printer is resumed.");
    ASSERT_TRUE(job.taken());
    EXPECT_EQ(job.taken()->printer, server.printer());
    EXPECT_GT(job.taken()->id, 0);
    EXPECT_TRUE(job.taken()->printerPaused);
    EXPECT_EQ(server.jobCount(), 1);
    EXPECT_TRUE(server.hasActiveJobs());
}

/// A file handed to a queue whose print server takes jobs only with the user's password.
class PrintQueuePasswordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(server.error(), "");
        // More than one piece of what is sent at a time.
        for (int i = 0; document.size() < 200 * 1024; ++i)
            document += QByteArray::number(i) + ' ';
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(document) == document.size());
    }

    /// Prints the file, giving `passwords` in turn to the server's requests for one (nullopt:
    /// the user declines).
    PrintQueue::Job print(const QList<std::optional<QString>> &passwords)
    {
        // Told (0, 0) while the server is waited for before the file is sent.
        const auto progress = [&](int done, int total) {
            if (total == 0)
                return true;
            if (done == 0)
                ++starts;
            EXPECT_EQ(total, (document.size() + 1023) / 1024);
            return true;
        };
        return PrintQueue(PasswordPrintServer::printer())
            .print(path, "Numbers", {}, progress,
                   [&](const PrintQueue::PasswordRequest &request) -> std::optional<QString> {
                       asked << request;
                       return asked.size() <= passwords.size() ? passwords[asked.size() - 1]
                                                               : std::nullopt;
                   });
    }

    /// The jobs the server made.
    int jobsMade() const
    {
        return int(std::ranges::count_if(server.printJobs(),
                                         [](const auto &job) { return job.authorized; }));
    }

    const ShortWaits waits;
    PasswordPrintServer server{"secret"};
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    QByteArray document;
    QList<PrintQueue::PasswordRequest> asked;
    /// The times the file was sent from its start.
    int starts = 0;
};

// The job is sent again with the password, from the start of the file, until the server takes
// it; a password it does not take is asked again.
TEST_F(PrintQueuePasswordTest, TheJobIsSentAgainWithThePasswordGiven)
{
    for (const QList<std::optional<QString>> &passwords :
         {QList<std::optional<QString>>{"secret"}, {"wrong", "secret"}}) {
        SCOPED_TRACE(passwords.size());
        const int before = int(server.printJobs().size());
        asked.clear();
        starts = 0;
        EXPECT_GT(print(passwords).id, 0);
        ASSERT_EQ(asked.size(), passwords.size());
        for (qsizetype i = 0; i < asked.size(); ++i) {
            EXPECT_EQ(asked[i].server, "127.0.0.1");
            EXPECT_FALSE(asked[i].user.isEmpty());
            EXPECT_EQ(asked[i].again, i > 0);
        }
        const auto sent = server.printJobs().mid(before);
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_TRUE(sent.last().authorized);
        EXPECT_EQ(starts, sent.size());
        for (const auto &job : sent)
            EXPECT_EQ(job.document, document) << "each try sends the whole file once";
    }
    EXPECT_EQ(jobsMade(), 2);
}

// A prompt the user declines cancels the print, the first time or after a password the server
// did not take; after three passwords it did not take, the print fails as refused.
TEST_F(PrintQueuePasswordTest, NoPasswordOrOnlyWrongOnesMakeNoJob)
{
    const struct
    {
        const char *name;
        QList<std::optional<QString>> passwords;
        int error;
        qsizetype asked;
    } cases[] = {
        {"declined", {std::nullopt}, ReportError::Cancelled, 1},
        {"declined after a wrong one", {"wrong", std::nullopt}, ReportError::Cancelled, 2},
        {"wrong ones", QList<std::optional<QString>>(10, "wrong"), ReportError::PrintFailed, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        const DataError error = dataErrorOf([&] { print(c.passwords); });
        EXPECT_EQ(error.number(), c.error);
        EXPECT_EQ(asked.size(), c.asked);
    }
    EXPECT_EQ(jobsMade(), 0);
}

/// A file handed to a queue of a print server in the test's process that fails as print
/// servers do, with short waits.
class PrintServerFailureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(server.error(), "");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) &&
                    file.write(QByteArray(400 * 1024, 'x')) == 400 * 1024);
    }

    /// The print's failure, with `progress` told while it runs.
    DataError failure(const ReportProgress &progress = {})
    {
        return dataErrorOf([&] {
            PrintQueue(PasswordPrintServer::printer()).print(path, "Numbers", {}, progress);
        });
    }

    QString refused() const
    {
        return "The report could not be printed on " + PasswordPrintServer::printer() + ": ";
    }

    ShortWaits waits;
    PasswordPrintServer server{{}};
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
};

// A print server that stops answering (its process stopped) ends the print within the bound,
// naming the server; the window is told meanwhile. Before it had the whole job, nothing was
// printed; after, it may still print it once it answers, which is told as not known.
TEST_F(PrintServerFailureTest, AServerThatStopsAnsweringEndsThePrintWithinItsBound)
{
    const struct
    {
        const char *name;
        bool frozenAtOnce;
        /// More than the system's buffers take: the send itself waits.
        qsizetype size;
        QString told;
    } cases[] = {
        {"before the print", true, 400 * 1024, "The report could not be printed on locked: "},
        {"while the job is sent", false, 64 << 20, "The report could not be printed on locked: "},
        {"once the whole job was sent", false, 400 * 1024,
         "Whether the report is printed on locked is not known: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(c.size));
        file.close();
        PasswordPrintServer stopping({});
        ASSERT_EQ(stopping.error(), "");
        if (c.frozenAtOnce)
            stopping.freeze();
        else
            stopping.freezeMidSend();
        int told = 0;
        QElapsedTimer timer;
        timer.start();
        const DataError error = failure([&](int, int) {
            ++told;
            return true;
        });
        EXPECT_LT(timer.elapsed(), 8000);
        EXPECT_EQ(error.number(), ReportError::PrintFailed);
        const QString silent = "the print server " + stopping.address() +
                               " does not answer (nothing came from it for 2 seconds)";
        EXPECT_TRUE(error.description().startsWith(c.told + silent))
            << error.description().toStdString();
        EXPECT_GE(told, 3) << "the window is told while the server is waited for";
    }
}

// The user's cancel ends the wait for a server that does not answer, long before the bound.
TEST_F(PrintServerFailureTest, TheUserCancelsTheWaitForAServerThatDoesNotAnswer)
{
    PrintServerConnection::setPatience(60s);
    server.freeze();
    int told = 0;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(failure([&](int, int) { return ++told < 3; }).number(), ReportError::Cancelled);
    EXPECT_LT(timer.elapsed(), 6000);
}

// A job the print system cancels or aborts within its first moments (a backend that fails a
// second after the job was taken) is told with the print system's reason, never as printed.
TEST_F(PrintServerFailureTest, AJobCancelledAtOnceIsToldWithThePrintSystemsReason)
{
    server.cancelJobs("Backend returned status 5 (cancel job)");
    EXPECT_EQ(failure().description(),
              refused() + "the print system cancelled the job (Backend returned status 5 "
                          "(cancel job)). Nothing was printed. Ask whoever looks after the "
                          "printer why (the print server's log tells), or choose another "
                          "printer.");
}

// The printers are read on a thread of their own with their state, papers and options, and the
// default; a server that stops answering is told within the bound, naming it, with no printer.
TEST_F(PrintServerFailureTest, ThePrintersAreReadWithinTheBound)
{
    const std::optional<PrinterList> answered = PrintSystem::read();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->unreachable, "");
    EXPECT_EQ(answered->names(), QStringList{"locked"});
    EXPECT_EQ(answered->defaultPrinter, "locked");
    const PrinterInfo *printer = answered->find("locked/copies");
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->papers.size(), 2);
    EXPECT_EQ(printer->paper.id(), QPageSize::A4);
    EXPECT_TRUE(printer->twoSided);
    EXPECT_TRUE(printer->colour);

    server.freeze();
    QElapsedTimer timer;
    timer.start();
    const std::optional<PrinterList> silent = PrintSystem::read();
    EXPECT_LT(timer.elapsed(), 4000);
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->unreachable, "the print server " + server.address() +
                                       " does not answer (nothing came from it for 2 seconds)");
    EXPECT_TRUE(silent->printers.isEmpty());
    EXPECT_EQ(silent->defaultPrinter, "");
}

// A server that stops answering once it sent the printers: the print of one of them waits on
// its thread, and the user's cancel ends it within a second with nothing sent.
TEST_F(PrintServerFailureTest, AServerFrozenOnceItSentThePrintersLetsThePrintBeCancelled)
{
    PrintServerConnection::setPatience(60s);
    server.freezeAfter(IPP_OP_CUPS_GET_DEFAULT);
    const std::optional<PrinterList> printers = PrintSystem::read();
    ASSERT_TRUE(printers);
    EXPECT_EQ(printers->unreachable, "");
    EXPECT_EQ(printers->names(), QStringList{"locked"});

    QElapsedTimer timer;
    timer.start();
    const DataError error = failure([&timer](int, int) { return timer.elapsed() < 500; });
    EXPECT_LT(timer.elapsed(), 1500) << "the cancel ends the wait within a second";
    EXPECT_EQ(error.number(), ReportError::Cancelled) << error.description().toStdString();
    EXPECT_TRUE(server.printJobs().isEmpty());
}

// A print server that closes the connection while the job is sent is told as such, never with
// the print system's "successful-ok", and makes no job.
TEST_F(PrintServerFailureTest, AServerThatEndsMidSendIsToldWithTheReason)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(64 << 20)); // more than buffers take
    file.close();
    server.closeMidSend();
    const DataError error = failure();
    EXPECT_EQ(error.number(), ReportError::PrintFailed);
    EXPECT_TRUE(error.description().startsWith(refused() + "the connection to the print server " +
                                               server.address() + " broke off ("))
        << error.description().toStdString();
    EXPECT_FALSE(error.description().contains("successful")) << error.description().toStdString();
    EXPECT_TRUE(server.printJobs().isEmpty());
}

// The print and the question whether the server answers wait on a thread of their own: the
// window's thread goes on (its timer fires though the progress lets no event through), and a
// cancel ends the wait within a second, whether the server takes no connection (an address
// that drops every packet) or takes it and never answers.
TEST(PrintServerWaitTest, TheWindowGoesOnAndACancelEndsTheWaitAtOnce)
{
    const ShortWaits patience(60s);
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray(1024, 'x')) == 1024);
    file.close();
    const std::function<void(const ReportProgress &)> waitsFor[] = {
        [&](const ReportProgress &progress) {
            PrintQueue(PasswordPrintServer::printer()).print(path, "Numbers", {}, progress);
        },
        [&](const ReportProgress &progress) {
            EXPECT_FALSE(PrintSystem::read(progress));
            throw ReportError::cancelled();
        },
    };
    for (const bool connects : {false, true}) {
        std::optional<SilentPrintServer> silent;
        std::optional<PasswordPrintServer> frozen;
        if (connects) {
            frozen.emplace(QString());
            ASSERT_EQ(frozen->error(), "");
            frozen->freeze();
        } else {
            silent.emplace();
            ASSERT_EQ(silent->error(), "");
        }
        for (const auto &wait : waitsFor) {
            SCOPED_TRACE(connects ? "a server that never answers" : "an address that is silent");
            bool fired = false;
            QTimer::singleShot(300ms, [&] { fired = true; });
            QElapsedTimer sinceCancel;
            const DataError error = dataErrorOf([&] {
                wait([&](int, int) {
                    if (fired && !sinceCancel.isValid())
                        sinceCancel.start();
                    return !fired;
                });
            });
            EXPECT_EQ(error.number(), ReportError::Cancelled) << error.description().toStdString();
            ASSERT_TRUE(sinceCancel.isValid()) << "the window's timer fired during the wait";
            EXPECT_LT(sinceCancel.elapsed(), 1000);
        }
    }
}

// An address that drops every packet is told within the bound, once: "does not answer".
TEST(PrintServerWaitTest, ASilentAddressIsToldWithinTheBound)
{
    const ShortWaits patience(2s);
    const SilentPrintServer silent;
    ASSERT_EQ(silent.error(), "");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(PrintSystem::read()->unreachable,
              "the print server " + silent.address() + " does not answer (" +
                  QString::fromLocal8Bit(std::strerror(ETIMEDOUT)) + ")");
    EXPECT_LT(timer.elapsed(), 3500) << "the server is not asked a second time for the reason";
}

/// Jobs followed after their print returned, on a print server in the test's process that
/// answers at once.
class PrintJobFollowerTest : public PrintServerFailureTest
{
protected:
    PrintJobFollowerTest() { PrintJobFollower::setInterval(100ms); }
    ~PrintJobFollowerTest() override { PrintJobFollower::setInterval(interval); }

    /// Prints the file and follows its job.
    FollowedJob printAndFollow()
    {
        const PrintQueue::Job job =
            PrintQueue(PasswordPrintServer::printer()).print(path, "Numbers", {});
        const FollowedJob followed{PasswordPrintServer::printer(), job.id, "Numbers",
                                   job.printerPaused};
        follower.follow(followed);
        return followed;
    }

    /// What the follower tells next after a job was sent, waiting a few seconds at most.
    QString toldNext()
    {
        for (;;) {
            if (told.isEmpty() && !told.wait(5000))
                return {};
            const auto note = told.takeFirst().first().value<PrintJobNote>();
            if (note.state != PrintJobNote::State::Sent)
                return note.text;
        }
    }

    const std::chrono::milliseconds interval = PrintJobFollower::interval();
    PrintJobFollower follower;
    QSignalSpy told{&follower, &PrintJobFollower::told};
};

// A job the print system cancels long after it took it (a printer switched off), after the
// print returned, is told with the print system's reason, and followed no further.
TEST_F(PrintJobFollowerTest, AJobCancelledAfterThePrintReturnedIsTold)
{
    // Longer than the print watches the job: the print itself sees nothing of it.
    server.cancelJobs("The printer is not responding", PrintQueue::jobWatch() + 500ms);
    printAndFollow();
    EXPECT_EQ(toldNext(), "The report \"Numbers\" was not printed on locked: the print system "
                          "cancelled the job (The printer is not responding). Print it again, on "
                          "another printer if need be, or ask whoever looks after the printer why "
                          "(the print server's log tells).");
    EXPECT_EQ(follower.following(), 0);
}

// A printer paused after it took the job is told once, with its reason, and the job is still
// followed; one paused before is told by the print itself, with its reason.
TEST_F(PrintJobFollowerTest, APrinterPausedWithTheJobIsToldWithItsReason)
{
    printAndFollow();
    server.pausePrinter("Backend returned status 4 (stop printer)");
    EXPECT_EQ(toldNext(), "The report \"Numbers\" waits on locked: the printer was paused "
                          "(Backend returned status 4 (stop printer)), and the report is printed "
                          "when it is resumed. Ask whoever looks after the printer, or print the "
                          "report on another printer.");
    EXPECT_EQ(follower.following(), 1);
    const PrintQueue::Job paused =
        PrintQueue(PasswordPrintServer::printer()).print(path, "Numbers", {});
    EXPECT_TRUE(paused.printerPaused);
    EXPECT_EQ(paused.printerReason, "Backend returned status 4 (stop printer)");
    follower.follow({PasswordPrintServer::printer(), paused.id, "Numbers", true});
    server.cancelJobs("Cancelled by the administrator");
    EXPECT_TRUE(toldNext().contains("cancelled the job (Cancelled by the administrator)"));
    EXPECT_TRUE(toldNext().contains("cancelled the job (Cancelled by the administrator)"));
    EXPECT_TRUE(told.isEmpty()) << "the pause is told once";
    EXPECT_EQ(follower.following(), 0);
}

// A job the print system holds is told once, as waiting until it is released; a job printed is
// told so, and followed no further.
TEST_F(PrintJobFollowerTest, AHeldJobIsToldAndAPrintedOne)
{
    server.holdJobs("Job held for authentication.");
    printAndFollow();
    EXPECT_EQ(toldNext(), "The report \"Numbers\" waits on locked until it is released (Job held "
                          "for authentication.): the print system holds it. Ask whoever looks "
                          "after the printer to release it, or print the report on another "
                          "printer.");
    QTest::qWait(400);
    EXPECT_TRUE(told.isEmpty()) << "the hold is told once";
    server.holdJobs({});
    server.finishJobs();
    EXPECT_EQ(toldNext(), "The report \"Numbers\" was printed on locked.");
    EXPECT_EQ(follower.following(), 0);
}

// The user's cancel once the server has the whole job cancels the job there: at once where the
// server answers, told as cancelled on the server; where the server does not answer, the print
// ends within a second saying that the job may print, and the job is cancelled as soon as the
// server names it, which is told then.
TEST_F(PrintServerFailureTest, ACancelOnceTheServerHasTheJobCancelsItThere)
{
    PrintServerConnection::setPatience(60s);
    PrintQueue::setJobWatch(30s);
    const auto cancelAfter = [](std::chrono::milliseconds wait) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        return [clock, wait](int, int) { return clock->elapsed() < wait.count(); };
    };
    const QString cancelledThere = "The print of \"Numbers\" was cancelled on the print server " +
                                   server.address() + ": nothing of it is printed.";

    // The job watched: the server answers the cancel.
    QElapsedTimer timer;
    timer.start();
    DataError error = dataErrorOf([&] {
        PrintQueue(PasswordPrintServer::printer()).print(path, "Numbers", {}, cancelAfter(1s));
    });
    EXPECT_LT(timer.elapsed(), 2500);
    EXPECT_EQ(error.number(), ReportError::Cancelled);
    EXPECT_EQ(error.description(), cancelledThere);
    EXPECT_EQ(server.cancelledJobs(), QList<int>{1});

    // A print cancelled half a second in, whose late notices are kept, and what they told.
    QStringList late;
    std::mutex lateMutex;
    const auto cancelledPrint = [&] {
        return dataErrorOf([&] {
            PrintQueue(PasswordPrintServer::printer())
                .print(path, "Numbers", {}, cancelAfter(500ms), {},
                       [&](bool cancelled, const QString &text) {
                           const std::lock_guard lock(lateMutex);
                           late << QString("%1 %2").arg(cancelled).arg(text);
                       });
        });
    };
    const auto toldLate = [&] {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const std::lock_guard lock(lateMutex);
                return !late.isEmpty();
            },
            5000));
        const std::lock_guard lock(lateMutex);
        return std::exchange(late, {});
    };

    // The server froze once it took the job, before it named it.
    server.freezeBeforeAnswering(IPP_OP_PRINT_JOB);
    timer.restart();
    error = cancelledPrint();
    EXPECT_LT(timer.elapsed(), 1500) << "the cancel ends the wait within a second";
    EXPECT_EQ(error.number(), ReportError::Cancelled);
    EXPECT_TRUE(error.description().startsWith("The print server " + server.address() +
                                               " has the whole report \"Numbers\" but had not "
                                               "answered when you cancelled, so it may still "
                                               "print it on locked."))
        << error.description().toStdString();
    EXPECT_EQ(server.cancelledJobs(), QList<int>{1});
    server.thaw();
    EXPECT_EQ(toldLate(), QStringList{"1 " + cancelledThere});
    EXPECT_EQ(server.cancelledJobs(), (QList<int>{1, 2}));

    // The printer printed the job while the server did not answer: the cancel that comes
    // afterwards is refused, and the user is told the report was printed, not how to stop it.
    server.freezeBeforeAnswering(IPP_OP_PRINT_JOB);
    EXPECT_EQ(cancelledPrint().number(), ReportError::Cancelled);
    server.finishJobs();
    server.thaw();
    EXPECT_EQ(toldLate(), QStringList{"0 The print of \"Numbers\" could not be cancelled: locked "
                                      "had printed it already when the print server " +
                                      server.address() + " took the cancel."});
    EXPECT_EQ(server.cancelledJobs(), (QList<int>{1, 2}));
}

// A print server whose scheduler is not running on a host that is up is told as such, not as
// a host that is down.
TEST(PrintServerConnectionTest, AServerNotRunningIsToldWithTheSystemsReason)
{
    QString address;
    {
        PasswordPrintServer ended({});
        ASSERT_EQ(ended.error(), "");
        address = ended.address();
    }
    const QByteArray oldServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", address.toUtf8());
    cupsSetServer(nullptr);
    const QString reason = PrintSystem::read()->unreachable;
    if (oldServer.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", oldServer);
    cupsSetServer(nullptr);
    EXPECT_EQ(reason, "the print server " + address + " cannot be reached (Connection refused)");
}

} // namespace
