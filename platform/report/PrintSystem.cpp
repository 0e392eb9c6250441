#include "platform/report/PrintSystem.h"

#include "platform/report/PrintServerGate.h"

#include <QPrinterInfo>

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
    const QString gated = PrintServerGate::currentReason();
    return gated.isEmpty() ? PrintServerConnection::unansweredReason() : gated;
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
