#pragma once

#include "platform/report/PrintJobFollower.h"
#include "platform/report/PrintQueue.h"
#include "platform/report/ReportLayout.h"

#include <QPageRanges>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class PageSpool;
class Report;

/// What a print asks for: where it goes, which of the report's pages, and how many copies.
struct PrintRequest
{
    enum class PageSet { All, Odd, Even };

    /// The print system's queue; empty for a print to `file`.
    QString printer;
    /// The PDF file printed to, as the user named it (PrintJob adds ".pdf" to a name without).
    QString file;
    /// The pages chosen, numbered from 1; empty for every page.
    QPageRanges pages;
    /// Of the pages chosen, the odd or the even ones only.
    PageSet pageSet = PageSet::All;
    int copies = 1;
    /// Copies one after another whole (1 2 3, 1 2 3), or each page's copies together (1 1 2 2).
    bool collate = true;
    /// The print system's options of the job besides copies: two-sided, colour, reverse order
    /// and pages per sheet, as the print dialog chose them.
    PrintQueue::Options options;

    /// Whether page `page` of the report is printed.
    bool takes(int page) const;
};

/// Lays `report` out once, whole, into a spool of its pages with `progress`: the pages a print
/// without a preview prints, whose count its print dialog offers. Throws the layout's errors.
std::unique_ptr<PageSpool> LayOutPages(const Report &report, const ReportProgress &progress = {});

/// A print of a report's pages as they were laid out: the pages chosen are taken from the spool
/// of a finished layout (a preview's, or LayOutPages), never laid out again, and drawn whole
/// into a PDF of the program's own on the report's paper before they are handed on: a print to
/// a file takes the file's place (files::AtomicFile) with its copies in it; a print to a printer
/// is handed to the print system's queue in one piece (PrintQueue), which makes the copies. A
/// print cancelled or failed while its PDF is drawn therefore reaches no printer and leaves no
/// file of its own. The progress counts the pages drawn, copies included.
class PrintJob
{
public:
    /// Gives the progress of a step of the print, which the user may cancel; `label` names it.
    using Progress = std::function<ReportProgress(const QString &label)>;

    /// `pages` holds every page of `report`, laid out to the end; the job reads it while it
    /// runs.
    PrintJob(const Report &report, PageSpool &pages, PrintRequest request);

    /// Prints; `password` is asked when the print server wants one (PrintQueue). Throws
    /// DataError: ReportError::Cancelled when the user cancelled (nothing was printed), a
    /// password prompt too, ReportError::InvalidArgument when the report has none of the pages
    /// chosen,
    /// ReportError::WriteFailed when a file or the job's PDF cannot be written,
    /// ReportError::PrintFailed when the print system did not take the job, and the layout's
    /// errors.
    /// `late` is told what became of a cancel the print server answered only later.
    void run(const Progress &progress, const PrintQueue::PasswordPrompt &password = {},
             const PrintQueue::LateNotice &late = {});

    /// What the user is told once run() returned: the file the report went to, or that the
    /// paused printer holds it (with the printer's reason); empty for a printer that prints it.
    const QString &doneText() const { return m_done; }
    /// The job the print server took once run() returned, to be followed (PrintJobFollower);
    /// none for a print to a file.
    const std::optional<FollowedJob> &taken() const { return m_taken; }

private:
    /// Draws the pages chosen into `pdf`, with `copies` of each in it.
    void writePdf(QIODevice &pdf, int copies, const ReportProgress &progress) const;
    void printToFile(const Progress &progress);
    void printToQueue(const Progress &progress, const PrintQueue::PasswordPrompt &password,
                      const PrintQueue::LateNotice &late);

    const Report &m_report;
    PageSpool &m_pages;
    PrintRequest m_request;
    QString m_done;
    std::optional<FollowedJob> m_taken;
};

/// What the user is told of a print they cancelled.
QString PrintCancelledText();

/// The pages a print dialog offers: the report's page count and, in a preview, the page shown
/// (0 for none).
struct PrintPages
{
    int count = 0;
    int current = 0;
};
