/*
 * Runs the print dialog, then a PrintJob over the chosen spooled pages, and tells the user how the
 * print ended.
 */
#include "platform/report/PrintThroughDialog.h"

#include "platform/report/PageSpool.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportPreview.h"

bool PrintThroughDialog(const Report &report, PageSpool &pages, int currentPage,
                        const PrinterList &printers, PreviewServices &services, QWidget *parent)
{
    // The dialog is offered the pages kept in the spool and the current page; a dismissed dialog
    // returns false with nothing printed.
    const std::optional<PrintRequest> request =
        services.choosePrint(report.title(), printers, {pages.pagesKept(), currentPage}, parent);
    if (!request)
        return false;
    PrintJob job(report, pages, *request);
    try {
        // Progress, password prompts and a late notice for this printer and title all go through
        // services, over parent.
        job.run([&](const QString &label) { return services.progress(label, parent); },
                [&](const PrintQueue::PasswordRequest &request) {
                    return services.askPrintPassword(request, parent);
                },
                services.lateNotice({request->printer, 0, report.title(), false}));
        // A job is followed only where the print system took one, that is, where taken() holds it.
        if (job.taken())
            services.followJob(*job.taken());
        services.showPrinted(job.doneText(), parent);
    } catch (const DataError &error) {
        // A cancel after the print server had the job says what became of it there.
        if (error.number() == ReportError::Cancelled)
            services.showPrinted(error.description() == ReportError::cancelled().description()
                                     ? PrintCancelledText()
                                     : error.description(),
                                 parent);
        else
            services.showError(error, parent);
    }
    return true;
}
