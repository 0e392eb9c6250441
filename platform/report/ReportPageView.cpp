/*
 * Shows a report's pages one below another in a scroll area, drawing each page only when it is
 * painted and keeping a few of the results. setPages resets the view for new paper and a new
 * drawing function; setPageCount then grows the range as pages arrive, each page taking one page
 * step of the scroll height after a leading gap. A zoom change clears the kept images and scrolls
 * back to the current page, and a resize refits the zoom while it is fitted. The current page
 * follows the scroll position, except inside setCurrentPage, which sets m_moving to keep its own
 * choice.
 */
#include "platform/report/ReportPageView.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/// The room around and between pages, in pixels.
constexpr int gap = 10;
/// The pages drawn that are kept: those in sight and a few beside them.
constexpr qsizetype keptImages = 6;
// zoomIn multiplies by this factor and zoomOut divides by it, within the bounds below.
constexpr qreal zoomStep = 1.25;
constexpr qreal smallestZoom = 0.1;
constexpr qreal largestZoom = 8;

} // namespace

ReportPageView::ReportPageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    // Always shown, so that fitting the pages to the width never adds a scroll bar that
    // narrows the view again.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // The dark role fills the room around the white pages.
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

void ReportPageView::setPages(const QSizeF &paper, DrawPage draw)
{
    m_paper = paper;
    m_draw = std::move(draw);
    // No page is current until setPageCount brings pages; the first one then becomes current.
    m_pageCount = 0;
    m_currentPage = 0;
    m_images.clear();
    fitToWidth();
}

void ReportPageView::setPageCount(int count)
{
    if (count == m_pageCount)
        return;
    m_pageCount = count;
    updateScrollBars();
    viewport()->update();
    // The first page to arrive becomes current; later arrivals leave the current page alone.
    if (m_currentPage == 0 && count > 0)
        setCurrent(1);
}

void ReportPageView::redrawPages()
{
    m_images.clear();
    viewport()->update();
}

double ReportPageView::pixelsPerMillimetre() const
{
    // At 96 dpi and zoom 1 this gives about 3.78 pixels per millimetre, so 210 mm of paper is
    // about 793 pixels wide.
    return m_zoom * logicalDpiX() / 25.4;
}

QSize ReportPageView::pageSize() const
{
    // At least one pixel each way, so pageStep is never zero and the divisions in pageAtTop and
    // paintEvent hold.
    return (m_paper * pixelsPerMillimetre()).toSize().expandedTo(QSize(1, 1));
}

int ReportPageView::pageStep() const
{
    return pageSize().height() + gap;
}

void ReportPageView::updateScrollBars()
{
    const QSize page = pageSize();
    const QSize shown = viewport()->size();
    // Computed in 64 bits so that many pages cannot overflow. With 3 pages of 1123 pixels, the
    // height is 10 + 3 × 1133 = 3409, and an 800-pixel view gets a range of 2609.
    const qint64 height = gap + qint64(m_pageCount) * pageStep();
    verticalScrollBar()->setRange(
        0, int(std::clamp<qint64>(height - shown.height(), 0, std::numeric_limits<int>::max())));
    verticalScrollBar()->setPageStep(shown.height());
    verticalScrollBar()->setSingleStep(std::max(1, page.height() / 20));
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * gap - shown.width()));
    horizontalScrollBar()->setPageStep(shown.width());
    horizontalScrollBar()->setSingleStep(std::max(1, page.width() / 20));
}

void ReportPageView::setCurrentPage(int page)
{
    // Page 0 means there are no pages; it scrolls to the top.
    page = m_pageCount > 0 ? std::clamp(page, 1, m_pageCount) : 0;
    m_moving = true;
    verticalScrollBar()->setValue(int(std::min<qint64>(qint64(std::max(page - 1, 0)) * pageStep(),
                                                       std::numeric_limits<int>::max())));
    m_moving = false;
    setCurrent(page);
}

void ReportPageView::setCurrent(int page)
{
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    emit currentPageChanged(page);
}

int ReportPageView::pageAtTop() const
{
    if (m_pageCount == 0)
        return 0;
    // Adding half a page height chooses the page that holds most of the view's top. With a step of
    // 1133 and a scroll value of 600, the middle is 1161, which gives page 2.
    const qint64 middle = verticalScrollBar()->value() + pageSize().height() / 2;
    return int(std::clamp<qint64>(middle / pageStep() + 1, 1, m_pageCount));
}

void ReportPageView::scrollContentsBy(int, int)
{
    viewport()->update();
    if (!m_moving)
        setCurrent(pageAtTop());
}

void ReportPageView::setZoom(qreal zoom)
{
    zoom = std::clamp(zoom, smallestZoom, largestZoom);
    // Kept images are cleared only when the zoom really changes, because they were drawn at the
    // old size.
    if (!qFuzzyCompare(zoom, m_zoom)) {
        m_zoom = zoom;
        m_images.clear();
    }
    updateScrollBars();
    setCurrentPage(m_currentPage); // keeps the current page at the top
    viewport()->update();
}

void ReportPageView::zoomIn()
{
    m_fitted = false;
    setZoom(m_zoom * zoomStep);
}

void ReportPageView::zoomOut()
{
    m_fitted = false;
    setZoom(m_zoom / zoomStep);
}

void ReportPageView::fitToWidth()
{
    m_fitted = true;
    // The fitted flag is set even without paper, so the first resize after setPages fits the zoom.
    if (m_paper.isEmpty())
        return;
    const double width = viewport()->width() - 2 * gap;
    setZoom(width / (m_paper.width() * logicalDpiX() / 25.4));
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_fitted)
        fitToWidth();
    else
        updateScrollBars();
}

const QImage &ReportPageView::pageImage(int number)
{
    auto found = m_images.constFind(number);
    if (found != m_images.cend())
        return *found;
    // At six kept images, the one farthest from the requested page is dropped, so that the pages
    // near it stay kept.
    if (m_images.size() >= keptImages) {
        // The page farthest from this one goes first.
        const auto farthest =
            std::max_element(m_images.keyBegin(), m_images.keyEnd(), [number](int a, int b) {
                return std::abs(a - number) < std::abs(b - number);
            });
        m_images.remove(*farthest);
    }
    const QSize size = pageSize();
    const qreal ratio = devicePixelRatioF();
    // The image has device pixels and is scaled by the ratio, so it stays sharp on high-density
    // screens.
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // Maps millimetres of the paper onto the page's logical pixels.
    painter.scale(size.width() / m_paper.width(), size.height() / m_paper.height());
    if (m_draw)
        m_draw(painter, number);
    painter.end();
    // The returned reference lives in the hash and is used before the next call changes the hash.
    return *m_images.insert(number, image);
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    if (m_pageCount == 0)
        return;
    QPainter painter(viewport());
    const QSize page = pageSize();
    const int shownWidth = viewport()->width();
    // A page that fits with its gaps is centred; a wider one follows the horizontal scroll bar.
    const int left = page.width() + 2 * gap <= shownWidth ? (shownWidth - page.width()) / 2
                                                          : gap - horizontalScrollBar()->value();
    const qint64 top = verticalScrollBar()->value();
    // The loop starts at the first page reaching below the top and stops at the first page
    // starting below the view.
    const int first = int(std::max<qint64>(top / pageStep(), 0)) + 1;
    for (int number = first; number <= m_pageCount; ++number) {
        const qint64 y = gap + qint64(number - 1) * pageStep() - top;
        if (y >= viewport()->height())
            break;
        const QRect rect(QPoint(left, int(y)), page);
        // The shadow is filled first and offset by two pixels, so that the page image covers all
        // of it but the lower right edges.
        painter.fillRect(rect.translated(2, 2), palette().color(QPalette::Shadow));
        painter.drawImage(rect.topLeft(), pageImage(number));
    }
}
