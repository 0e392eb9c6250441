#include "platform/report/PrintThroughDialog.h"

#include "platform/report/PageSpool.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportPreview.h"

#include <QPrinter>

bool PrintThroughDialog(const Report &report, PageSpool &pages, int currentPage,
                        PreviewServices &services, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    report.preparePrinter(printer);
    if (!services.choosePrinter(printer, {pages.pagesKept(), currentPage}, parent))
        return false;
    PrintJob job(report, pages, PrintRequestOf(printer, currentPage));
    try {
        job.run([&](const QString &label) { return services.progress(label, parent); },
                [&](const PrintQueue::PasswordRequest &request) {
                    return services.askPrintPassword(request, parent);
                });
        services.showPrinted(job.doneText(), parent);
    } catch (const DataError &error) {
        if (error.number() == ReportError::Cancelled)
            services.showPrinted(PrintCancelledText(), parent);
        else
            services.showError(error, parent);
    }
    return true;
}
