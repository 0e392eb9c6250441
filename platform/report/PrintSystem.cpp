#include "platform/report/PrintSystem.h"

#include <QPrinterInfo>
#include <cups/cups.h>

QStringList PrintSystem::printers()
{
    return QPrinterInfo::availablePrinterNames();
}

QString PrintSystem::defaultPrinter()
{
    return QPrinterInfo::defaultPrinterName();
}

QPageSize PrintSystem::defaultPaper(const QString &printer)
{
    return QPrinterInfo::printerInfo(printer).defaultPageSize();
}

QList<QPageSize> PrintSystem::papers(const QString &printer)
{
    return QPrinterInfo::printerInfo(printer).supportedPageSizes();
}

QString PrintSystem::unreachableReason()
{
    // A short wait: the answer decides only what the user is told.
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                5000, nullptr);
    if (http) {
        httpClose(http);
        return {};
    }
    QString reason = QString::fromUtf8(cupsLastErrorString());
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return QStringLiteral("the print server %1 cannot be reached (%2)")
        .arg(QString::fromUtf8(cupsServer()), reason);
}

QString PrintSystem::unreachableText(const QString &reason)
{
    QString text = reason;
    text[0] = text[0].toUpper();
    return QStringLiteral("%1, so no printer is offered. Start the print server or ask whoever "
                          "looks after the printers; meanwhile a report can be printed to a PDF "
                          "file.")
        .arg(text);
}
