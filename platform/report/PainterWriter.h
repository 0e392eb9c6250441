#pragma once

#include "platform/report/ReportPage.h"

#include <QFont>
#include <QPainter>
#include <QTransform>
#include <map>
#include <optional>
#include <tuple>

class QPagedPaintDevice;

/// Draws the items of laid-out pages with a painter whose units are the pixels of `device`,
/// on which texts are measured and broken into lines: a printer, a PDF, or the preview's
/// device of the layout's resolution whose painter is scaled to the screen.
class PagePainter
{
public:
    PagePainter(const PageFormat &format, QPaintDevice &device);

    void drawPage(QPainter &painter, const Page &page);
    void drawBand(QPainter &painter, const PageBand &band);

private:
    QRectF toDevice(const QRectF &mm) const;
    void drawText(QPainter &painter, const PageItem &item, const QRectF &rect);
    /// The font of an item on the device, made once: a font made anew for each text would
    /// look its font files up again.
    const QFont &fontOf(const ItemFont &font);

    PageFormat m_format;
    QPaintDevice &m_device;
    std::map<std::tuple<double, bool, bool>, QFont> m_fonts;
    double m_scaleX;
    double m_scaleY;
};

/// Draws pages on a paged device: a QPdfWriter. The painter's origin must be the paper's
/// corner: with `setLayout` the writer gives the device the report's page without margins
/// (PDF); else the device has its paper already (a print's PDF), and a page larger than the
/// paper, of its shape, is drawn scaled down onto it.
class PainterWriter : public PageSink
{
public:
    PainterWriter(QPagedPaintDevice &device, bool setLayout);

    void begin(const PageFormat &format) override;
    void addPage(const Page &page) override;
    void end() override;

private:
    QPagedPaintDevice &m_device;
    bool m_setLayout;
    QPainter m_painter;
    std::optional<PagePainter> m_pages;
    /// Draws the page onto the device's paper.
    QTransform m_fit;
    bool m_first = true;
};
