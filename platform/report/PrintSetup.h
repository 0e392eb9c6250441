#pragma once

#include "platform/report/PrintSystem.h"

#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <optional>

/// The paper reports are laid out on and the printer they go to, as Print Setup shows them.
struct PageChoice
{
    /// The printer; empty where the print system offers none.
    QString printer;
    QPageSize paper;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    /// The paper turned as chosen, without margins.
    QPageLayout layout() const { return QPageLayout(paper, orientation, QMarginsF()); }
    bool operator==(const PageChoice &other) const;
};

/// What Print Setup chose, or what is in effect before anyone chose: the default printer of
/// the print system with the paper it holds, upright, so that an office whose printers hold
/// Letter prints on Letter from the start.
class PrintSetup
{
public:
    /// The choice made, else the default printer of `printers` with its default paper,
    /// upright; nullopt where nothing was chosen and the print system names no default printer
    /// or its paper: each report is then laid out on its own page.
    std::optional<PageChoice> inEffect(const PrinterList &printers) const;
    void choose(const PageChoice &choice) { m_chosen = choice; }

    /// The paper to show for `printer` when the user turns to it with `paper` shown: the same
    /// paper where the printer takes it, else the paper the printer holds (`paper` where the
    /// print system does not say).
    static QPageSize paperOn(const PrinterInfo &printer, const QPageSize &paper);

private:
    std::optional<PageChoice> m_chosen;
};
