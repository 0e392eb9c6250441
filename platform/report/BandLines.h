#pragma once

#include "platform/report/ReportPage.h"

#include <QList>

/// One line of a band as the writers that flow bands down the page (HTML tables, Rich Text,
/// plain text) write it: items side by side from left to right, and the height down to the
/// next line. The items are the band's own, valid while the band is.
struct BandLine
{
    double top = 0;
    double height = 0;
    QList<const PageItem *> items;
};

/// The band's texts, pictures and horizontal lines in lines, top to bottom. An item joins the last
/// line when its top lies above the bottom of the line's lowest-reaching item (so items printed on
/// one row stay together), unless it is a rule running across one of the line's items or the
/// line holds a rule running across it; otherwise it starts a line of its own. Boxes and vertical
/// lines, which only a positioned output can draw, are left out. A line reaches down to the next
/// line's top, the last one to the band's bottom; the first line's top may lie below the band's
/// top.
QList<BandLine> bandLines(const PageBand &band);
