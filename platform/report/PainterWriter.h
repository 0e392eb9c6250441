#pragma once

#include "platform/report/ReportPage.h"

#include <QFont>
#include <QPainter>
#include <QTransform>
#include <map>
#include <tuple>

class QPagedPaintDevice;

/// Draws pages on a paged device: a QPdfWriter, a QPrinter or the preview's printer. The
/// painter's origin must be the paper's corner: with `setLayout` the writer gives the device
/// the report's page without margins (PDF); else the device has its paper already (a printer
/// prepared by Report::preparePrinter, a print's PDF), and a page larger than the paper, of its
/// shape, is drawn scaled down onto it.
class PainterWriter : public PageSink
{
public:
    PainterWriter(QPagedPaintDevice &device, bool setLayout);

    void begin(const PageFormat &format) override;
    void addPage(const Page &page) override;
    void end() override;

private:
    QRectF toDevice(const QRectF &mm) const;
    void drawText(const PageItem &item, const QRectF &rect);
    /// The font of an item on the device, made once for the run: a font made anew for each
    /// text would look its font files up again.
    const QFont &fontOf(const ItemFont &font);

    QPagedPaintDevice &m_device;
    bool m_setLayout;
    QPainter m_painter;
    PageFormat m_format;
    std::map<std::tuple<double, bool, bool>, QFont> m_fonts;
    double m_scaleX = 1;
    double m_scaleY = 1;
    /// Draws the page onto the device's paper.
    QTransform m_fit;
    bool m_first = true;
};
