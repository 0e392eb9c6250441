/*
 * Writes report pages as an RTF document: begin() writes the header (font table, title, paper
 * size, margins), addPage() writes each page's bands with a page break between pages, and end()
 * closes the document's group. Each band becomes a spacer row for the gap above its first line,
 * then one table row per line. A row's cells run from item to item across the page, so each item
 * keeps its horizontal place.
 */
#include "platform/report/RtfWriter.h"

#include "platform/report/BandLines.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportLayout.h"

#include <QIODevice>
#include <algorithm>

namespace {

int twips(double millimetres)
{
    return qRound(millimetres * 1440 / 25.4);
}

QByteArray number(double value)
{
    return QByteArray::number(value);
}

} // namespace

RtfWriter::RtfWriter(QIODevice &out) : m_out(out) {}

QByteArray RtfWriter::escaped(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += '\\' + QByteArray(1, char(u));
        else if (u == '\n')
            out += "\\line ";
        else if (u == '\t')
            out += "\\tab ";
        else if (u < 0x20 || u == '\r')
            out += ' ';
        else if (u < 0x80)
            out += char(u);
        else
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
    return out;
}

void RtfWriter::begin(const PageFormat &format)
{
    m_format = format;
    const QRectF paper = format.layout.fullRect(QPageLayout::Millimeter);
    const QMarginsF margins = format.layout.margins(QPageLayout::Millimeter);
    write("{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fswiss " +
          escaped(format.fontFamily) + ";}}\n{\\info{\\title " + escaped(format.title) + "}}\n" +
          "\\paperw" + QByteArray::number(twips(paper.width())) + "\\paperh" +
          QByteArray::number(twips(paper.height())) + "\\margl" +
          QByteArray::number(twips(margins.left())) + "\\margr" +
          QByteArray::number(twips(margins.right())) + "\\margt" +
          QByteArray::number(twips(margins.top())) + "\\margb" +
          QByteArray::number(twips(margins.bottom())) +
          (format.layout.orientation() == QPageLayout::Landscape ? "\\landscape" : "") + "\n");
}

QByteArray RtfWriter::run(const PageItem &item) const
{
    QByteArray alignment = "\\ql";
    if (item.align & Qt::AlignRight)
        alignment = "\\qr";
    else if (item.align & Qt::AlignHCenter)
        alignment = "\\qc";
    if (item.type == PageItem::Picture)
        return alignment + "{\\pict\\pngblip\\picw" + number(item.picture.width()) + "\\pich" +
               number(item.picture.height()) + "\\picwgoal" + number(twips(item.rect.width())) +
               "\\pichgoal" + number(twips(item.rect.height())) + '\n' +
               pngOf(item.picture).toHex() + '}';
    // \fs counts half-points, so a 10.5 pt font is written as \fs21.
    return alignment + "\\f0\\fs" + number(qRound(m_format.sizeOf(item.font) * 2)) +
           (item.font.bold ? "\\b" : "\\b0") + (item.font.italic ? "\\i " : "\\i0 ") +
           escaped(item.text);
}

void RtfWriter::writeBand(const PageBand &band)
{
    const QList<BandLine> lines = bandLines(band);
    // A band with no lines gets a spacer of its whole height.
    const double firstTop = lines.isEmpty() ? band.top + band.height : lines.first().top;
    writeSpacer(firstTop - band.top);
    for (const BandLine &line : lines)
        writeLine(line);
}

void RtfWriter::writeSpacer(double height)
{
    if (height <= 0.01)
        return;
    // An exact height: the empty cell's paragraph would make the row as tall as a line of text.
    write("\\trowd\\trgaph0\\trleft0\\trrh-" + QByteArray::number(twips(height)) + "\\cellx" +
          QByteArray::number(twips(m_format.layout.paintRect(QPageLayout::Millimeter).width())) +
          "\n\\pard\\plain\\intbl\\fs2\\cell\n\\row\n");
}

void RtfWriter::writeLine(const BandLine &line)
{
    // The row starts at the left margin (\trleft0), so cell edges are measured from it.
    const double left = m_format.layout.margins().left();
    QByteArray row = "\\trowd\\trgaph0\\trleft0\\trrh" + QByteArray::number(twips(line.height));
    QByteArray cells;
    double cursor = left;
    auto cell = [&](double to, const QByteArray &content, const QByteArray &border = {}) {
        // \cellx gives the cell's right edge, not its width.
        row += border + "\\cellx" + QByteArray::number(twips(to - left));
        cells += "\\pard\\plain\\intbl" + content + "\\cell\n";
        cursor = to;
    };
    const QByteArray empty = "\\fs2"; // small, so that an empty cell adds no height
    for (const PageItem *entry : line.items) {
        const PageItem &item = *entry;
        // A gap before an item is filled with an empty cell, so the item starts at its own left
        // edge; gaps of 0.01 mm or less are ignored.
        if (item.rect.left() > cursor + 0.01)
            cell(item.rect.left(), empty);
        // The max keeps a cell that overlaps the one before it from ending before it starts.
        const double to = std::max(cursor, item.rect.right());
        if (item.type == PageItem::Line)
            cell(to, empty, "\\clbrdrt\\brdrs\\brdrw10"); // the rule is the cell's top edge
        else
            cell(to, run(item));
    }
    write(row + '\n' + cells + "\\row\n");
}

void RtfWriter::addPage(const Page &page)
{
    // \page is written before every page except the first, so the document never ends with an
    // empty page.
    if (!m_first)
        write("\\page\n");
    m_first = false;
    for (const PageBand &band : page.bands)
        writeBand(band);
}

void RtfWriter::end()
{
    write("}\n");
}

void RtfWriter::write(const QByteArray &bytes)
{
    ReportError::writeAll(m_out, bytes);
}
