/*
 * Writes laid-out pages as one HTML document. begin writes the head, with a style sheet unless the
 * markup is PlainTables, and keeps the PageFormat that textStyle and writeLine later read, so it
 * must be called first. addPage either draws each page as one box with every item placed
 * absolutely, or splits each band into lines with bandLines and writes every line as a one-row
 * table whose cells track the items' left and right edges. end closes the document. Every piece of
 * output goes through write, which encodes it as UTF-8 and passes it to ReportError::writeAll.
 */
#include "platform/report/HtmlWriter.h"

#include "platform/report/BandLines.h"
#include "platform/report/LineBreaks.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportLayout.h"

#include <QIODevice>
#include <algorithm>

namespace {

QString mm(double value)
{
    // Two fixed decimals: 10 gives "10.00mm".
    return QString::number(value, 'f', 2) + QStringLiteral("mm");
}

/// Pixels at 96 per inch, for the attribute-only markup.
int pixels(double millimetres)
{
    // Example: 25.4 mm gives 96 px, and 10 mm (37.8) gives 38.
    return qRound(millimetres * 96 / 25.4);
}

QString px(double millimetres)
{
    return QString::number(pixels(millimetres));
}

/// The width in pixels between two places, in millimetres from the same origin.
QString pxBetween(double from, double to)
{
    // Rounding each edge and then subtracting keeps the widths summing to the rounded end: three
    // cells of 1.4 mm get 5, 6 and 5 px, ending at pixels(4.2) = 16, where rounding each width on
    // its own would give 5 + 5 + 5 = 15.
    return QString::number(pixels(to) - pixels(from));
}

/// `text` as HTML: escaped, its line ends as line breaks, and a word break opportunity where a
/// page breaks a line inside a run of other characters than blanks (after slashes, which
/// browsers do not break at by themselves).
QString escaped(const QString &text)
{
    QStringList paragraphs;
    // Empty parts are kept, so a blank line of the text stays as two <br> in a row.
    for (const QStringView paragraph : QStringView(text).tokenize(u'\n')) {
        QString html;
        qsizetype start = 0;
        for (const qsizetype at : lineBreaks(paragraph)) {
            // A break at the very end adds nothing, and a browser already breaks after a blank, so
            // only a break inside a run of other characters gets a <wbr>. Example: "a/b" with a
            // break at 2 gives "a/<wbr>b".
            if (at == paragraph.size() || paragraph[at - 1].isSpace())
                continue;
            html += paragraph.sliced(start, at - start).toString().toHtmlEscaped() +
                    QStringLiteral("<wbr>");
            start = at;
        }
        paragraphs << html + paragraph.sliced(start).toString().toHtmlEscaped();
    }
    // Each piece is escaped before it is joined, so <br> and <wbr> are the only markup that comes
    // from this function.
    return paragraphs.join(QStringLiteral("<br>"));
}

/// The picture embedded in the file, so that the file shows it without others beside it.
QString pictureSource(const QImage &picture)
{
    // The PNG bytes from pngOf are base64-encoded into a data URL.
    return QStringLiteral("data:image/png;base64,") +
           QString::fromLatin1(pngOf(picture).toBase64());
}

QString alignName(Qt::Alignment align)
{
    // Right wins over centre when both flags are set; any other alignment becomes "left".
    if (align & Qt::AlignRight)
        return QStringLiteral("right");
    if (align & Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

} // namespace

HtmlWriter::HtmlWriter(QIODevice &out, Markup markup) : m_out(out), m_markup(markup) {}

void HtmlWriter::begin(const PageFormat &format)
{
    // Kept for the later calls, which read the margins, paper size and font sizes from it.
    m_format = format;
    QString head = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<title>%1</title>\n")
                       .arg(escaped(format.title));
    // Single quotes are removed from the font family so that the name cannot end the quoted CSS
    // string early.
    if (m_markup != Markup::PlainTables)
        head += QStringLiteral("<style>\nbody { font-family: '%1', sans-serif; font-size: %2pt; }\n"
                               "table.band { table-layout: fixed; border-collapse: collapse; }\n"
                               "td { vertical-align: top; padding: 0; overflow-wrap: anywhere; }\n"
                               "div.page { position: relative; page-break-after: always; }\n"
                               "div.item { position: absolute; overflow-wrap: anywhere; }\n"
                               "</style>\n")
                    .arg(QString(format.fontFamily).remove(QLatin1Char('\'')),
                         QString::number(format.fontSize));
    write(head + QStringLiteral("</head>\n<body>\n"));
}

QString HtmlWriter::textStyle(const PageItem &item) const
{
    // The size in points comes from the format's sizeOf for the item's font; the weight and slant
    // are added only when they are set.
    QString style = QStringLiteral("font-size:%1pt;text-align:%2;")
                        .arg(m_format.sizeOf(item.font))
                        .arg(alignName(item.align));
    if (item.font.bold)
        style += QStringLiteral("font-weight:bold;");
    if (item.font.italic)
        style += QStringLiteral("font-style:italic;");
    return style;
}

void HtmlWriter::writeBand(const PageBand &band)
{
    const QList<BandLine> lines = bandLines(band);
    // A band with no lines gets one spacer of its whole height; otherwise the spacer fills the gap
    // between the band's top and its first line.
    const double firstTop = lines.isEmpty() ? band.top + band.height : lines.first().top;
    writeSpacer(firstTop - band.top);
    for (const BandLine &line : lines)
        writeLine(line);
}

void HtmlWriter::writeSpacer(double height)
{
    // Heights of 0.01 mm or less write nothing, the same tolerance bandLines uses.
    if (height <= 0.01)
        return;
    // Only the two table markups reach this code: Tables uses a div sized in mm, and PlainTables
    // uses an empty one-cell table sized in pixels.
    write(m_markup == Markup::Tables
              ? QStringLiteral("<div style=\"height:%1\"></div>\n").arg(mm(height))
              : QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\">"
                               "<tr><td height=\"%1\"></td></tr></table>\n")
                    .arg(px(height)));
}

void HtmlWriter::writeLine(const BandLine &line)
{
    const bool css = m_markup == Markup::Tables;
    // Items are placed in page millimetres; the table starts at the left margin and the filler
    // cell stops at the left margin plus the printable width.
    const double left = m_format.layout.margins().left();
    const double right = left + m_format.layout.paintRect(QPageLayout::Millimeter).width();
    QString cells;
    // The cursor moves rightward through the line; every cell runs from it to its right edge.
    double cursor = left;
    // A cell from the cursor to `to`; widths in pixels are differences of rounded edges, so
    // that columns of different lines stay in line.
    auto cell = [&](double to, const QString &attributes, const QString &content) {
        cells += css ? QStringLiteral("<td style=\"width:%1;%2\">%3</td>")
                           .arg(mm(to - cursor), attributes, content)
                     : QStringLiteral("<td width=\"%1\"%2>%3</td>")
                           .arg(pxBetween(cursor - left, to - left), attributes, content);
        cursor = to;
    };
    for (const PageItem *entry : line.items) {
        const PageItem &item = *entry;
        // An empty cell fills a gap of more than 0.01 mm before the item.
        if (item.rect.left() > cursor + 0.01)
            cell(item.rect.left(), {}, {});
        // When items overlap, max keeps the cursor from moving back: an item that ends left of the
        // cursor gets a cell of zero width.
        const double to = std::max(cursor, item.rect.right());
        if (item.type == PageItem::Line) {
            cell(to, {}, css ? QStringLiteral("<hr style=\"margin:0\">") : QStringLiteral("<hr>"));
        } else if (item.type == PageItem::Picture) {
            const QString source = pictureSource(item.picture);
            cell(to, {},
                 css ? QStringLiteral("<img src=\"%1\" alt=\"\" style=\"width:%2;height:%3\">")
                           .arg(source, mm(item.rect.width()), mm(item.rect.height()))
                     : QStringLiteral("<img src=\"%1\" alt=\"\" width=\"%2\" height=\"%3\">")
                           .arg(source, px(item.rect.width()), px(item.rect.height())));
        } else if (css) {
            cell(to, textStyle(item), escaped(item.text));
        } else {
            // Without CSS, bold and italic become tags, with <i> around <b> when both are set.
            QString text = escaped(item.text);
            if (item.font.bold)
                text = QStringLiteral("<b>%1</b>").arg(text);
            if (item.font.italic)
                text = QStringLiteral("<i>%1</i>").arg(text);
            cell(to, QStringLiteral(" align=\"%1\" valign=\"top\"").arg(alignName(item.align)),
                 text);
        }
    }
    // The last cell fills the line, so that a reader has no width left to share out among
    // the items' cells.
    if (cursor < right - 0.01)
        cell(right, {}, {});
    // The table is as wide as all its cells: the printable width, or more when an item reaches
    // past the right margin.
    write(css ? QStringLiteral("<table class=\"band\" style=\"width:%1;height:%2\"><tr>%3</tr>"
                               "</table>\n")
                    .arg(mm(cursor - left), mm(line.height), cells)
              : QStringLiteral("<table width=\"%1\" height=\"%2\" cellspacing=\"0\" "
                               "cellpadding=\"0\" border=\"0\"><tr>%3</tr></table>\n")
                    .arg(pxBetween(0, cursor - left), px(line.height), cells));
}

void HtmlWriter::writePositioned(const Page &page)
{
    // Page boxes have the full paper size, because item rectangles are measured from the paper's
    // corner.
    const QSizeF paper = m_format.layout.fullRect(QPageLayout::Millimeter).size();
    QString html = QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                       .arg(mm(paper.width()), mm(paper.height()));
    for (const PageBand &band : page.bands) {
        for (const PageItem &item : band.items) {
            const QString place = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                      .arg(mm(item.rect.left()), mm(item.rect.top()),
                                           mm(item.rect.width()), mm(item.rect.height()));
            // Every item type is drawn here. The last branch draws a line as a div of height 0
            // whose top border has the pen's width, and its width is at least the pen's, so that a
            // line shorter than its pen still shows.
            if (item.type == PageItem::Text)
                html += QStringLiteral("<div class=\"item\" style=\"%1%2\">%3</div>\n")
                            .arg(place, textStyle(item), escaped(item.text));
            else if (item.type == PageItem::Picture)
                html += QStringLiteral("<img class=\"item\" src=\"%1\" alt=\"\" "
                                       "style=\"position:absolute;%2\">\n")
                            .arg(pictureSource(item.picture), place);
            else if (item.type == PageItem::Box)
                html +=
                    QStringLiteral("<div class=\"item\" style=\"%1border:%2 solid black\"></div>\n")
                        .arg(place, mm(item.pen));
            else
                html +=
                    QStringLiteral("<div class=\"item\" style=\"left:%1;top:%2;width:%3;height:0;"
                                   "border-top:%4 solid black\"></div>\n")
                        .arg(mm(item.rect.left()), mm(item.rect.top()),
                             mm(std::max(item.rect.width(), item.pen)), mm(item.pen));
        }
    }
    write(html + QStringLiteral("</div>\n"));
}

void HtmlWriter::addPage(const Page &page)
{
    // A positioned page ends its own page through the page-break-after of div.page, so it needs no
    // separator.
    if (m_markup == Markup::Positioned) {
        writePositioned(page);
        return;
    }
    // A separator goes before every page but the first; with Tables it also forces a page break
    // when printed.
    if (!m_first)
        write(m_markup == Markup::Tables
                  ? QStringLiteral("<hr style=\"page-break-after:always\">\n")
                  : QStringLiteral("<hr>\n"));
    m_first = false;
    for (const PageBand &band : page.bands)
        writeBand(band);
}

void HtmlWriter::end()
{
    write(QStringLiteral("</body>\n</html>\n"));
}

void HtmlWriter::write(const QString &text)
{
    // The text is encoded as UTF-8 just before writing, to match the charset declared in the head.
    ReportError::writeAll(m_out, text.toUtf8());
}
