/*
 * Builds the fonts and text layouts with which report texts are measured and drawn. reportFont
 * takes the format's family and the item's size and style. textLayout turns every kind of line end
 * into a line separator. wrapText breaks lines at a width and stacks them from the top.
 * layoutDevice supplies the resolution that all measuring is done at.
 */
#include "platform/report/ReportText.h"

#include "platform/report/TextMeasure.h"

QFont reportFont(const PageFormat &format, const ItemFont &font)
{
    QFont result(format.fontFamily);
    result.setPointSizeF(format.sizeOf(font));
    result.setBold(font.bold);
    result.setItalic(font.italic);
    // No shaping where the script needs none: ligature glyphs ("ff") would leave a PDF's words
    // unfindable by a reader's text search.
    result.setStyleStrategy(QFont::PreferNoShaping);
    return result;
}

std::unique_ptr<QTextLayout> textLayout(const QString &text, const QFont &font,
                                        QPaintDevice *device)
{
    QString lines = text;
    // "\r\n" is replaced first, so a Windows line end makes one break rather than two. Then a lone
    // "\r" becomes "\n", and each "\n" becomes QChar::LineSeparator, which breaks a line within
    // one paragraph.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'))
        .replace(QLatin1Char('\n'), QChar::LineSeparator);
    return std::make_unique<QTextLayout>(lines, font, device);
}

double wrapText(QTextLayout &layout, double width, Qt::Alignment align)
{
    QTextOption option(align | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

QImage layoutDevice()
{
    QImage device(1, 1, QImage::Format_Mono);
    // Qt wants dots per metre: 1200 dpi / 0.0254 m per inch = 47244.09, rounded to 47244.
    device.setDotsPerMeterX(qRound(layoutResolution / 0.0254));
    device.setDotsPerMeterY(qRound(layoutResolution / 0.0254));
    return device;
}

double textWidth(const PageFormat &format, const ItemFont &font, const QString &text)
{
    return TextMeasure(format).width(font, text);
}
