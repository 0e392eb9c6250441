// The preview window of a report and its tools, with their dialogs and messages asked through
// the program's services.
#include "app/reports/PrintReport.h"

#include "app/common/ChooserFolder.h"
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/common/WindowRegistry.h"
#include "app/program/DatabaseCommands.h"
#include "app/reports/StandardReportWindows.h"
#include "app/reports/clsCrystalReport.h"
#include "dataserver/vuvIVU.h"
#include "dbadmin/vuvIVUDataBase.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Recordset.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/ExportFormat.h"
#include "platform/report/PrintJobFollower.h"
#include "platform/report/PrintQueue.h"
#include "platform/report/PrintServerConnection.h"
#include "platform/report/ReportPageView.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/ScrollingPanel.h"
#include "platform/ui/StatusPanels.h"

#include "app/reports/PrintDialog.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/PageCache.h"
#include "tests/support/PasswordPrintServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestPrintServer.h"
#include "tests/support/ui/DemoProgram.h"
#include "tests/support/ui/Keyboard.h"
#include "tests/support/ui/PrintDialogChoice.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace reporttest;

namespace {

/// The bytes the page cache of `program`'s session holds now.
int sessionPageCache(const Program &program)
{
    return pageCacheBytes(*program.oZAD->DataServer()->Connection()->database());
}

class PreviewWindow : public ::testing::Test
{
protected:
    /// Previews the list of all documents, which takes several pages.
    void SetUp() override
    {
        reportId = demo.addShippedReport(1);
        preview();
    }

    /// Previews the report anew.
    void preview()
    {
        QString first, last;
        PrintReport(demo.program(), reportId, "DocumentNumber", {}, 0, {}, 1, {}, 0, 0, first, last,
                    {}, false);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "ReportPreview" && w->isVisible())
                window = w;
        }
        ASSERT_TRUE(window);
        waitUntilLaidOut(*qobject_cast<ReportPreview *>(window.data()));
        view = window->findChild<ReportPageView *>();
        ASSERT_TRUE(view);
    }

    void trigger(const char *tool) { window->findChild<QAction *>(tool)->trigger(); }
    bool enabled(const char *tool) const { return window->findChild<QAction *>(tool)->isEnabled(); }
    QString pageText() const { return window->findChild<QLabel *>()->text().trimmed(); }

    DemoProgram demo;
    qint32 reportId = 0;
    QPointer<QWidget> window;
    ReportPageView *view = nullptr;
};

TEST_F(PreviewWindow, MovesBetweenPagesAndZooms)
{
    EXPECT_EQ(window->windowTitle(), "Document List");
    const int pages = view->pageCount();
    ASSERT_GT(pages, 1);
    EXPECT_EQ(pageText(), QString("Page 1 of %1").arg(pages));
    EXPECT_FALSE(enabled("FirstPage"));
    EXPECT_FALSE(enabled("PreviousPage"));

    trigger("NextPage");
    EXPECT_EQ(view->currentPage(), 2);
    EXPECT_TRUE(enabled("PreviousPage"));
    trigger("LastPage");
    EXPECT_EQ(pageText(), QString("Page %1 of %1").arg(pages));
    EXPECT_FALSE(enabled("NextPage"));
    trigger("FirstPage");
    EXPECT_EQ(view->currentPage(), 1);

    const qreal fitted = view->zoomFactor();
    trigger("ZoomIn");
    EXPECT_GT(view->zoomFactor(), fitted);
    trigger("ZoomOut");
    trigger("ZoomOut");
    EXPECT_LT(view->zoomFactor(), fitted);
    trigger("FitWidth");
    EXPECT_DOUBLE_EQ(view->zoomFactor(), fitted);
}

TEST_F(PreviewWindow, PrintsThroughThePrintDialog)
{
    // A print to a file is offered in the user's documents folder, named after the report.
    QString offered;
    demo.t.dialogs.expect("PrintDialog", [&offered](QDialog &dialog) {
        offered = dialog.findChild<QLineEdit *>("filename")->text();
        return int(QDialog::Rejected);
    });
    trigger("Print");
    EXPECT_EQ(offered, QDir(DocumentsFolder()).filePath("Document List.pdf"));

    const QString pdf = demo.folder() + "/printed.pdf";
    demo.printTo(pdf);
    trigger("Print");
    EXPECT_TRUE(demo.t.messages.done());
    const QStringList pages = pdfPages(pdf);
    EXPECT_EQ(pages.size(), view->pageCount());
    EXPECT_TRUE(pages.join("\f").contains("Documents listed: 60"));

    // A cancelled print dialog prints nothing.
    demo.t.dialogs.expect("PrintDialog", QDialog::Rejected);
    trigger("Print");
    EXPECT_TRUE(demo.t.dialogs.done());
    EXPECT_EQ(demo.t.messages.shown().size(), 1);
}

// Pages are chosen from the keyboard as with the mouse: Alt+G puts the cursor in the pages box,
// so what is typed next is the pages; Print with the box left empty says what to type.
TEST_F(PreviewWindow, ThePagesAreTypedRightAfterChoosingThem)
{
    PrintDialog dialog(PrinterList{}, {}, {.count = 5}, demo.folder() + "/pages.pdf",
                       demo.t.messages, demo.t.files);
    ASSERT_TRUE(activateForKeys(dialog));
    // Typed at once, before the button shows itself pressed and clicks.
    pressKey(dialog, Qt::Key_G, Qt::AltModifier);
    typeText(dialog, "2-3");
    QTest::qWait(200);
    EXPECT_TRUE(dialog.findChild<QRadioButton *>("pagesRadioButton")->isChecked());
    EXPECT_EQ(dialog.findChild<QLineEdit *>("pagesLineEdit")->text(), "2-3");

    EXPECT_EQ(PrintDialog::pagesRefusal("  ", 5), "Type the pages to print, such as 1-3, 5.");
    EXPECT_EQ(PrintDialog::pagesRefusal("x", 5),
              "\"x\" names no pages: type page numbers and ranges, such as 1-3, 5.");
}

// With the note that the print server did not answer, the print dialog is taller than a
// 768-pixel screen at 200%: it can be made as small as such a screen, scrolling its controls,
// with its buttons in reach.
TEST_F(PreviewWindow, ThePrintDialogShrinksToASmallScreenWithItsButtonsInReach)
{
    PrinterList unanswered;
    unanswered.unreachable = "the print server localhost:631 does not answer";
    PrintDialog dialog(unanswered, {}, {.count = 5}, demo.folder() + "/small.pdf", demo.t.messages,
                       demo.t.files);
    dialog.show();
    QCoreApplication::processEvents();
    const int whole = dialog.height();
    dialog.resize(dialog.width(), whole / 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.height(), whole / 2);
    const auto *buttons = dialog.findChild<QDialogButtonBox *>();
    EXPECT_TRUE(dialog.rect().contains(QRect(buttons->mapTo(&dialog, QPoint()), buttons->size())));
    // Every control scrolls with the rest, none left painted over it (the pages and options
    // stand in a row of their own).
    const auto *scrolling = dialog.findChild<ScrollingPanel *>();
    ASSERT_TRUE(scrolling);
    for (const char *name : {"printers", "printAll", "pagesLineEdit", "copies", "pagesPerSheet"})
        EXPECT_TRUE(scrolling->isAncestorOf(dialog.findChild<QWidget *>(name))) << name;
}

/// Chooses `paper` (by its name) and `orientation` in Print Setup, as a person does.
void choosePage(QDialog &dialog, const QString &paper, QPageLayout::Orientation orientation)
{
    auto &papers = *dialog.findChild<QComboBox *>("paper");
    const int index = papers.findText(paper);
    EXPECT_GE(index, 0) << "Print Setup offers no paper " << paper.toStdString();
    papers.setCurrentIndex(index);
    dialog
        .findChild<QRadioButton *>(orientation == QPageLayout::Landscape ? "landscape" : "portrait")
        ->setChecked(true);
}

/// What Print Setup shows: "<paper> / <orientation>", and " / <printer>" where it has one.
QString shownPage(const QDialog &dialog)
{
    const QString printer = dialog.findChild<QComboBox *>("printer")->currentText();
    return dialog.findChild<QComboBox *>("paper")->currentText() +
           (dialog.findChild<QRadioButton *>("landscape")->isChecked() ? " / Landscape"
                                                                       : " / Portrait") +
           (printer.isEmpty() ? QString() : " / " + printer);
}

// The page chosen in Print Setup is the page of every report made after it; a preview open
// already keeps the page it shows. Print Setup opens on what is in effect.
TEST_F(PreviewWindow, ReportsMadeAfterPrintSetupAreLaidOutOnItsPage)
{
    QString opened;
    const auto setUp = [&](const QString &paper, QPageLayout::Orientation orientation, int result) {
        demo.t.dialogs.expect("PrinterSetup", [&, paper, orientation, result](QDialog &dialog) {
            opened = shownPage(dialog);
            choosePage(dialog, paper, orientation);
            return result;
        });
        PrinterSetup(demo.program());
    };
    // The page the preview's report prints on, as "<width>x<height>" in points.
    const auto printedPage = [this] {
        const QString pdf = demo.folder() + "/page.pdf";
        QFile::remove(pdf);
        demo.printTo(pdf);
        trigger("Print");
        return pdfPageSize(pdf);
    };
    // Without a printer, nothing is in effect until chosen: each report keeps its own page.
    setUp("A5", QPageLayout::Landscape, QDialog::Accepted);
    EXPECT_EQ(opened, "Each report's own page / Portrait");
    EXPECT_EQ(printedPage(), "595x842") << "A4, upright";
    preview();
    EXPECT_EQ(printedPage(), "595x420") << "A5, turned";
    // The set-up opens on the choice, and a cancelled one keeps it.
    setUp("A3", QPageLayout::Portrait, QDialog::Rejected);
    EXPECT_EQ(opened, "A5 / Landscape");
    preview();
    EXPECT_EQ(printedPage(), "595x420");
    // Only the orientation changed: the paper stays.
    demo.t.dialogs.expect("PrinterSetup", [](QDialog &dialog) {
        dialog.findChild<QRadioButton *>("portrait")->setChecked(true);
        return int(QDialog::Accepted);
    });
    PrinterSetup(demo.program());
    setUp("A5", QPageLayout::Portrait, QDialog::Rejected);
    EXPECT_EQ(opened, "A5 / Portrait");
    EXPECT_TRUE(demo.t.dialogs.done());
}

// A print server whose default printer holds Letter: before anyone opens Print Setup, reports
// are laid out and printed on Letter; Print Setup shows that paper with the printer, and OK
// there without a change changes nothing.
TEST(PrintSetupOnAPrinter, ReportsGoOnThePaperOfTheDefaultPrinter)
{
    TestPrintServer server;
    if (!server.ok())
        GTEST_SKIP() << server.skipReason().toStdString();
    ASSERT_EQ(server.setPaper("Letter"), "");
    ASSERT_EQ(server.makeDefault(), "");
    DemoProgram demo;
    const qint32 id = demo.addShippedReport(1);
    const auto printOnPrinter = [&] {
        QString first, last;
        PrintReport(demo.program(), id, "DocumentNumber", {}, 0, {}, 1, {}, 0, 0, first, last, {},
                    false);
        QString offered;
        demo.t.dialogs.expect("PrintDialog", [&](QDialog &dialog) {
            offered = dialog.findChild<QComboBox *>("printers")->currentText();
            return choosePrint(static_cast<PrintDialog &>(dialog), {.printer = server.printer()});
        });
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "ReportPreview" && w->isVisible())
                w->findChild<QAction *>("Print")->trigger();
        }
        EXPECT_EQ(offered, server.printer());
        const QStringList printed = server.printed(1);
        EXPECT_EQ(printed.size(), 1);
        const QString size = printed.isEmpty() ? QString() : pdfPageSize(printed.last());
        for (const QString &file : printed)
            QFile::remove(file);
        return size;
    };
    EXPECT_EQ(printOnPrinter(), "612x792");

    QString opened;
    demo.t.dialogs.expect("PrinterSetup", [&](QDialog &dialog) {
        opened = shownPage(dialog);
        return int(QDialog::Accepted);
    });
    PrinterSetup(demo.program());
    EXPECT_EQ(opened, QPageSize(QPageSize::Letter).name() + " / Portrait / " + server.printer());
    EXPECT_EQ(printOnPrinter(), "612x792");

    // Another printer chosen in Print Setup is the one the print dialog offers, with the
    // paper kept where the print system does not say which that printer takes.
    ASSERT_EQ(server.addQueue("second"), "");
    demo.t.dialogs.expect("PrinterSetup", [&](QDialog &dialog) {
        dialog.findChild<QComboBox *>("printer")->setCurrentText("second");
        opened = shownPage(dialog);
        return int(QDialog::Accepted);
    });
    PrinterSetup(demo.program());
    // That queue's print system names the same paper its own way.
    EXPECT_TRUE(opened.contains("Letter") && opened.endsWith(" / Portrait / second"))
        << opened.toStdString();
    QString offered;
    demo.t.dialogs.expect("PrintDialog", [&](QDialog &dialog) {
        offered = dialog.findChild<QComboBox *>("printers")->currentText();
        return int(QDialog::Rejected);
    });
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "ReportPreview" && w->isVisible())
            w->findChild<QAction *>("Print")->trigger();
    }
    EXPECT_EQ(offered, "second");
    EXPECT_TRUE(demo.t.dialogs.done());
}

// A printer chosen in Print Setup that was deleted on the print server since is told before
// the print dialog opens on another.
TEST(PrintSetupOnAPrinter, APrinterChosenThatIsGoneIsToldBeforeThePrintGoesElsewhere)
{
    TestPrintServer server;
    if (!server.ok())
        GTEST_SKIP() << server.skipReason().toStdString();
    ASSERT_EQ(server.addQueue("second"), "");
    ASSERT_EQ(server.makeDefault(), "");
    DemoProgram demo;
    const qint32 id = demo.addShippedReport(1);
    demo.t.dialogs.expect("PrinterSetup", [&](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QComboBox *>("printer")->currentText(), server.printer());
        return int(QDialog::Accepted);
    });
    PrinterSetup(demo.program());
    ASSERT_EQ(server.removePrinter(), "");
    QString first, last;
    PrintReport(demo.program(), id, "DocumentNumber", {}, 0, {}, 1, {}, 0, 0, first, last, {},
                false);
    demo.t.messages.expect(GonePrinterText(server.printer()));
    bool toldFirst = false;
    demo.t.dialogs.expect("PrintDialog", [&](QDialog &) {
        toldFirst = demo.t.messages.done();
        return int(QDialog::Rejected);
    });
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "ReportPreview" && w->isVisible())
            w->findChild<QAction *>("Print")->trigger();
    }
    EXPECT_TRUE(toldFirst);
    EXPECT_TRUE(demo.t.dialogs.done());
    ASSERT_FALSE(demo.t.messages.shown().isEmpty());
    EXPECT_EQ(demo.t.messages.shown().last().icon, MsgIcon::Exclamation);
}

// Where the print server cannot be reached, Print Setup and the print dialog say so, and what
// to do, instead of offering no printer without a word; Print Setup also where a page was
// chosen in it before.
TEST(PrintSetupOnAPrinter, APrintServerDownIsToldInThePrintDialogs)
{
    TestPrintServer server;
    if (!server.ok())
        GTEST_SKIP() << server.skipReason().toStdString();
    server.stop();
    DemoProgram demo;
    const qint32 id = demo.addShippedReport(1);
    QStringList notes;
    const auto note = [&notes](QDialog &dialog) {
        const auto *shown = dialog.findChild<QLabel *>("printServerMissing");
        notes << (shown ? shown->text() : QString());
        return int(QDialog::Rejected);
    };
    demo.t.dialogs.expect("PrinterSetup", [&](QDialog &dialog) {
        note(dialog);
        auto *paper = dialog.findChild<QComboBox *>("paper");
        paper->setCurrentIndex(paper->findText(QPageSize(QPageSize::A4).name()));
        return int(QDialog::Accepted);
    });
    PrinterSetup(demo.program());
    demo.t.dialogs.expect("PrinterSetup", note);
    PrinterSetup(demo.program());
    QString first, last;
    PrintReport(demo.program(), id, "DocumentNumber", {}, 0, {}, 1, {}, 0, 0, first, last, {},
                false);
    demo.t.dialogs.expect("PrintDialog", note);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "ReportPreview" && w->isVisible())
            w->findChild<QAction *>("Print")->trigger();
    }
    ASSERT_EQ(notes.size(), 3);
    // Each says the step to take again once the server answers: Print Setup's, then the print's.
    const QStringList again = {"Choose Print Setup again once it answers",
                               "Choose Print Setup again once it answers",
                               "Print again once it answers"};
    for (int i = 0; i < notes.size(); ++i) {
        const QString &text = notes.at(i);
        EXPECT_TRUE(text.startsWith("The print server ")) << text.toStdString();
        EXPECT_TRUE(text.contains("cannot be reached")) << text.toStdString();
        EXPECT_TRUE(text.contains("so no printer is offered. " + again.at(i)))
            << text.toStdString();
        EXPECT_TRUE(text.contains("print to a PDF file")) << text.toStdString();
    }
}

// A print the print system does not take is told with its reason; one it takes prints the
// pages and copies chosen.
TEST_F(PreviewWindow, PrintsOnAPrinterOrSaysWhyNot)
{
    TestPrintServer server;
    if (!server.ok())
        GTEST_SKIP() << server.skipReason().toStdString();
    const auto choose = [&] {
        demo.t.dialogs.expect("PrintDialog", [&](QDialog &dialog) {
            return choosePrint(static_cast<PrintDialog &>(dialog),
                               {.printer = server.printer(), .pages = "2", .copies = 2});
        });
    };
    choose();
    trigger("Print");
    const QStringList printed = server.printed(1);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(pageNumbers(pdfPages(printed[0])), QList<int>({2, 2}));
    EXPECT_TRUE(demo.t.messages.shown().isEmpty());
    EXPECT_EQ(AnnouncedText(*window), "The report was sent to the printer.");

    ASSERT_EQ(server.reject("Out of paper"), "");
    choose();
    demo.t.messages.expect("The report could not be printed on " + server.printer() +
                           ": the printer does not accept jobs (Out of paper). Choose another "
                           "printer, or ask whoever looks after it to let it accept jobs again.");
    trigger("Print");
    EXPECT_TRUE(demo.t.messages.done());
    EXPECT_EQ(demo.t.messages.shown().last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(server.jobCount(), 1);
}

// Odd or even pages with a range print those pages of the range that are odd or even.
TEST_F(PreviewWindow, OddOrEvenPagesOfARangePrintThePagesBothChoose)
{
    TestPrintServer server;
    if (!server.ok())
        GTEST_SKIP() << server.skipReason().toStdString();
    ASSERT_GE(view->pageCount(), 2);
    const struct
    {
        const char *pages, *set;
        QList<int> printed;
    } cases[] = {{"2", "Even Pages", {2}}, {"1-2", "Odd Pages", {1}}, {"1-2", "Even Pages", {2}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pages) + " " + c.set);
        demo.t.dialogs.expect("PrintDialog", [&](QDialog &dialog) {
            return choosePrint(static_cast<PrintDialog &>(dialog),
                               {.printer = server.printer(), .pages = c.pages, .pageSet = c.set});
        });
        trigger("Print");
        const QStringList printed = server.printed(1);
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(pageNumbers(pdfPages(printed[0])), c.printed);
        QFile::remove(printed[0]);
    }
    demo.t.dialogs.expect("PrintDialog", [&](QDialog &dialog) {
        return choosePrint(static_cast<PrintDialog &>(dialog),
                           {.printer = server.printer(), .pages = "2", .pageSet = "Odd Pages"});
    });
    demo.t.messages.expect("None of the pages chosen is an odd page.");
    trigger("Print");
    EXPECT_TRUE(demo.t.messages.done());
    EXPECT_EQ(server.jobCount(), 3);
}

// What becomes of a job after its print returned is handed to the notice the program set, each
// text in the place of the one before, in words that name the report, the printer and the print
// system's reason; the list of prints holds the print once, with its last text whole.
TEST(PrintJobNotice, AJobThatEndsBadlyAfterThePrintIsTold)
{
    PasswordPrintServer server({});
    ASSERT_EQ(server.error(), "");
    const std::chrono::milliseconds interval = PrintJobFollower::interval();
    PrintJobFollower::setInterval(std::chrono::milliseconds(100));
    DemoProgram demo;
    const QTemporaryDir folder;
    QSettings settings(folder.filePath("settings.ini"), QSettings::IniFormat);
    ProgramPreviewServices services(demo.t.messages, demo.t.dialogs, demo.t.files, settings);
    QStringList told;
    services.setJobNotice(nullptr, [&told](const QString &text) { told << text; });
    const QString path = folder.filePath("report.pdf");
    writeFile(path, "%PDF-1.4");
    const PrintQueue::Job job = PrintQueue(PasswordPrintServer::printer()).print(path, "Docs", {});
    server.cancelJobs("The printer is not responding");
    services.followJob({PasswordPrintServer::printer(), job.id, "Document List", false});
    EXPECT_TRUE(QTest::qWaitFor([&] { return told.size() == 2; }, 5000));
    PrintJobFollower::setInterval(interval);
    const QString cancelled = "The report \"Document List\" was not printed on locked: the print "
                              "system cancelled the job (The printer is not responding). Print "
                              "it again, on another printer if need be, or ask whoever looks "
                              "after the printer why (the print server's log tells).";
    EXPECT_EQ(told, QStringList({"The report \"Document List\" was sent to locked.", cancelled}));
    demo.t.dialogs.expect("PrintJobs", [&](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QTreeWidget *>("jobs")->topLevelItemCount(), 1);
        EXPECT_EQ(dialog.findChild<QLabel *>("jobText")->text(), cancelled);
        return int(QDialog::Rejected);
    });
    services.showPrintJobs(nullptr);
    EXPECT_TRUE(demo.t.dialogs.done());
}

// The print server's password is asked over the window the user is in, and the progress of
// the print does not show while it waits for the user.
TEST(PrintPassword, IsAskedOverTheWindowWithTheProgressHidden)
{
    DemoProgram demo;
    const QTemporaryDir settingsFolder;
    QSettings settings(settingsFolder.filePath("settings.ini"), QSettings::IniFormat);
    ProgramPreviewServices services(demo.t.messages, demo.t.dialogs, demo.t.files, settings);
    QWidget window;
    window.show();
    const ReportProgress progress = services.progress("Sending the report to wvA4...", &window);
    progress(0, 10);
    QTest::qWait(800); // the progress shows once the run takes a while
    auto *shown = window.findChild<QProgressDialog *>();
    ASSERT_TRUE(shown && shown->isVisible());
    QString asked;
    demo.t.dialogs.expect("PrintPassword", [&](QDialog &dialog) {
        EXPECT_EQ(dialog.parentWidget(), &window);
        EXPECT_FALSE(shown->isVisible());
        auto &prompt = static_cast<QInputDialog &>(dialog);
        EXPECT_EQ(prompt.textEchoMode(), QLineEdit::Password);
        asked = prompt.labelText();
        prompt.setTextValue("secret");
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(services.askPrintPassword({"printhost", "pat", false}, &window), "secret");
    EXPECT_EQ(asked,
              "The print server printhost asks for the password of pat to print the report:");
    demo.t.dialogs.expect("PrintPassword", [&](QDialog &dialog) {
        asked = static_cast<QInputDialog &>(dialog).labelText();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(services.askPrintPassword({"printhost", "pat", true}, &window), std::nullopt);
    EXPECT_TRUE(asked.startsWith("The print server did not take that password."));
    EXPECT_TRUE(demo.t.dialogs.done());
}

TEST_F(PreviewWindow, ExportsInTheFormatChosen)
{
    const QString rtf = demo.folder() + "/list.rtf";
    demo.t.files.answer(rtf, "Rich Text (*.rtf)");
    demo.t.messages.expect("The report was exported to the file \"" + rtf + "\".");
    trigger("Export");
    const ScriptedFileDialogs::Call &call = demo.t.files.calls().last();
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.caption, "Export Report");
    EXPECT_EQ(call.folder, QDir(DocumentsFolder()).filePath("Document List.htm"));
    EXPECT_EQ(call.filter.split(";;"),
              (QStringList{"HTML (*.htm)", "HTML IE4 (*.htm)", "HTML Netscape (*.htm)",
                           "Text (*.txt)", "Crystal (*.rpt)", "Rich Text (*.rtf)"}));
    QFile file(rtf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.startsWith("{\\rtf1"));
    EXPECT_TRUE(written.contains("Documents listed: 60"));

    // The next export is offered in the folder of the last one, which the user's settings
    // keep for the next run. Cancelled, nothing is written.
    demo.t.files.answer({});
    trigger("Export");
    EXPECT_EQ(demo.t.files.calls().last().folder, demo.folder() + "/Document List.htm");
    EXPECT_EQ(demo.program().settings().value("Settings/ExportFolder"), demo.folder());
    // A file that cannot be written is told; a folder that is not there is not offered.
    demo.t.files.answer(demo.folder() + "/no/such/folder/list.txt", "Text (*.txt)");
    demo.t.messages.expect("list.txt");
    trigger("Export");
    EXPECT_EQ(demo.t.messages.shown().last().icon, MsgIcon::Exclamation);
    demo.t.files.answer({});
    trigger("Export");
    EXPECT_EQ(demo.t.files.calls().last().folder,
              QDir(DocumentsFolder()).filePath("Document List.htm"));
}

// A report is offered under its name as a file in the documents folder, every character
// kept (a folder separator made "-"), with the extension of the format offered first.
TEST(ReportFileOffered, IsNamedAfterTheReport)
{
    const struct
    {
        const char *report, *file;
    } cases[] = {{"Owners/Approvers", "Owners-Approvers"}, {"Docs Rev. 2", "Docs Rev. 2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report);
        DemoProgram demo;
        const qint32 id = demo.addReport(c.report, "Document List.rpt", 1);
        QString first, last;
        PrintReport(demo.program(), id, "DocumentNumber", {}, 0, {}, 1, {}, 0, 0, first, last, {},
                    false);
        QWidget *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "ReportPreview" && w->isVisible())
                window = w;
        }
        ASSERT_TRUE(window);
        QString offered;
        demo.t.dialogs.expect("PrintDialog", [&offered](QDialog &dialog) {
            offered = dialog.findChild<QLineEdit *>("filename")->text();
            return int(QDialog::Rejected);
        });
        window->findChild<QAction *>("Print")->trigger();
        EXPECT_EQ(offered, QDir(DocumentsFolder()).filePath(QString(c.file) + ".pdf"));

        demo.t.files.answer({});
        window->findChild<QAction *>("Export")->trigger();
        EXPECT_EQ(demo.t.files.calls().last().folder,
                  QDir(DocumentsFolder()).filePath(QString(c.file) + ".htm"));
        window->close();
    }
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whatever the format, a file already there is replaced only when the user agrees; a No
// leaves it as it was and offers the chooser again on that file.
TEST_F(PreviewWindow, AnExportAsksBeforeItReplacesAFile)
{
    for (const ExportFormat &format : exportFormats()) {
        SCOPED_TRACE(format.name.toStdString());
        const QString typed = demo.folder() + "/Docs Rev. 2";
        const QString file = typed + "." + format.extension;
        const QString filter = QString("%1 (*.%2)").arg(format.name, format.extension);
        writeFile(file, "mine");

        demo.t.files.answer(typed, filter).answer({});
        demo.t.messages.pressEnter("Replace the file " + QDir::toNativeSeparators(file));
        trigger("Export");
        ASSERT_FALSE(demo.t.messages.shown().isEmpty());
        EXPECT_EQ(demo.t.messages.shown().last().defaultButton, 1); // No
        EXPECT_EQ(demo.t.files.calls().last().folder, file);
        EXPECT_EQ(contents(file), "mine");

        demo.t.files.answer(typed, filter);
        demo.t.messages.expect("Replace the file " + QDir::toNativeSeparators(file), MsgAnswer::Yes)
            .expect("The report was exported to the file \"" + file + "\".");
        trigger("Export");
        EXPECT_TRUE(contents(file).contains("Document List"));
        EXPECT_FALSE(QFile::exists(typed));
        EXPECT_TRUE(QFile::remove(file));
    }
    EXPECT_TRUE(demo.t.messages.done());
}

// A PDF file typed without its extension gets it, and one already there under that name is
// replaced only when the user agrees (the print dialog asks only about the name typed).
TEST_F(PreviewWindow, APrintToAFileAsksBeforeItReplacesTheFileWithItsExtension)
{
    const QString typed = demo.folder() + "/Docs Rev. 2";
    const QString pdf = typed + ".pdf";
    writeFile(pdf, "mine");
    const auto printToTyped = [&] {
        demo.t.dialogs.expect("PrintDialog", [&](QDialog &dialog) {
            return choosePrint(static_cast<PrintDialog &>(dialog), {.file = typed});
        });
    };
    printToTyped();
    demo.t.messages.pressEnter("Replace the file " + QDir::toNativeSeparators(pdf));
    trigger("Print");
    EXPECT_EQ(contents(pdf), "mine");

    printToTyped();
    demo.t.messages.expect("Replace the file " + QDir::toNativeSeparators(pdf), MsgAnswer::Yes);
    demo.t.messages.expect("The report was printed to the file \"" + pdf + "\".");
    trigger("Print");
    EXPECT_EQ(pdfPages(pdf).size(), view->pageCount());
    EXPECT_FALSE(QFile::exists(typed));
    EXPECT_TRUE(demo.t.messages.done());
    EXPECT_TRUE(demo.t.dialogs.done());
}

TEST_F(PreviewWindow, F1ShowsTheHelpOfReports)
{
    ASSERT_TRUE(activateForKeys(*window));
    pressKey(*window, Qt::Key_F1);
    EXPECT_EQ(demo.t.help.calls, QStringList{"context 29"});
}

TEST_F(PreviewWindow, ClosesAndIsGone)
{
    trigger("Close");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    // The report stays until the next one replaces it.
    EXPECT_TRUE(demo.program().oReport);
}

// The pages a report read stay in the session's page cache until its preview goes.
TEST_F(PreviewWindow, ClosingGivesBackThePagesTheReportRead)
{
    const int filled = sessionPageCache(demo.program());
    ASSERT_GT(filled, 0);
    trigger("Close");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_LT(sessionPageCache(demo.program()), filled / 4);
}

TEST_F(PreviewWindow, ClosingTheDatabaseEndsTheReportAndLetsTheFileGo)
{
    const QString path = demo.program().cDatabasePath;
    CloseDatabase(demo.program());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(demo.program().oReport);
    EXPECT_FALSE(window);
    // No session holds the file any more: it can be compacted.
    EXPECT_NO_THROW(vuvIVUDataBase().Compact(path));
}

/// The document list of the demonstration database.
class ListPrinting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShowMasterList(demo.program(), nullptr, {});
        list = qobject_cast<QWidget *>(demo.program().windows().find("frmMasterList"));
        ASSERT_TRUE(list);
    }

    QAction *tool(const QString &band, const QString &name) const
    {
        for (QAction *action : list->findChild<QWidget *>(band)->actions()) {
            if (action->objectName() == name)
                return action;
        }
        throw std::runtime_error("no tool " + name.toStdString());
    }

    static ReportPreview *shownPreview()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *preview = qobject_cast<ReportPreview *>(window);
                preview && preview->isVisible())
                return preview;
        }
        throw std::runtime_error("no preview is shown");
    }

    /// The texts of every shown cell of the list, as its report prints them.
    QString shownTexts() const
    {
        const auto &grid = *list->findChild<RecordsetGrid *>("TDBGrid1");
        const QHeaderView &header = *grid.horizontalHeader();
        const Recordset &rows = *grid.recordset();
        const DisplayFormat format;
        QString texts;
        for (int row = 0; row < rows.RecordCount(); ++row) {
            for (int column = 0; column < header.count(); ++column) {
                if (!header.isSectionHidden(column) && header.sectionSize(column) > 0)
                    texts += format.apply(rows.valueAt(row, grid.recordsetModel()->field(column))) +
                             '\n';
            }
        }
        return texts;
    }

    DemoProgram demo;
    QWidget *list = nullptr;
};

// Whatever page is chosen in Print Setup, the list is laid out on it: the preview and the paper
// hold the same pages, and every row and column of the list is on them.
TEST_F(ListPrinting, EachPageOfPrintSetupPrintsEveryRowAndColumnAsPreviewed)
{
    const QString values = shownTexts();
    const QPageLayout pages[] = {
        {QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()},
        {QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()},
        {QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF()},
    };
    for (const QPageLayout &page : pages) {
        SCOPED_TRACE(page.pageSize().name().toStdString() +
                     (page.orientation() == QPageLayout::Portrait ? " portrait" : " landscape"));
        demo.t.dialogs.expect("PrinterSetup", [page](QDialog &dialog) {
            choosePage(dialog, page.pageSize().name(), page.orientation());
            return int(QDialog::Accepted);
        });
        tool("bndFile", "Print Setup")->trigger();

        tool("bndFile", "Preview")->trigger();
        ReportPreview *preview = shownPreview();
        const QString fromPreview = demo.folder() + "/preview.pdf";
        demo.printTo(fromPreview);
        preview->tool("Print")->trigger();
        const QStringList printed = pdfPages(fromPreview);
        EXPECT_EQ(printed.size(), preview->pageCount());
        EXPECT_EQ(QStringList(brokenWords(values, printed.join('\f'))), QStringList());

        const QString fromList = demo.folder() + "/list.pdf";
        demo.printTo(fromList);
        tool("bndFile", "Print")->trigger();
        EXPECT_EQ(pdfPages(fromList), printed);
        EXPECT_TRUE(demo.t.messages.done());
        delete preview;
    }
    EXPECT_TRUE(demo.t.dialogs.done());
}

TEST_F(ListPrinting, ClosingItsPreviewGivesBackThePagesTheReportRead)
{
    tool("bndFile", "Preview")->trigger();
    QPointer<ReportPreview> preview = shownPreview();
    const int filled = sessionPageCache(demo.program());
    ASSERT_GT(filled, 0);
    preview->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(preview);
    EXPECT_LT(sessionPageCache(demo.program()), filled / 4);
}

// A list's Print Setup and Print open their dialogs over the list, not loose on the screen.
TEST_F(ListPrinting, ItsPrintDialogsOpenOverTheList)
{
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    const auto overList = [&](QDialog &dialog) {
        EXPECT_EQ(dialog.parentWidget(), list) << dialog.objectName().toStdString();
        return int(QDialog::Rejected);
    };
    demo.t.dialogs.expect("PrinterSetup", overList);
    tool("bndFile", "Print Setup")->trigger();
    demo.t.dialogs.expect("PrintDialog", overList);
    tool("bndFile", "Print")->trigger();
    EXPECT_TRUE(demo.t.dialogs.done());
}

// The print dialog knows how many pages the list has (from the list they are counted first),
// takes a page or a range of one page, and in the preview the current page.
TEST_F(ListPrinting, ThePrintDialogIsToldThePagesAndPrintsThoseChosen)
{
    tool("bndFile", "Preview")->trigger();
    ReportPreview *preview = shownPreview();
    waitUntilLaidOut(*preview);
    const int pages = preview->pageCount();
    ASSERT_GE(pages, 2);
    const auto print = [&](QAction *command, PrintDialogChoice choice, bool currentOffered) {
        choice.file = demo.folder() + "/printed.pdf";
        demo.t.dialogs.expect("PrintDialog", [&](QDialog &shown) {
            auto &dialog = static_cast<PrintDialog &>(shown);
            EXPECT_EQ(dialog.findChild<QRadioButton *>("printCurrentPage")->isVisibleTo(&dialog),
                      currentOffered);
            // A page past the report's last is refused, and the dialog stays.
            dialog.findChild<QRadioButton *>("pagesRadioButton")->setChecked(true);
            dialog.findChild<QLineEdit *>("pagesLineEdit")->setText(QString::number(pages + 1));
            demo.t.messages.expect(
                QString("The report has pages 1 to %1: choose pages among them.").arg(pages));
            dialog.accept();
            EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
            demo.t.messages.expect("The report was printed to the file \"" + choice.file);
            return choosePrint(dialog, choice);
        });
        QFile::remove(choice.file);
        command->trigger();
        EXPECT_TRUE(demo.t.messages.done());
        return pageNumbers(pdfPages(choice.file));
    };
    EXPECT_EQ(print(tool("bndFile", "Print"), {.pages = "2", .copies = 2}, false),
              QList<int>({2, 2}));
    EXPECT_EQ(print(preview->tool("Print"), {.pages = "2-2"}, true), QList<int>({2}));
    preview->tool("LastPage")->trigger();
    EXPECT_EQ(print(preview->tool("Print"), {.currentPage = true}, true), QList<int>({pages}));
    delete preview;
}

// The list's Print asks the print server for its printers once, before it lays the pages out,
// and the print dialog offers what that answer gave: a server that does not answer keeps the
// dialog waiting for one bound of the wait, not for one wait before the layout and one after.
TEST_F(ListPrinting, ThePrintServerIsAskedOnceBeforeThePrintDialogOpens)
{
    PasswordPrintServer server({});
    ASSERT_EQ(server.error(), "");
    server.freeze();
    const std::chrono::milliseconds patience = PrintServerConnection::patience();
    PrintServerConnection::setPatience(std::chrono::milliseconds(1500));
    /// The labels of the progress windows shown.
    struct ShownProgress : QObject
    {
        QStringList labels;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (auto *progress = qobject_cast<QProgressDialog *>(watched);
                progress && event->type() == QEvent::Show)
                labels << progress->labelText();
            return false;
        }
    } shown;
    qApp->installEventFilter(&shown);
    QString note;
    demo.t.dialogs.expect("PrintDialog", [&](QDialog &dialog) {
        note = dialog.findChild<QLabel *>("printServerMissing")->text();
        return int(QDialog::Rejected);
    });
    tool("bndFile", "Print")->trigger();
    qApp->removeEventFilter(&shown);
    PrintServerConnection::setPatience(patience);
    EXPECT_TRUE(demo.t.dialogs.done());
    EXPECT_EQ(shown.labels.filter("Asking the print server").size(), 1)
        << shown.labels.join(" / ").toStdString();
    EXPECT_TRUE(note.startsWith("The print server " + server.address() + " does not answer"))
        << note.toStdString();
}

// A print from the list or its preview is told in that window's own status bar, as it goes, in
// a panel whose tip shows the text whole and whose click shows the session's prints: the window
// may cover the main window, which tells it too.
TEST_F(ListPrinting, APrintIsToldInTheWindowItWasPrintedFrom)
{
    PasswordPrintServer server({});
    ASSERT_EQ(server.error(), "");
    const std::chrono::milliseconds interval = PrintJobFollower::interval();
    PrintJobFollower::setInterval(std::chrono::milliseconds(100));
    tool("bndFile", "Preview")->trigger();
    ReportPreview *preview = shownPreview();
    const struct
    {
        const char *name;
        QWidget *window;
        QAction *print;
    } windows[] = {
        {"the list", list, tool("bndFile", "Print")},
        {"its preview", preview, preview->tool("Print")},
    };
    for (const auto &from : windows) {
        SCOPED_TRACE(from.name);
        server.holdJobs("held for the test");
        from.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(from.window));
        demo.t.dialogs.expect("PrintDialog", [&](QDialog &dialog) {
            return choosePrint(static_cast<PrintDialog &>(dialog),
                               {.printer = PasswordPrintServer::printer()});
        });
        from.print->trigger();
        auto *bar = from.window->findChild<StatusPanels *>();
        ASSERT_TRUE(bar);
        const auto told = [bar](const QString &words) {
            return QTest::qWaitFor(
                [&] {
                    for (int panel = 1; panel <= bar->count(); ++panel) {
                        if (bar->text(panel).contains(words))
                            return bar->isVisible();
                    }
                    return false;
                },
                5000);
        };
        EXPECT_TRUE(told("waits on locked until it is released"));
        server.finishJobs();
        EXPECT_TRUE(told("was printed on locked."));
        if (from.window == list) {
            EXPECT_EQ(bar->text(1), "Ready");
        }
        demo.t.dialogs.expect("PrintJobs", [](QDialog &) { return int(QDialog::Rejected); });
        QWidget *panel = bar->findChild<QWidget *>(QString("Panel%1").arg(bar->count()));
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->toolTip().contains("was printed on locked."))
            << panel->toolTip().toStdString();
        QTest::mouseClick(panel, Qt::LeftButton);
        EXPECT_TRUE(demo.t.dialogs.done());
    }
    PrintJobFollower::setInterval(interval);
    delete preview;
}

} // namespace
