/*
 * Places the bands of a LayoutRun on pages. place() lays out a band and, when it overflows the
 * body, either cuts it with splitBand or breaks the page; on a break it can carry the page's last
 * row or its trailing headings to the new page, and it can repeat the open headings there, marked
 * "(continued)". markBand records, after each band, where the last row and the headings since it
 * begin. takeLastRow and takeLastHeadings read those marks, and takeTail and putTail move the
 * bands between pages. startPage and finishPage bracket each page, and in a counting pass only
 * heights move, never bands.
 */
#include "platform/report/LayoutRun.h"

#include "platform/report/ReportError.h"

#include <algorithm>
#include <numeric>

// LayoutRun's placing of bands on pages: page breaks, the headings repeated and the bands cut
// between pages.

std::optional<PageBand> LayoutRun::place(const Band &band, const Totals *group, BandRole role,
                                         bool repeatable)
{
    // The items of a heading to repeat are made in a counting pass too: a page it is
    // repeated on measures them, "(continued)" added.
    bool items = !m_counting || repeatable;
    PageBand placed = layoutBand(band, group, items);
    // Body height below the page header on any page, ignoring the report header: e.g. body bottom
    // 280, top margin 10, page header 15 gives 255.
    const double pageRoom = m_bodyBottom - d.page.margins().top() - d.pageHeader.height;
    const bool fitsAPage = placed.height <= pageRoom;
    // A counting pass built no items, but a band too tall for a page must be cut item by item, so
    // it is laid out again with them.
    if (!fitsAPage && !items) {
        items = true; // its items are cut between pages
        placed = layoutBand(band, group);
    }
    bool whole = true;
    // Each turn ends one page. A band taller than a page takes several turns, placing one piece
    // per page.
    while (m_y + placed.height > m_bodyBottom) {
        std::optional<PageBand> rest;
        if (!fitsAPage)
            rest = splitBand(placed, m_bodyBottom - m_y);
        // rest is nullopt for a band that fits a page or cannot be cut. On a page with no body
        // yet, breaking would loop without end, so the band stays, overrunning the foot.
        if (!rest && !m_pageHasBody)
            break; // not even a line fits on an empty page
        if (rest)
            append(placed, m_y);
        std::optional<PageTail> lastRow;
        std::optional<PageTail> lastHeadings;
        // Only a whole band that fits a page pulls earlier bands along. With a room of 255 and 40
        // mm of totals, the moved row plus its repeated headings must be at most 215 mm.
        if (role == BandRole::Totals && whole && fitsAPage)
            lastRow = takeLastRow(pageRoom - placed.height);
        else if (role != BandRole::Totals && whole && fitsAPage)
            lastHeadings = takeLastHeadings(pageRoom - placed.height);
        // The two branches above exclude each other, so at most one tail is set.
        const std::optional<PageTail> &tail = lastRow ? lastRow : lastHeadings;
        QList<PageBand> headings;
        // A piece of a cut band continues on the next page without repeated headings.
        if (!rest) {
            // Headings at or below the tail's top travel inside the tail, so they are not repeated
            // too.
            headings = continuedHeadings(tail ? std::optional(tail->top) : std::nullopt);
            if (heightOf(headings) + (tail ? tail->height : 0) + placed.height > pageRoom)
                headings.clear(); // they would leave the band no room
        }
        finishPage();
        startPage();
        for (PageBand &heading : headings) {
            append(heading, m_y);
            m_y += heading.height;
        }
        if (lastRow)
            putLastRow(*lastRow);
        if (lastHeadings)
            putLastHeadings(*lastHeadings);
        if (rest) {
            placed = std::move(*rest);
            whole = false;
        } else if (whole) {
            // Laid out again because a page number it prints changes on the new page.
            placed = layoutBand(band, group, items); // its page numbers, on the new page
        }
    }
    // A piece of a cut band, or a band printing the page number, may not move to a later page.
    const bool fixed = !whole || printsPageNumber(band);
    markBand(role, fixed);
    std::optional<PageBand> asPlaced;
    // Copied before append() moves it to page coordinates, so the returned band stays at its own
    // origin.
    if (repeatable && !fixed)
        asPlaced = placed;
    m_placedTop = m_y;
    append(placed, m_y);
    m_y += placed.height;
    m_pageHasBody = true;
    return asPlaced;
}

void LayoutRun::openHeading(std::optional<PageBand> band, HeadingKind kind)
{
    // place() sets m_placedTop, so this must follow the placing of its band. continuedHeadings and
    // lastRowIsOpen compare the page and top recorded here.
    m_openHeadings.push_back({std::move(band), m_page.number, m_placedTop, kind});
}

QList<PageBand> LayoutRun::continuedHeadings(std::optional<double> tailTop)
{
    QList<PageBand> headings;
    bool marked = false;
    for (const OpenHeading &open : m_openHeadings) {
        // Skipped when the heading cannot be repeated, or when it lies in the tail moving to the
        // new page.
        if (!open.band || (tailTop && open.page == m_page.number && open.top >= *tailTop))
            continue;
        PageBand heading = *open.band;
        // The first heading repeated is marked, and so is every later one except column headings.
        if (open.kind != HeadingKind::Columns || !marked) {
            markContinued(heading);
            marked = true;
        }
        headings << std::move(heading);
    }
    return headings;
}

void LayoutRun::markContinued(PageBand &heading)
{
    PageItem *widest = nullptr;
    for (PageItem &item : heading.items) {
        // Strictly wider only, so among equal widths the first text wins.
        if (item.type == PageItem::Text && (!widest || item.rect.width() > widest->rect.width()))
            widest = &item;
    }
    if (!widest)
        return;
    widest->text += QStringLiteral(" (continued)");
    // The text's height only grows, to fit the longer text at the same width.
    widest->rect.setHeight(std::max(
        widest->rect.height(), m_measure.height(widest->font, widest->rect.width(), widest->text)));
    // Items sit at the band's own origin, so the text's bottom is a height for the band.
    heading.height = std::max(heading.height, widest->rect.bottom());
}

double LayoutRun::heightOf(const QList<PageBand> &bands)
{
    return std::accumulate(bands.begin(), bands.end(), 0.0,
                           [](double sum, const PageBand &band) { return sum + band.height; });
}

bool LayoutRun::printsPageNumber(const Band &band)
{
    return std::any_of(band.items.begin(), band.items.end(),
                       [](const ReportItem &item) { return item.kind == ItemKind::PageNumber; });
}

void LayoutRun::markBand(BandRole role, bool fixed)
{
    // The page's band count and y before this band is appended.
    const PageMark here{m_page.bands.size(), m_y};
    switch (role) {
    case BandRole::Heading:
        // The first heading after a row or totals starts the mark; later headings only add their
        // fixedness.
        if (!m_headings) {
            m_headings = here;
            m_headingsFixed = false;
        }
        m_headingsFixed = m_headingsFixed || fixed;
        m_lastRowFixed = m_lastRowFixed || fixed;
        break;
    case BandRole::Row:
        // The first row placed inside the last row's open lists joins that row instead of becoming
        // the new last row.
        if (m_lastRow && !m_lastRowHeadsRows && lastRowIsOpen()) {
            // The first row of the last row's lists: the two go to a new page together.
            m_lastRowHeadsRows = true;
            m_lastRowFixed = m_lastRowFixed || (m_headings && m_headingsFixed) || fixed;
            ++m_rowsOnPage;
        } else {
            // The row's mark starts at the headings placed just before it, so they move together.
            m_lastRow = m_headings.value_or(here);
            m_lastRowHeadsRows = false;
            m_lastRowFixed = (m_headings && m_headingsFixed) || fixed;
            m_rowsBeforeLast = m_rowsOnPage++;
        }
        m_headings.reset();
        break;
    case BandRole::Totals:
        m_lastRowFixed = m_lastRowFixed || fixed;
        m_headings.reset();
        break;
    }
}

std::optional<PageTail> LayoutRun::takeLastRow(double room)
{
    // Refused when the row is the page's first (the page would keep no row), cannot move, or would
    // not fit with its repeated headings.
    if (!m_lastRow || m_lastRowFixed || m_rowsBeforeLast == 0 ||
        m_y - m_lastRow->y + heightOf(continuedHeadings(m_lastRow->y)) > room)
        return std::nullopt;
    return takeTail(*m_lastRow);
}

std::optional<PageTail> LayoutRun::takeLastHeadings(double room)
{
    const bool withLastRow = m_lastRow && !m_lastRowHeadsRows && lastRowIsOpen();
    if (!withLastRow && !m_headings)
        return std::nullopt;
    if (m_headings && m_headingsFixed)
        return std::nullopt;
    // Moving the last row needs a row before it; moving headings alone needs any row on the page.
    if (withLastRow ? m_lastRowFixed || m_rowsBeforeLast == 0 : m_rowsOnPage == 0)
        return std::nullopt;
    const PageMark from = withLastRow ? *m_lastRow : *m_headings;
    if (m_y - from.y + heightOf(continuedHeadings(from.y)) > room)
        return std::nullopt;
    PageTail tail = takeTail(from);
    // Offsets within the tail, so putLastHeadings can rebuild m_headings on the new page.
    if (m_headings)
        tail.headings = PageMark{m_headings->band - from.band, m_headings->y - from.y};
    tail.row = withLastRow;
    return tail;
}

bool LayoutRun::lastRowIsOpen() const
{
    // The last row is open when a Row heading was opened on this page at or below its start.
    return std::any_of(m_openHeadings.begin(), m_openHeadings.end(), [&](const OpenHeading &open) {
        return open.kind == HeadingKind::Row && open.page == m_page.number &&
               open.top >= m_lastRow->y;
    });
}

PageTail LayoutRun::takeTail(const PageMark &from)
{
    PageTail tail;
    tail.top = from.y;
    tail.height = m_y - from.y;
    // A counting pass appends no bands, so only the heights are moved.
    if (!m_counting) {
        tail.bands = m_page.bands.mid(from.band);
        m_page.bands.resize(from.band);
        for (PageBand &band : tail.bands)
            shiftBand(band, -from.y);
    }
    return tail;
}

void LayoutRun::putLastRow(PageTail &row)
{
    // The moved row is the new page's only row, so a later takeLastRow on this page refuses it.
    m_lastRow = PageMark{m_page.bands.size(), m_y};
    m_rowsBeforeLast = 0;
    m_rowsOnPage = 1;
    putTail(row);
}

void LayoutRun::putLastHeadings(PageTail &tail)
{
    const PageMark top{m_page.bands.size(), m_y};
    if (tail.row) {
        m_lastRow = top;
        m_lastRowHeadsRows = false;
        m_lastRowFixed = false;
        m_rowsBeforeLast = 0;
        m_rowsOnPage = 1;
    }
    if (tail.headings)
        m_headings = PageMark{top.band + tail.headings->band, top.y + tail.headings->y};
    m_headingsFixed = false;
    putTail(tail);
}

void LayoutRun::putTail(PageTail &tail)
{
    for (PageBand &band : tail.bands) {
        shiftBand(band, m_y);
        m_page.bands << std::move(band);
    }
    m_y += tail.height;
    m_pageHasBody = true;
}

void LayoutRun::shiftBand(PageBand &band, double by)
{
    band.top += by;
    for (PageItem &item : band.items)
        item.rect.translate(0, by);
}

std::optional<PageBand> LayoutRun::splitBand(PageBand &band, double room)
{
    PageBand first, rest;
    first.height = room;
    bool kept = false;
    // Taken by value, so translating or cutting it leaves the band untouched until it is replaced.
    for (PageItem item : band.items) {
        if (item.rect.bottom() <= room) {
            first.items << item;
            kept = true;
            continue;
        }
        // Wholly below the cut: moved up so the rest starts at 0.
        if (item.rect.top() >= room) {
            item.rect.translate(0, -room);
            rest.items << item;
            continue;
        }
        if (item.type == PageItem::Picture) {
            item.rect.moveTop(0); // a picture is never cut
            rest.items << item;
            continue;
        }
        if (item.type != PageItem::Text) {
            // Lines and boxes are clipped at the cut and stay above it.
            item.rect.setBottom(room); // a line or box across the cut ends at it
            first.items << item;
            continue;
        }
        QString text = item.text;
        // Line endings are made "\n" so that breakAt and the chop below see one kind.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // The room left to the text is the cut less its top. A break at 0 means no line fits, and
        // the whole text goes to the rest.
        const qsizetype at =
            m_measure.breakAt(item.font, item.rect.width(), text, room - item.rect.top());
        if (at > 0) {
            PageItem head = item;
            head.text = text.left(at);
            if (head.text.endsWith(QLatin1Char('\n')))
                head.text.chop(1);
            head.rect.setBottom(room);
            first.items << head;
            kept = true;
        }
        if (at < text.size()) {
            item.text = text.mid(at);
            item.rect.moveTop(0);
            item.rect.setHeight(m_measure.height(item.font, item.rect.width(), item.text));
            rest.items << item;
        }
    }
    // band is replaced only after this check, so a nullopt result leaves it unchanged.
    if (!kept || rest.items.isEmpty())
        return std::nullopt;
    for (const PageItem &item : std::as_const(rest.items))
        rest.height = std::max(rest.height, item.rect.bottom());
    band = first;
    return rest;
}

void LayoutRun::append(PageBand &placed, double top)
{
    if (m_counting)
        return;
    moveBand(placed, top);
    m_page.bands << placed;
}

void LayoutRun::moveBand(PageBand &band, double top) const
{
    band.top = top;
    const double left = d.page.margins().left();
    for (PageItem &item : band.items)
        item.rect.translate(left, top);
}

void LayoutRun::startPage()
{
    // The marks describe the old page, so they are cleared for the new one.
    m_page = Page{m_page.number + 1, {}};
    m_y = d.page.margins().top();
    m_pageHasBody = false;
    m_rowsOnPage = 0;
    m_lastRow.reset();
    m_lastRowHeadsRows = false;
    m_headings.reset();
    // The report header goes on page 1 only, above the page header.
    if (m_page.number == 1 && !d.reportHeader.isEmpty()) {
        PageBand header = layoutBand(d.reportHeader, nullptr, !m_counting);
        append(header, m_y);
        m_y += header.height;
    }
    if (!d.pageHeader.isEmpty()) {
        PageBand header = layoutBand(d.pageHeader, nullptr, !m_counting);
        append(header, m_y);
        m_y += header.height;
    }
}

void LayoutRun::finishPage()
{
    // In a counting pass, or a run with footers last, no footer is added here.
    if (!d.pageFooter.isEmpty() && !m_counting && !m_footersLast)
        m_page.bands << pageFooter();
    m_sink.addPage(m_page);
    // A progress callback that returns false ends the run by throwing.
    if (m_progress && !m_progress(m_progressOffset + m_rowsDone, m_progressTotal))
        throw ReportError::cancelled();
}

PageBand LayoutRun::pageFooter()
{
    PageBand footer = layoutBand(d.pageFooter, nullptr);
    // The footer's bottom sits on the bottom margin: page 297, margin 10, footer 12 gives a top of
    // 275.
    moveBand(footer, m_pageHeight - d.page.margins().bottom() - footer.height);
    return footer;
}

void LayoutRun::addFooters()
{
    const int pageCount = m_page.number;
    // The real count now replaces the ellipsis or empty text in the footers.
    m_pageCountText = QString::number(pageCount);
    m_sink.addFooters(pageCount, [this](int number) {
        // m_page.number is left at the last number the sink asked for.
        m_page.number = number; // the page number the footer shows
        return pageFooter();
    });
}
