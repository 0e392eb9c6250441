// Printing a report: the pages and copies chosen of the pages laid out, drawn whole before they
// go anywhere, to a PDF file and to a print system's queue, on the paper chosen in Print Setup.
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/DataErrorOf.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestPrintServer.h"
#include "tests/support/UnwritableFile.h"

#include "platform/report/PageSpool.h"
#include "platform/report/PrintJob.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reporttest;

namespace {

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

// A temporary folder the job's PDF cannot be made in is named, with what to do.
TEST_F(PrintJobTest, ATemporaryFolderThatCannotBeWrittenIsNamed)
{
    const QString closed = dir.filePath("closed");
    ASSERT_TRUE(QDir().mkdir(closed));
    const UnwritableFile unwritable(closed); // root included
    if (!unwritable.ok())
        GTEST_SKIP() << "this file system cannot make a folder that root may not write";
    pages = LayOutPages(*report);
    const QByteArray earlier = qgetenv("TMPDIR");
    qputenv("TMPDIR", closed.toUtf8());
    PrintRequest request;
    request.printer = "any";
    const DataError error =
        dataErrorOf([&] { PrintJob(*report, *pages, request).run(noProgress); });
    qputenv("TMPDIR", earlier);
    EXPECT_EQ(error.number(), ReportError::WriteFailed);
    EXPECT_TRUE(error.description().startsWith(
        "The report cannot be made ready for the printer: the temporary folder \"" + closed +
        "\" cannot be written ("))
        << error.description().toStdString();
    EXPECT_TRUE(error.description().endsWith("set to a folder you may write in."));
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
        "Start the print server or ask whoever looks after the printers; meanwhile the report "
        "can be printed to a PDF file."))
        << error.description().toStdString();
}

TEST_F(PrintQueueTest, APausedPrinterHoldsTheJobAndSaysSo)
{
    ASSERT_EQ(server.pause(), "");
    EXPECT_EQ(printOnQueue({}).doneText(),
              "The report waits on " + server.printer() +
                  ", which is paused: it is printed when the printer is resumed.");
    EXPECT_EQ(server.jobCount(), 1);
    EXPECT_TRUE(server.hasActiveJobs());
}

} // namespace
