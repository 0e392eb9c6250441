#include "tests/platform/report/ReportTestSupport.h"

#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace reporttest;

namespace {

/// Answers the preview's dialogs as a test says.
class ScriptedServices : public PreviewServices
{
public:
    bool choosePrinter(QPrinter &printer, const PrintPages &pages, QWidget *) override
    {
        ++printDialogs;
        offered = pages;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printTo);
        return !printTo.isEmpty();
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
        return [this](int, int) { return ++progressCalls < cancelAt || cancelAt == 0; };
    }

    QString printTo;
    PrintPages offered;
    std::optional<ExportChoice> exportTo;
    QStringList errors;
    QStringList printed;
    int printDialogs = 0;
    int progressCalls = 0;
    int cancelAt = 0;
};

class Preview : public ::testing::Test
{
protected:
    void SetUp() override { report = numbersReport(dir.path()); }

    QTemporaryDir dir;
    std::shared_ptr<Report> report;
    ScriptedServices services;
};

TEST_F(Preview, ShowsThePagesWithToolsToMoveBetweenThem)
{
    ReportPreview preview(report, services);
    ASSERT_TRUE(preview.build());
    preview.show();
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
TEST_F(Preview, EveryToolAndThePageCountStayInSightInANarrowWindow)
{
    ReportPreview preview(report, services);
    ASSERT_TRUE(preview.build());
    preview.show();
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

} // namespace
