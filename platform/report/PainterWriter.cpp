/*
 * Draws laid-out pages, whose coordinates are millimetres, onto paint devices. PagePainter turns
 * each item's rectangle into device pixels at the device's logical resolution, draws it by its
 * type, and keeps one font for each size and style. PainterWriter runs a paged device through
 * begin, addPage and end: begin sets the paper, opens the painter and works out the scale that
 * fits the page onto the paper. addPage starts each page after the first and reapplies that scale.
 */
#include "platform/report/PainterWriter.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportLayout.h"

#include <QPagedPaintDevice>

// Pixels per millimetre: at 300 dpi, 300 / 25.4 ≈ 11.81, so 10 mm becomes about 118 device units.
PagePainter::PagePainter(const PageFormat &format, QPaintDevice &device)
    : m_format(format), m_device(device), m_scaleX(device.logicalDpiX() / 25.4),
      m_scaleY(device.logicalDpiY() / 25.4)
{
}

QRectF PagePainter::toDevice(const QRectF &mm) const
{
    return QRectF(mm.x() * m_scaleX, mm.y() * m_scaleY, mm.width() * m_scaleX,
                  mm.height() * m_scaleY);
}

void PagePainter::drawPage(QPainter &painter, const Page &page)
{
    for (const PageBand &band : page.bands)
        drawBand(painter, band);
}

void PagePainter::drawBand(QPainter &painter, const PageBand &band)
{
    for (const PageItem &item : band.items) {
        const QRectF rect = toDevice(item.rect);
        switch (item.type) {
        case PageItem::Text:
            drawText(painter, item, rect);
            break;
        case PageItem::Line:
            // Pen widths are millimetres scaled along X only: 0.5 mm at 300 dpi is about 5.9
            // units.
            painter.setPen(QPen(Qt::black, item.pen * m_scaleX));
            // A line runs corner to corner of its rectangle, so a horizontal line has zero height.
            painter.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        case PageItem::Box:
            painter.setPen(QPen(Qt::black, item.pen * m_scaleX));
            // The brush left over from earlier drawing is cleared, so a box is an outline only.
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect);
            break;
        case PageItem::Picture:
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(rect, item.picture);
            break;
        }
    }
}

void PagePainter::drawText(QPainter &painter, const PageItem &item, const QRectF &rect)
{
    if (item.text.isEmpty())
        return; // nothing to draw; a list's empty cells are many
    // The text is laid out on the device itself, so it is measured and broken into lines with the
    // device's metrics.
    const auto layout = textLayout(item.text, fontOf(item.font), &m_device);
    wrapText(*layout, rect.width(), item.align);
    layout->draw(&painter, rect.topLeft());
}

const QFont &PagePainter::fontOf(const ItemFont &font)
{
    // The key is the size the format resolves, so items whose sizes resolve alike share one font.
    // std::map never moves its entries, so the returned reference stays valid after later
    // insertions.
    const auto key = std::make_tuple(m_format.sizeOf(font), font.bold, font.italic);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end())
        it = m_fonts.emplace(key, QFont(reportFont(m_format, font), &m_device)).first;
    return it->second;
}

PainterWriter::PainterWriter(QPagedPaintDevice &device, bool setLayout)
    : m_device(device), m_setLayout(setLayout)
{
}

void PainterWriter::begin(const PageFormat &format)
{
    // Empty margins put the painter's origin at the paper's corner.
    if (m_setLayout)
        m_device.setPageLayout(QPageLayout(format.layout.pageSize(), format.layout.orientation(),
                                           QMarginsF(), QPageLayout::Millimeter));
    if (!m_painter.begin(&m_device))
        throw ReportError::error(ReportError::WriteFailed,
                                 QStringLiteral("The report cannot be drawn on this device."));
    m_pages.emplace(format, m_device);
    // The page fills the device's paper: a report laid out on a page larger than its paper
    // (Report::setPaper) is drawn scaled down onto it, as the paper has the page's shape. The
    // painter scales, so that texts are measured and broken as on the page itself.
    const QSizeF page = format.layout.fullRect(QPageLayout::Millimeter).size();
    const QSizeF paper = m_device.pageLayout().fullRect(QPageLayout::Millimeter).size();
    // A page of 297 × 420 mm on paper of 210 × 297 mm gives min(0.707, 0.707) ≈ 0.707. A page
    // smaller than its paper gives a factor above 1.
    const double fit = std::min(paper.width() / page.width(), paper.height() / page.height());
    m_fit = QTransform::fromScale(fit, fit);
}

void PainterWriter::addPage(const Page &page)
{
    // The first page is begun by QPainter::begin, so only later pages call newPage.
    if (!m_first && !m_device.newPage())
        throw ReportError::error(ReportError::WriteFailed,
                                 QStringLiteral("A new page cannot be started."));
    m_first = false;
    m_painter.setWorldTransform(m_fit); // as a new page may have reset it
    m_pages->drawPage(m_painter, page);
}

void PainterWriter::end()
{
    if (!m_painter.end())
        throw ReportError::error(ReportError::WriteFailed,
                                 QStringLiteral("The report could not be finished."));
}
