#pragma once

#include "platform/report/ReportPage.h"

#include <QList>
#include <QString>

/// The texts of `bands`, as placed on a page, in the order a person reads them: band after band
/// from the top of the page, and in a band its lines from the top, each line's texts from the
/// left. Texts whose tops lie within 2 mm of each other make one line, set apart by three
/// blanks; a text of several lines keeps them. Pictures, rules and boxes have no text. For a
/// screen reader, which reads a page's picture as nothing.
QString ReadingText(const QList<PageBand> &bands);
