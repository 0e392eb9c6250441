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
#include <QTemporaryDir>
#include <algorithm>
#include <malloc.h>

namespace {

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

void PrintJob::run(const Progress &progress, const PrintQueue::PasswordPrompt &password,
                   const PrintQueue::LateNotice &late)
{
    m_done.clear();
    m_taken.reset();
    if (m_request.printer.isEmpty() && m_request.file.isEmpty())
        throw ReportError::error(ReportError::InvalidArgument,
                                 QStringLiteral("No printer and no file was chosen."));
    if (m_request.printer.isEmpty())
        printToFile(progress);
    else
        printToQueue(progress, password, late);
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

void PrintJob::printToQueue(const Progress &progress, const PrintQueue::PasswordPrompt &password,
                            const PrintQueue::LateNotice &late)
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
        progress(QStringLiteral("Sending the report to %1...").arg(queue.name())), password, late);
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
