#include "platform/report/PrintThroughDialog.h"

#include "platform/report/PageSpool.h"
#include "platform/report/PrintSystem.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportPreview.h"

#include <QPrinter>

bool PrintThroughDialog(const Report &report, PageSpool &pages, int currentPage,
                        PreviewServices &services, QWidget *parent)
{
    const std::unique_ptr<PrintServerGate> gate = AskPrintServer(services, parent);
    if (gate->cancelled())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    report.preparePrinter(printer);
    if (!services.choosePrinter(printer, {pages.pagesKept(), currentPage}, parent))
        return false;
    const PrintRequest request = PrintRequestOf(printer, currentPage);
    PrintJob job(report, pages, request);
    try {
        // A wait for the server given up in the dialog leaves the dialog no printer: the user's
        // cancel there was a cancel of the print.
        if (request.file.isEmpty() && PrintServerConnection::sharedWaitCancelled())
            throw ReportError::cancelled();
        if (request.file.isEmpty() && request.printer.isEmpty() && !gate->reason().isEmpty())
            throw ReportError::error(ReportError::PrintFailed,
                                     PrintSystem::unreachableText(gate->reason()));
        job.run([&](const QString &label) { return services.progress(label, parent); },
                [&](const PrintQueue::PasswordRequest &request) {
                    return services.askPrintPassword(request, parent);
                });
        if (job.taken())
            services.followJob(*job.taken());
        services.showPrinted(job.doneText(), parent);
    } catch (const DataError &error) {
        if (error.number() == ReportError::Cancelled)
            services.showPrinted(PrintCancelledText(), parent);
        else
            services.showError(error, parent);
    }
    return true;
}

std::unique_ptr<PrintServerGate> AskPrintServer(PreviewServices &services, QWidget *parent)
{
    // The progress ends with the question: the print dialog comes next.
    const ReportProgress progress =
        services.progress(QStringLiteral("Asking the print server %1 for its printers...")
                              .arg(PrintServerConnection::serverName()),
                          parent);
    return std::make_unique<PrintServerGate>(
        progress, services.serverWait(QStringLiteral("Waiting for the print server %1 to answer...")
                                          .arg(PrintServerConnection::serverName()),
                                      parent));
}
