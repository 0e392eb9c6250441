/*
 * Settles which page and printer are in effect, and which paper a printer is shown with, from the
 * printer list the print system gave.
 */
#include "platform/report/PrintSetup.h"

bool PageChoice::operator==(const PageChoice &other) const
{
    return printer == other.printer && paper.isEquivalentTo(other.paper) &&
           orientation == other.orientation;
}

std::optional<PageChoice> PrintSetup::inEffect(const PrinterList &printers) const
{
    if (m_chosen)
        return m_chosen;
    const PrinterInfo *printer = printers.find(printers.defaultPrinter);
    if (!printer || !printer->paper.isValid())
        return std::nullopt;
    return PageChoice{printers.defaultPrinter, printer->paper, QPageLayout::Portrait};
}

QPageSize PrintSetup::paperOn(const PrinterInfo &printer, const QPageSize &paper)
{
    // A paper of the same key wins over one of merely equivalent size, so the printer's own
    // listing of it is returned.
    for (const QPageSize &taken : printer.papers) {
        if (taken.key() == paper.key())
            return taken;
    }
    for (const QPageSize &taken : printer.papers) {
        if (taken.isEquivalentTo(paper))
            return taken;
    }
    return printer.paper.isValid() ? printer.paper : paper;
}
