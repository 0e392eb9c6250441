#include "tests/platform/report/ReportTestSupport.h"

#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/report/ReadingText.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/ScreenReader.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <numeric>
#include <unistd.h>

using namespace reporttest;

namespace {

/// Answers the preview's dialogs as a test says.
class ScriptedServices : public PreviewServices
{
public:
    std::optional<PrinterList> readPrinters(QWidget *) override { return PrinterList{}; }
    std::optional<PrintRequest> choosePrint(const QString &, const PrinterList &,
                                            const PrintPages &pages, QWidget *) override
    {
        ++printDialogs;
        offered = pages;
        if (printTo.isEmpty())
            return std::nullopt;
        PrintRequest request;
        request.file = printTo;
        return request;
    }
    void showPrinted(const QString &text, QWidget *) override { printed << text; }
    void showExported(const QString &file, QWidget *) override { printed << ExportedToText(file); }
    std::optional<ExportChoice> chooseExport(const QString &, QWidget *) override
    {
        return exportTo;
    }
    void showError(const DataError &error, QWidget *) override { errors << error.description(); }
    ReportProgress progress(const QString &, QWidget *) override
    {
        return [this](int done, int total) {
            progressSteps << done;
            progressTotal = total;
            // The desktop's progress lets the program answer the user meanwhile.
            if (answersMeanwhile)
                QCoreApplication::processEvents();
            return ++progressCalls < cancelAt || cancelAt == 0;
        };
    }

    QString printTo;
    PrintPages offered;
    std::optional<ExportChoice> exportTo;
    QStringList errors;
    QStringList printed;
    int printDialogs = 0;
    int progressCalls = 0;
    /// What the progress was told: each step's count of work done, and the last total.
    QList<int> progressSteps;
    int progressTotal = 0;
    int cancelAt = 0;
    bool answersMeanwhile = false;
};

class Preview : public ::testing::Test
{
protected:
    void SetUp() override { report = numbersReport(dir.path()); }

    std::shared_ptr<Report> numbers(int count, bool pageCount = true)
    {
        return numbersReport(dir.path(), count, pageCount);
    }

    QString pageText(const ReportPreview &preview) const
    {
        return preview.findChild<QLabel *>()->text().trimmed();
    }

    QTemporaryDir dir;
    std::shared_ptr<Report> report;
    ScriptedServices services;
};

TEST_F(Preview, ShowsThePagesWithToolsToMoveBetweenThem)
{
    ReportPreview preview(report, services);
    ASSERT_TRUE(preview.build());
    preview.show();
    waitUntilLaidOut(preview);
    EXPECT_EQ(preview.windowTitle(), "Numbers");
    EXPECT_EQ(preview.pageCount(), 3);
    EXPECT_EQ(preview.currentPage(), 1);
    for (const char *name : {"Print", "Export", "ZoomIn", "ZoomOut", "FitWidth", "FirstPage",
                             "PreviousPage", "NextPage", "LastPage", "Close"})
        ASSERT_TRUE(preview.tool(name)) << name;
    EXPECT_FALSE(preview.tool("PreviousPage")->isEnabled());
    EXPECT_TRUE(preview.tool("NextPage")->isEnabled());

    preview.tool("NextPage")->trigger();
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_TRUE(preview.findChild<QLabel *>()->text().contains("Page 2 of 3"));
    preview.tool("LastPage")->trigger();
    EXPECT_EQ(preview.currentPage(), 3);
    EXPECT_FALSE(preview.tool("NextPage")->isEnabled());
    preview.tool("FirstPage")->trigger();
    EXPECT_EQ(preview.currentPage(), 1);
    preview.tool("ZoomIn")->trigger();
    preview.tool("ZoomOut")->trigger();
    preview.tool("FitWidth")->trigger();

    preview.tool("Close")->trigger();
    EXPECT_FALSE(preview.isVisible());
}

// However narrow the window and long the page's text, every tool and the page count stay in
// sight: the tools go on in another row rather than into an extension that keys cannot open,
// and Close keeps its place at the right.
TEST_F(Preview, AScreenReaderReadsEachPagesTextInReadingOrder)
{
    ReportPreview preview(report, services);
    ASSERT_TRUE(preview.build());
    preview.show();
    waitUntilLaidOut(preview);
    auto *picture = preview.findChild<QWidget *>("PageView");
    auto *text = preview.findChild<QPlainTextEdit *>("PageTextView");
    EXPECT_EQ(picture->accessibleName(), "Page 1 of 3");
    EXPECT_TRUE(picture->accessibleDescription().contains("Page Text (Ctrl+T)"));
    EXPECT_EQ(preview.tool("PageText")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));

    preview.tool("PageText")->trigger();
    ASSERT_TRUE(text->isVisible());
    EXPECT_FALSE(picture->isVisible());
    QStringList lines = text->toPlainText().split('\n');
    EXPECT_EQ(lines.first(), "N-0");
    EXPECT_EQ(lines.at(1), "N-1");
    EXPECT_EQ(lines.last(), "Page 1 of 3");
    const int perPage = int(lines.size()) - 1;

    // The text follows the pages, and the reader is told the page it moved to.
    preview.tool("NextPage")->trigger();
    EXPECT_EQ(text->accessibleName(), "Text of page 2 of 3");
    EXPECT_EQ(AnnouncedText(preview), "Page 2 of 3");
    lines = text->toPlainText().split('\n');
    EXPECT_EQ(lines.first(), QStringLiteral("N-%1").arg(perPage));
    EXPECT_EQ(lines.last(), "Page 2 of 3");

    preview.tool("PageText")->trigger();
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->accessibleName(), "Page 2 of 3");
    preview.tool("PreviousPage")->trigger();
    EXPECT_EQ(AnnouncedText(preview), "Page 1 of 3");
}

TEST(ReadingText, ReadsLinesFromTheTopAndEachLineFromTheLeft)
{
    const auto text = [](double left, double top, const QString &words) {
        PageItem item;
        item.rect = QRectF(left, top, 30, 5);
        item.text = words;
        return item;
    };
    PageItem rule;
    rule.type = PageItem::Line;
    PageBand heading{10, 10, {text(60, 10, "Title"), text(10, 10.5, "Number"), rule}};
    PageBand row{20, 6, {text(60, 20, "Quality Manual"), text(10, 20, "QM-001")}};
    PageBand footer{280, 6, {text(10, 280, "Page 1 of 3")}};

    EXPECT_EQ(ReadingText({footer, row, heading}),
              "Number   Title\nQM-001   Quality Manual\nPage 1 of 3");
}

TEST_F(Preview, EveryToolAndThePageCountStayInSightInANarrowWindow)
{
    ReportPreview preview(report, services);
    ASSERT_TRUE(preview.build());
    preview.show();
    waitUntilLaidOut(preview);
    preview.tool("LastPage")->trigger();
    const auto inSight = [&](const QWidget &widget) {
        return widget.isVisible() &&
               preview.rect().contains(QRect(widget.mapTo(&preview, QPoint()), widget.size()));
    };
    for (const int width : {900, 600, 400}) {
        SCOPED_TRACE(width);
        preview.resize(width, 500);
        QCoreApplication::processEvents();
        for (const char *name : {"Print", "Export", "ZoomIn", "ZoomOut", "FitWidth", "FirstPage",
                                 "PreviousPage", "NextPage", "LastPage", "Close"}) {
            QToolButton *button = nullptr;
            for (QToolButton *each : preview.findChildren<QToolButton *>()) {
                if (each->defaultAction() == preview.tool(name))
                    button = each;
            }
            ASSERT_TRUE(button) << name;
            EXPECT_TRUE(inSight(*button)) << name;
        }
        const QLabel *count = nullptr;
        for (const QLabel *label : preview.findChildren<QLabel *>()) {
            if (label->text().contains("Page 3 of 3"))
                count = label;
        }
        ASSERT_TRUE(count);
        EXPECT_TRUE(inSight(*count));
    }
}

TEST_F(Preview, PrintsAndExportsFromItsTools)
{
    ReportPreview preview(report, services);
    ASSERT_TRUE(preview.build());

    services.printTo = dir.filePath("printed.pdf");
    preview.tool("Print")->trigger();
    EXPECT_EQ(services.printDialogs, 1);
    const QStringList pages = pdfPages(services.printTo);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[2].contains("Page 3 of 3"));
    // A print to a file that cannot be written is told as a failure, not as printed.
    services.printTo = dir.filePath("no/such/folder/printed.pdf");
    preview.tool("Print")->trigger();
    EXPECT_EQ(services.errors.size(), 1);
    EXPECT_EQ(services.printed.size(), 1);
    services.errors.clear();

    services.exportTo = ExportChoice{ExportKind::Text, dir.filePath("exported")};
    preview.tool("Export")->trigger();
    EXPECT_TRUE(QFile::exists(dir.filePath("exported.txt")));
    ASSERT_EQ(services.printed.size(), 2);
    EXPECT_EQ(services.printed[1],
              "The report was exported to the file \"" + dir.filePath("exported.txt") + "\".");

    // A failed export is told; a cancelled one is not.
    services.exportTo = ExportChoice{ExportKind::Text, dir.filePath("no/such/folder/x.txt")};
    preview.tool("Export")->trigger();
    EXPECT_EQ(services.errors.size(), 1);
    services.exportTo = ExportChoice{ExportKind::Text, dir.filePath("cancelled.txt")};
    services.progressCalls = 0;
    services.cancelAt = 1;
    preview.tool("Export")->trigger();
    EXPECT_EQ(services.errors.size(), 1);
    EXPECT_FALSE(QFile::exists(services.exportTo->path));
    EXPECT_EQ(services.printed.size(), 2) << "told only of the export written";
}

// The print is the pages the preview laid out, page for page, not a layout of its own: rows
// handed to the report after the layout do not reach it. Its progress counts the pages drawn,
// copies included.
TEST_F(Preview, PrintsThePagesItLaidOut)
{
    const std::shared_ptr<Report> numbers = this->numbers(300);
    const QString laidOut = dir.filePath("laid-out.pdf");
    numbers->writePdf(laidOut);
    const QStringList expected = pdfPages(laidOut);
    const int pages = int(expected.size());
    ASSERT_GT(pages, 3);
    ReportPreview preview(numbers, services);
    ASSERT_TRUE(preview.build());
    waitUntilLaidOut(preview);
    numbers->setTableData("Documents", rows(textFields({"DocumentNumber"}), {{"Other"}}));

    services.printTo = dir.filePath("printed.pdf");
    services.progressSteps.clear();
    preview.tool("Print")->trigger();
    EXPECT_EQ(pdfPages(services.printTo), expected);
    QList<int> steps(pages);
    std::iota(steps.begin(), steps.end(), 1);
    EXPECT_EQ(services.progressSteps, steps);
    EXPECT_EQ(services.progressTotal, pages);
}

// A name keeps every character typed and gets the format's extension unless it ends with it.
TEST_F(Preview, AnExportFileNamedWithoutExtensionGetsTheFormats)
{
    ReportPreview preview(report, services);
    ASSERT_TRUE(preview.build());
    const struct
    {
        const char *chosen;
        ExportKind kind;
        const char *written;
    } cases[] = {
        {"Document Revision History", ExportKind::Html, "Document Revision History.htm"},
        {"notes", ExportKind::Text, "notes.txt"},
        {"copy", ExportKind::ReportWithData, "copy.rpt"},
        {"in.folder/letter", ExportKind::RichText, "in.folder/letter.rtf"},
        {"kept.HTM", ExportKind::HtmlIE4, "kept.HTM"},
        {"page.html", ExportKind::Html, "page.html"},
        {"Docs Rev. 2", ExportKind::Text, "Docs Rev. 2.txt"},
        {"list.txt", ExportKind::RichText, "list.txt.rtf"},
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("in.folder"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        services.exportTo = ExportChoice{c.kind, dir.filePath(c.chosen)};
        preview.tool("Export")->trigger();
        EXPECT_TRUE(QFile::exists(dir.filePath(c.written)));
        EXPECT_FALSE(QFile::exists(dir.filePath(c.chosen)) && QString(c.chosen) != c.written);
    }
    EXPECT_TRUE(services.errors.isEmpty());
}

TEST_F(Preview, APrintToAPdfFileNamedWithoutExtensionGetsPdf)
{
    ReportPreview preview(report, services);
    ASSERT_TRUE(preview.build());
    const struct
    {
        const char *typed;
        const char *written;
    } cases[] = {
        {"printed", "printed.pdf"},
        {"in.folder/list", "in.folder/list.pdf"},
        {"kept.PDF", "kept.PDF"},
        {"Docs Rev. 2", "Docs Rev. 2.pdf"},
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("in.folder"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        services.printTo = dir.filePath(c.typed);
        preview.tool("Print")->trigger();
        EXPECT_EQ(pdfPages(dir.filePath(c.written)).size(), 3);
        EXPECT_FALSE(QFile::exists(dir.filePath(c.typed)) && QString(c.typed) != c.written);
        // The user is told where the file went.
        EXPECT_EQ(services.printed.value(services.printed.size() - 1),
                  "The report was printed to the file \"" + dir.filePath(c.written) + "\".");
    }
    EXPECT_TRUE(services.errors.isEmpty());
}

// The print dialog is told the pages, the current one too; a print cancelled while it is laid
// out is told as printing nothing, and writes nothing.
TEST_F(Preview, APrintIsOfferedThePagesAndACancelledOneIsTold)
{
    ReportPreview preview(report, services);
    ASSERT_TRUE(preview.build());
    waitUntilLaidOut(preview);
    preview.tool("NextPage")->trigger();
    services.printTo = dir.filePath("printed.pdf");
    services.cancelAt = 1;
    preview.tool("Print")->trigger();
    EXPECT_EQ(services.offered.count, 3);
    EXPECT_EQ(services.offered.current, 2);
    EXPECT_EQ(services.printed, QStringList{"Printing was cancelled: nothing was printed."});
    EXPECT_TRUE(services.errors.isEmpty());
    EXPECT_FALSE(QFile::exists(services.printTo));
}

TEST_F(Preview, ACancelledBuildEndsWithTheCancelError)
{
    services.cancelAt = 1;
    ReportPreview preview(report, services);
    EXPECT_FALSE(preview.build());
    ASSERT_TRUE(preview.error());
    EXPECT_EQ(preview.error()->number(), ReportError::Cancelled);
    EXPECT_TRUE(services.errors.isEmpty());
}

// The preview opens on its first page; the others are laid out behind the scenes, their count
// growing, while the program answers the user.
TEST_F(Preview, OpensOnItsFirstPageAndLaysTheOthersOutBehindTheScenes)
{
    const auto longReport = numbers(3000);
    const int pages = int(textPages(*longReport).size());
    ReportPreview preview(longReport, services);
    ASSERT_TRUE(preview.build());
    preview.show();
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(preview.pageCount(), 1);
    EXPECT_FALSE(preview.isLaidOut());
    EXPECT_EQ(pageText(preview), "Page 1 of 1+");
    EXPECT_TRUE(preview.tool("LastPage")->isEnabled());

    // A slice lasts a fixed time, so on a busy machine one may not reach the second page.
    const QDeadlineTimer deadline(std::chrono::minutes(1));
    while (preview.pageCount() == 1 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_GT(preview.pageCount(), 1) << "the slices laid out more pages";
    preview.tool("NextPage")->trigger();
    EXPECT_EQ(preview.currentPage(), 2);
    waitUntilLaidOut(preview);
    EXPECT_EQ(preview.pageCount(), pages);
    EXPECT_EQ(preview.currentPage(), 2) << "the reader stays where he is";
    EXPECT_EQ(pageText(preview), QString("Page 2 of %1").arg(pages));
    EXPECT_TRUE(services.errors.isEmpty());
}

// Last Page waits for the last page with the progress of the layout; its Cancel stops the
// waiting, not the layout.
TEST_F(Preview, LastPageWaitsForTheLastPageAndMayBeCancelled)
{
    const auto longReport = numbers(3000);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "waited for");
        ReportPreview preview(longReport, services);
        ASSERT_TRUE(preview.build());
        preview.show();
        preview.tool("LastPage")->trigger();
        auto *progress = preview.findChild<QProgressDialog *>("LastPageProgress");
        ASSERT_TRUE(progress);
        EXPECT_TRUE(progress->isVisible());
        if (cancel)
            progress->findChild<QPushButton *>()->click();
        waitUntilLaidOut(preview);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(preview.findChild<QProgressDialog *>("LastPageProgress"));
        EXPECT_EQ(preview.currentPage(), cancel ? 1 : preview.pageCount());
        EXPECT_GT(preview.pageCount(), 50);
    }
}

/// The files of the temporary folder the process holds open.
int openTemporaryFiles()
{
    int files = 0;
    const QDir fds("/proc/self/fd");
    for (const QString &fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t size =
            readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
        if (size > 0 && QString::fromLocal8Bit(target, size).startsWith(QDir::tempPath()))
            ++files;
    }
    return files;
}

// Closing the preview before its last page stops the layout: the recordset is put back on its
// row and the file of its pages is gone.
TEST_F(Preview, ClosingItStopsTheLayoutAndLeavesNothingBehind)
{
    const auto longReport = numbers(3000);
    const std::shared_ptr<Recordset> rows = longReport->tableData("Documents");
    rows->MoveFirst();
    rows->Move(7);
    const int filesBefore = openTemporaryFiles();
    auto preview = std::make_unique<ReportPreview>(longReport, services);
    ASSERT_TRUE(preview->build());
    preview->show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(preview->isLaidOut());
    EXPECT_EQ(openTemporaryFiles(), filesBefore + 1) << "the spool of its pages";
    preview.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(rows->position(), 7);
    EXPECT_EQ(openTemporaryFiles(), filesBefore);
}

/// Writes a database of 3000 documents, "N-0" to "N-2999" (rowid 1 to 3000), into `folder`
/// and hands `report` its rows as read from there; the database's path.
QString numbersFromDatabase(Report &report, const QTemporaryDir &folder)
{
    const QString path = folder.filePath("numbers.db");
    const auto db = Connection::create(path);
    db->execute("CREATE TABLE Documents (DocumentNumber TEXT)");
    db->execute("WITH n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
                "INSERT INTO Documents SELECT 'N-' || i FROM n");
    report.setTableData("Documents", db->openRecordset("SELECT * FROM Documents"));
    return path;
}

// The preview shows the register as it stood when its rows were read, before its first page:
// rows another program deletes while the pages are laid out stay, and the rest is laid out to the
// end; a preview opened after the deletion leaves them out.
TEST_F(Preview, RowsDeletedMeanwhileStayAsTheyWereRead)
{
    const QString database = numbersFromDatabase(*report, dir);
    ReportPreview preview(report, services);
    ASSERT_TRUE(preview.build());
    preview.show();
    ASSERT_FALSE(preview.isLaidOut());
    Connection::open(database)->execute("DELETE FROM Documents WHERE rowid > 2000");
    waitUntilLaidOut(preview);
    EXPECT_TRUE(services.errors.isEmpty());
    EXPECT_FALSE(preview.error());

    report->setTableData("Documents",
                         Connection::open(database)->openRecordset("SELECT * FROM Documents"));
    ReportPreview after(report, services);
    ASSERT_TRUE(after.build());
    waitUntilLaidOut(after);
    EXPECT_EQ(preview.pageCount(), 70);
    EXPECT_EQ(after.pageCount(), 47);
}

// A run that fails after the first page (here its rows in memory cut short under it) is told
// once; the pages laid out stay.
TEST_F(Preview, AFailureOnTheWayIsToldOnceAndThePagesStay)
{
    QList<QVariantList> values;
    for (int n = 0; n < 3000; ++n)
        values << QVariantList{QStringLiteral("N-%1").arg(n)};
    const auto numbers = rows(textFields({"DocumentNumber"}), values);
    report->setTableData("Documents", numbers);
    ReportPreview preview(report, services);
    ASSERT_TRUE(preview.build());
    preview.show();
    ASSERT_FALSE(preview.isLaidOut());
    numbers->MoveLast();
    numbers->Delete();
    waitUntilLaidOut(preview);
    ASSERT_EQ(services.errors.size(), 1);
    ASSERT_TRUE(preview.error());
    EXPECT_GE(preview.pageCount(), 1);
    preview.tool("LastPage")->trigger();
    EXPECT_EQ(preview.currentPage(), preview.pageCount());
    EXPECT_EQ(services.errors.size(), 1);
}

// Print and Export lay the report out anew while the preview's own layout waits: the two would
// move the same rows.
TEST_F(Preview, PrintingWhileThePagesAreLaidOutPrintsEveryRowInItsPlace)
{
    // Printed in one pass, without a counting pass in which the preview's pages would all come.
    const auto longReport = numbers(3000, false);
    services.answersMeanwhile = true;
    ReportPreview preview(longReport, services);
    ASSERT_TRUE(preview.build());
    preview.show();
    services.printTo = dir.filePath("printed.pdf");
    preview.tool("Print")->trigger();
    ASSERT_TRUE(services.errors.isEmpty());
    QStringList printed;
    const QRegularExpression number("N-\\d+");
    for (const QRegularExpressionMatch &match :
         number.globalMatch(pdfPages(services.printTo).join('\n')))
        printed << match.captured();
    ASSERT_EQ(printed.size(), 3000);
    int misplaced = 0;
    for (int n = 0; n < 3000; ++n)
        misplaced += printed[n] != QString("N-%1").arg(n);
    EXPECT_EQ(misplaced, 0);
    waitUntilLaidOut(preview);
}

} // namespace
