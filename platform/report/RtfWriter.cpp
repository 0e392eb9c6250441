#include "platform/report/RtfWriter.h"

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
    return alignment + "\\f0\\fs" + number(qRound(m_format.sizeOf(item.font) * 2)) +
           (item.font.bold ? "\\b" : "\\b0") + (item.font.italic ? "\\i " : "\\i0 ") +
           escaped(item.text);
}

void RtfWriter::writeBand(const PageBand &band)
{
    QList<PageItem> items;
    for (const PageItem &item : band.items) {
        if (item.type == PageItem::Text || item.type == PageItem::Picture)
            items << item;
    }
    std::stable_sort(items.begin(), items.end(), [](const PageItem &a, const PageItem &b) {
        return a.rect.left() < b.rect.left();
    });
    if (items.isEmpty()) {
        write("\\pard\\plain\\par\n");
        return;
    }
    if (items.size() == 1) {
        const double indent = items.first().rect.left() - m_format.layout.margins().left();
        write("\\pard\\plain\\li" + QByteArray::number(twips(std::max(0.0, indent))) +
              run(items.first()) + "\\par\n");
        return;
    }
    const double left = m_format.layout.margins().left();
    QByteArray row = "\\trowd\\trgaph0";
    double edge = 0;
    for (const PageItem &item : items) {
        edge = std::max(edge + 1, item.rect.right() - left);
        row += "\\cellx" + QByteArray::number(twips(edge));
    }
    row += '\n';
    for (const PageItem &item : items)
        row += "\\pard\\plain\\intbl" + run(item) + "\\cell\n";
    write(row + "\\row\n");
}

void RtfWriter::addPage(const Page &page)
{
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
