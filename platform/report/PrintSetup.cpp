#include "platform/report/PrintSetup.h"

#include "platform/report/PrintSystem.h"

bool PageChoice::operator==(const PageChoice &other) const
{
    return printer == other.printer && paper.isEquivalentTo(other.paper) &&
           orientation == other.orientation;
}

std::optional<PageChoice> PrintSetup::inEffect() const
{
    if (m_chosen)
        return m_chosen;
    const QString printer = PrintSystem::defaultPrinter();
    if (printer.isEmpty())
        return std::nullopt;
    const QPageSize paper = PrintSystem::defaultPaper(printer);
    if (!paper.isValid())
        return std::nullopt;
    return PageChoice{printer, paper, QPageLayout::Portrait};
}

QPageSize PrintSetup::paperOn(const QString &printer, const QPageSize &paper)
{
    const QList<QPageSize> papers = PrintSystem::papers(printer);
    for (const QPageSize &taken : papers) {
        if (taken.key() == paper.key())
            return taken;
    }
    for (const QPageSize &taken : papers) {
        if (taken.isEquivalentTo(paper))
            return taken;
    }
    const QPageSize held = PrintSystem::defaultPaper(printer);
    return held.isValid() ? held : paper;
}
