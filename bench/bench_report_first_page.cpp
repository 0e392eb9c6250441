// The preview of a large register: the report wizard's "Document Revisions by Effective Date"
// over All Documents, and the document list's own preview of All Documents, from the command to
// the first page shown and to the last page (Last Page once every page is laid out), with the
// process's resident memory before the command, at its peak and after the preview is closed;
// and the same preview closed after its first page, before the rest is laid out. Last, the
// wizard's report printed to a PDF file from its preview: the time from Print to the PDF written
// (the dialog answered at once), against the preview's full layout of the report, as
// "print / layout" (target: at least 0.33, the layout at most three times the drawing of its
// pages).
//
// Usage: bench_report_first_page [documents]   (default 20,000; ten revisions each; offscreen)
// Run it from the Release build. Targets: the first page within 2 s; the memory after closing
// within 1.2 times the memory before. The heap in use shows what a run left allocated; the
// resident memory also counts pages the heap keeps between blocks still in use, which settle
// over a program's first large reports (the last line: the memory at the end against the start).
// Each figure is printed, a line at a time, as soon as it is measured.

#include "app/common/Openers.h"
#include "app/documents/frmMasterList.h"
#include "app/reports/PrintDialog.h"
#include "app/reports/PrintReport.h"
#include "bench/BenchProgram.h"
#include "bench/Measure.h"
#include "bench/ScaleDatabase.h"
#include "dataserver/vuvIVU.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <ctime>

using namespace Measure;

namespace {

const QString wizardReport = QStringLiteral("Document Revisions by Effective Date");

/// The shown preview window; null when there is none.
ReportPreview *shownPreview()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *preview = qobject_cast<ReportPreview *>(window); preview && preview->isVisible())
            return preview;
    }
    return nullptr;
}

/// The processor time the process has taken, in seconds.
double processSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + time.tv_nsec / 1e9;
}

double megabytes(long kib)
{
    return kib / 1024.0;
}

/// Runs `command`, which opens a preview, and measures it as the file's head says; with
/// `toTheEnd` false the preview is closed after its first page.
void measure(const QString &name, const std::function<void()> &command, bool toTheEnd)
{
    QCoreApplication::processEvents();
    malloc_trim(0); // what earlier work freed is not this run's
    const long before = residentKiB();
    const double heapBefore = heapInUse();
    resetPeakResident();
    std::printf("%s%s:\n", qPrintable(name), toTheEnd ? "" : ", closed after its first page");
    QElapsedTimer clock;
    clock.start();
    const double cpu = processSeconds();
    command();
    QPointer<ReportPreview> preview = shownPreview();
    if (!preview) {
        std::printf("no preview was shown\n");
        return;
    }
    preview->repaint(); // the first page drawn
    // The processor's time beside the clock's, which a loaded machine stretches.
    std::printf("first page: %.2f s (processor %.2f s)\n", clock.elapsed() / 1000.0,
                processSeconds() - cpu);
    if (toTheEnd) {
        while (!preview->isLaidOut())
            QCoreApplication::processEvents();
        preview->findChild<QAction *>(QStringLiteral("LastPage"))->trigger();
        preview->repaint();
        std::printf("last page: %.2f s (processor %.2f s)\n", clock.elapsed() / 1000.0,
                    processSeconds() - cpu);
    }
    std::printf("pages%s: %d\n", toTheEnd ? "" : " laid out", preview->pageCount());
    const long peak = peakResidentKiB();
    preview->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const long after = residentKiB();

    std::printf("memory before %.1f MB, at the peak %.1f MB, after closing %.1f MB\n",
                megabytes(before), megabytes(peak), megabytes(after));
    std::printf("memory after closing / before: %.2f\n", double(after) / before);
    // What the run left allocated, apart from pages the heap holds between what is still in use.
    std::printf("heap in use before %.1f MB, after closing %.1f MB\n\n", heapBefore / (1 << 20),
                heapInUse() / (1 << 20));
}

/// Runs `command`, which opens a preview, waits until every page is laid out, and prints the
/// preview to the PDF file `file` by its Print tool; tells the time of each and their ratio.
void measurePrint(const QString &name, const std::function<void()> &command, const QString &file)
{
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    double cpu = processSeconds();
    std::printf("%s, printed to a file from its preview:\n", qPrintable(name));
    command();
    QPointer<ReportPreview> preview = shownPreview();
    if (!preview) {
        std::printf("no preview was shown\n");
        return;
    }
    while (!preview->isLaidOut())
        QCoreApplication::processEvents();
    const double layout = clock.elapsed() / 1000.0;
    const double layoutCpu = processSeconds() - cpu;
    std::printf("pages: %d\n", preview->pageCount());
    std::printf("layout: %.2f s (processor %.2f s)\n", layout, layoutCpu);

    // The print dialog is answered with the file, and the message that tells where the report
    // went ends the print.
    double print = 0, printCpu = 0;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<PrintDialog *>(modal)) {
            auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
            printers->setCurrentIndex(printers->findText(PrintDialog::toFileEntry()));
            dialog->findChild<QLineEdit *>(QStringLiteral("filename"))->setText(file);
            dialog->accept();
        } else if (auto *message = qobject_cast<QMessageBox *>(modal)) {
            print = clock.elapsed() / 1000.0;
            printCpu = processSeconds() - cpu;
            message->accept();
        }
    });
    answer.start();
    clock.restart();
    cpu = processSeconds();
    preview->findChild<QAction *>(QStringLiteral("Print"))->trigger();
    answer.stop();
    preview->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    std::printf("print: %.2f s (processor %.2f s), %.1f MB\n", print, printCpu,
                QFileInfo(file).size() / 1048576.0);
    std::printf("print / layout: %.2f\n", print / layout);
    // The same of the processor's time, which other work on the machine does not stretch.
    std::printf("print / layout, processor time: %.2f\n\n", printCpu / layoutCpu);
    QFile::remove(file);
}

} // namespace

int main(int argc, char **argv)
{
    // A line goes out as soon as it is written, also into a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    BenchProgram bench(argc, argv);
    const QStringList args = QApplication::arguments();
    ScaleSizes sizes;
    sizes.documents = args.size() > 1 ? args[1].toInt() : 20000;
    sizes.revisions = 10;
    std::printf("making a register of %d documents...\n", sizes.documents);
    const QString path = bench.makeScaleDatabase(QStringLiteral("register.tdb"), sizes);
    // The report file beside the database, as the program puts it there, and its definition.
    const QString folder = QFileInfo(path).absolutePath();
    QFile::copy(QStringLiteral(TESSIVO_REPORTING_DIR "/Documents and Revisions.rpt"),
                folder + QStringLiteral("/Documents and Revisions.rpt"));
    bench.loginAdministrator(path);
    Program &program = bench.program();
    program.cDatabasePath = path;
    program.cDatabaseFolder = folder + QLatin1Char('/');
    program.oZAD->Execute(
        QStringLiteral("INSERT INTO ZADReporting (ReportName, ReportLocation, Filters) "
                       "VALUES (?, 'Documents and Revisions.rpt', 21)"),
        {wizardReport});
    const qint32 reportId =
        program.oZAD->GetRecordset(QStringLiteral("SELECT max(ReportID) FROM ZADReporting"))
            ->value(0)
            .toInt();
    const qint32 query =
        bench.chooseStoredQuery(QStringLiteral("DocumentQuerys"), QStringLiteral("All Documents"),
                                QStringLiteral("DocQueryID"));
    const int revisions =
        program.oZAD->GetRecordset(QStringLiteral("SELECT count(*) FROM Revisions"))
            ->value(0)
            .toInt();
    std::printf("register: %d documents, %d revisions\n\n", sizes.documents, revisions);

    // The program as its users have it when they run a report: the document list open, from
    // which the list's own preview and the report wizard are run.
    ShowMasterList(program, nullptr, {});
    auto *list = qobject_cast<QWidget *>(program.windows().find(QStringLiteral("frmMasterList")));
    // The wizard's Finish with All Documents and no dates.
    const auto wizard = [&] {
        QString first, last;
        PrintReport(program, reportId, {}, {}, 0, {}, query, {}, 0, 0, first, last, {}, false);
    };
    const auto listPreview = [&] {
        list->findChild<QAction *>(QStringLiteral("Preview"))->trigger();
    };
    const long start = residentKiB();
    measure(wizardReport, wizard, true);
    measure(QStringLiteral("The document list's own preview"), listPreview, true);
    measure(wizardReport, wizard, false);
    measure(QStringLiteral("The document list's own preview"), listPreview, false);
    std::printf("memory at the end / at the start: %.2f\n\n", double(residentKiB()) / start);
    measurePrint(wizardReport, wizard, bench.filePath(QStringLiteral("printed.pdf")));
    return 0;
}
