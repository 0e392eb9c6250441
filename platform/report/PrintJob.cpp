#include "platform/report/PrintJob.h"

#include "platform/files/AtomicFile.h"
#include "platform/report/ExportFormat.h"
#include "platform/report/PageSpool.h"
#include "platform/report/PainterWriter.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/WholeFile.h"

#include <QDir>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <malloc.h>

namespace {

/// Qt's key for the print system's options that its print dialog chose: page set, pages per
/// sheet, banner pages, and the settings of the printer's properties.
const auto dialogOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

/// Keeps the memory the heap frees while a PDF is drawn, and gives it back to the system after.
/// The PDF engine builds each page in buffers of a few hundred kilobytes and frees them at the
/// next page; glibc would hand that memory back to the system at every page and take it again
/// (each of its pages then faulted in anew), which took a third of a print's time.
class HeapKept
{
public:
    HeapKept()
    {
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
    }
    ~HeapKept()
    {
        // glibc's own values; they no longer move with the program's allocations.
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
        mallopt(M_TRIM_THRESHOLD, 128 << 10);
        malloc_trim(0);
    }
    HeapKept(const HeapKept &) = delete;
    HeapKept &operator=(const HeapKept &) = delete;
};

QString sidesOf(const QPrinter &printer)
{
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide:
        return QStringLiteral("two-sided-long-edge");
    case QPrinter::DuplexShortSide:
        return QStringLiteral("two-sided-short-edge");
    case QPrinter::DuplexAuto:
        // Turned over along the side that stays the long one as the page is read.
        return printer.pageLayout().orientation() == QPageLayout::Landscape
                   ? QStringLiteral("two-sided-short-edge")
                   : QStringLiteral("two-sided-long-edge");
    case QPrinter::DuplexNone:
        break;
    }
    return QStringLiteral("one-sided");
}

} // namespace

bool PrintRequest::takes(int page) const
{
    if (!pages.isEmpty() && !pages.contains(page))
        return false;
    switch (pageSet) {
    case PageSet::Odd:
        return page % 2 == 1;
    case PageSet::Even:
        return page % 2 == 0;
    case PageSet::All:
        break;
    }
    return true;
}

PrintRequest PrintRequestOf(const QPrinter &printer, int currentPage)
{
    PrintRequest request;
    const bool toFile =
        printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty();
    if (toFile)
        request.file = printer.outputFileName();
    else
        request.printer = printer.printerName();
    // Qt's dialog turns odd into even, and even into odd, where the range starts on an even
    // page: it counts the pages of a job that holds the range alone. The job here is the
    // report, whose own page numbers the set is of.
    bool setTurned = false;
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        request.pages = printer.pageRanges();
        setTurned = printer.fromPage() % 2 == 0;
        break;
    case QPrinter::CurrentPage:
        if (currentPage > 0)
            request.pages.addPage(currentPage);
        break;
    case QPrinter::AllPages:
    case QPrinter::Selection:
        break;
    }
    request.copies = std::max(1, printer.copyCount());
    request.collate = printer.collateCopies();

    // The job's pages are the pages chosen, so the dialog's own range is not handed on, and its
    // page set counts the report's pages, not the job's.
    const QStringList chosen = printer.printEngine()->property(dialogOptionsKey).toStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2) {
        const QString &name = chosen[i], &value = chosen[i + 1];
        if (name == QLatin1String("page-set")) {
            const bool odd = value == QLatin1String(setTurned ? "even" : "odd");
            const bool even = value == QLatin1String(setTurned ? "odd" : "even");
            if (odd)
                request.pageSet = PrintRequest::PageSet::Odd;
            else if (even)
                request.pageSet = PrintRequest::PageSet::Even;
        } else if (name != QLatin1String("page-ranges") && !toFile) {
            request.options.append({name, value});
        }
    }
    if (toFile)
        return request;
    request.options.append({QStringLiteral("sides"), sidesOf(printer)});
    if (printer.colorMode() == QPrinter::GrayScale)
        request.options.append({QStringLiteral("print-color-mode"), QStringLiteral("monochrome")});
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        request.options.append({QStringLiteral("outputorder"), QStringLiteral("reverse")});
    return request;
}

std::unique_ptr<PageSpool> LayOutPages(const Report &report, const ReportProgress &progress)
{
    auto pages = std::make_unique<PageSpool>();
    report.render(*pages, progress);
    return pages;
}

PrintJob::PrintJob(const Report &report, PageSpool &pages, PrintRequest request)
    : m_report(report), m_pages(pages), m_request(std::move(request))
{
}

void PrintJob::run(const Progress &progress, const PrintQueue::PasswordPrompt &password)
{
    m_done.clear();
    m_taken.reset();
    if (m_request.printer.isEmpty() && m_request.file.isEmpty())
        throw ReportError::error(ReportError::InvalidArgument,
                                 QStringLiteral("No printer and no file was chosen."));
    if (m_request.printer.isEmpty())
        printToFile(progress);
    else
        printToQueue(progress, password);
}

void PrintJob::writePdf(QIODevice &device, int copies, const ReportProgress &progress) const
{
    const int pageCount = m_pages.pagesKept();
    QList<int> chosen;
    bool inRange = false;
    for (int page = 1; page <= pageCount; ++page) {
        inRange = inRange || m_request.pages.isEmpty() || m_request.pages.contains(page);
        if (m_request.takes(page))
            chosen << page;
    }
    if (chosen.isEmpty() && inRange)
        throw ReportError::error(
            ReportError::InvalidArgument,
            QStringLiteral("None of the pages chosen is an %1 page. Choose other pages or all "
                           "pages.")
                .arg(m_request.pageSet == PrintRequest::PageSet::Odd ? QStringLiteral("odd")
                                                                     : QStringLiteral("even")));
    if (chosen.isEmpty())
        throw ReportError::error(
            ReportError::InvalidArgument,
            QStringLiteral("None of the pages chosen is in the report: its pages are 1 to %1.")
                .arg(pageCount));
    const HeapKept heap;
    QPdfWriter pdf(&device);
    pdf.setTitle(m_report.title());
    pdf.setCreator(QStringLiteral("Tessivo"));
    const QPageLayout paper = m_report.paper();
    pdf.setPageLayout(QPageLayout(paper.pageSize(), paper.orientation(), QMarginsF()));
    PainterWriter writer(pdf, false);
    writer.begin(m_pages.format());
    std::function<PageBand(int, int)> footers;
    if (m_pages.format().footersLast)
        footers = m_report.pageFooters();
    // Collated copies are the pages chosen one copy after another; the copies of a page that
    // stay together are the page drawn as many times.
    const int passes = m_request.collate ? copies : 1;
    const int repeat = m_request.collate ? 1 : copies;
    const int total = int(chosen.size()) * copies;
    int done = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (const int number : std::as_const(chosen)) {
            Page page = m_pages.page(number);
            if (footers)
                page.bands << footers(number, pageCount);
            for (int copy = 0; copy < repeat; ++copy) {
                writer.addPage(page);
                if (progress && !progress(++done, total))
                    throw ReportError::cancelled();
            }
        }
    }
    writer.end();
}

void PrintJob::printToFile(const Progress &progress)
{
    const QString path = withExtension(m_request.file, QStringLiteral("pdf"));
    writeWholeFile(path, [&](files::AtomicFile &file) {
        writePdf(file, m_request.copies, progress(QStringLiteral("Printing the report...")));
    });
    m_done = QStringLiteral("The report was printed to the file \"%1\".")
                 .arg(QDir::toNativeSeparators(path));
}

void PrintJob::printToQueue(const Progress &progress, const PrintQueue::PasswordPrompt &password)
{
    // The job's PDF is made whole in a folder of the user's own before the printer hears of it.
    QTemporaryDir folder(TemporaryFolder() + QStringLiteral("/tessivo-print-XXXXXX"));
    if (!folder.isValid())
        throw ReportError::error(
            ReportError::WriteFailed,
            QStringLiteral("The report cannot be made ready for the printer: the temporary "
                           "folder \"%1\" cannot be written (%2). Make it writable for you, or "
                           "start the program with TMPDIR set to a folder you may write in.")
                .arg(QDir::toNativeSeparators(TemporaryFolder()), folder.errorString()));
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    writeWholeFile(path, [&](files::AtomicFile &file) {
        writePdf(file, 1, progress(QStringLiteral("Printing the report...")));
    });
    PrintQueue::Options options = m_request.options;
    // Pages laid out on other paper than the printer holds (a preview made for another
    // printer) are scaled to its paper: without this the print system cuts them at its edges.
    if (std::none_of(options.begin(), options.end(), [](const auto &option) {
            return option.first == QLatin1String("print-scaling") ||
                   option.first == QLatin1String("fit-to-page");
        }))
        options.append({QStringLiteral("print-scaling"), QStringLiteral("fit")});
    if (m_request.copies > 1) {
        options.append({QStringLiteral("copies"), QString::number(m_request.copies)});
        options.append({QStringLiteral("collate"),
                        m_request.collate ? QStringLiteral("true") : QStringLiteral("false")});
    }
    const PrintQueue queue(m_request.printer);
    const PrintQueue::Job job = queue.print(
        path, m_report.title(), options,
        progress(QStringLiteral("Sending the report to %1...").arg(queue.name())), password);
    m_taken = FollowedJob{queue.name(), job.id, m_report.title(), job.printerPaused};
    if (job.printerPaused)
        m_done = QStringLiteral("The report waits on %1, which is paused%2: it is printed when the "
                                "printer is resumed.")
                     .arg(queue.name(), job.printerReason.isEmpty()
                                            ? QString()
                                            : QStringLiteral(" (%1)").arg(job.printerReason));
}

QString PrintCancelledText()
{
    return QStringLiteral("Printing was cancelled: nothing was printed.");
}
