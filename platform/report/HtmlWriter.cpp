#include "platform/report/HtmlWriter.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportLayout.h"

#include <QIODevice>
#include <algorithm>

namespace {

QString mm(double value)
{
    return QString::number(value, 'f', 2) + QStringLiteral("mm");
}

/// Pixels at 96 per inch, for the attribute-only markup.
QString px(double millimetres)
{
    return QString::number(qRound(millimetres * 96 / 25.4));
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

/// The picture embedded in the file, so that the file shows it without others beside it.
QString pictureSource(const QImage &picture)
{
    return QStringLiteral("data:image/png;base64,") +
           QString::fromLatin1(pngOf(picture).toBase64());
}

QString alignName(Qt::Alignment align)
{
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
    m_format = format;
    QString head = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<title>%1</title>\n")
                       .arg(escaped(format.title));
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
    QString style = QStringLiteral("font-size:%1pt;text-align:%2;")
                        .arg(m_format.sizeOf(item.font))
                        .arg(alignName(item.align));
    if (item.font.bold)
        style += QStringLiteral("font-weight:bold;");
    if (item.font.italic)
        style += QStringLiteral("font-style:italic;");
    return style;
}

void HtmlWriter::writeBandTable(const PageBand &band)
{
    QList<PageItem> items = band.items;
    std::stable_sort(items.begin(), items.end(), [](const PageItem &a, const PageItem &b) {
        return a.rect.left() < b.rect.left();
    });
    const bool css = m_markup == Markup::Tables;
    const double left = m_format.layout.margins().left();
    const double width = m_format.layout.paintRect(QPageLayout::Millimeter).width();
    QString cells;
    double cursor = left;
    auto cell = [&](double w, const QString &attributes, const QString &content) {
        cells += css ? QStringLiteral("<td style=\"width:%1;%2\">%3</td>")
                           .arg(mm(w), attributes, content)
                     : QStringLiteral("<td width=\"%1\"%2>%3</td>").arg(px(w), attributes, content);
    };
    for (const PageItem &item : items) {
        if (item.type == PageItem::Box || (item.type == PageItem::Line && item.rect.height() > 0))
            continue;
        if (item.rect.left() > cursor + 0.01)
            cell(item.rect.left() - cursor, {}, {});
        const double w = std::max(0.0, item.rect.right() - std::max(cursor, item.rect.left()));
        if (item.type == PageItem::Line) {
            cell(w, {}, css ? QStringLiteral("<hr style=\"margin:0\">") : QStringLiteral("<hr>"));
        } else if (item.type == PageItem::Picture) {
            const QString source = pictureSource(item.picture);
            cell(w, {},
                 css ? QStringLiteral("<img src=\"%1\" alt=\"\" style=\"width:%2;height:%3\">")
                           .arg(source, mm(item.rect.width()), mm(item.rect.height()))
                     : QStringLiteral("<img src=\"%1\" alt=\"\" width=\"%2\" height=\"%3\">")
                           .arg(source, px(item.rect.width()), px(item.rect.height())));
        } else if (css) {
            cell(w, textStyle(item), escaped(item.text));
        } else {
            QString text = escaped(item.text);
            if (item.font.bold)
                text = QStringLiteral("<b>%1</b>").arg(text);
            if (item.font.italic)
                text = QStringLiteral("<i>%1</i>").arg(text);
            cell(w, QStringLiteral(" align=\"%1\" valign=\"top\"").arg(alignName(item.align)),
                 text);
        }
        cursor = std::max(cursor, item.rect.right());
    }
    if (cells.isEmpty())
        cell(width, {}, QStringLiteral("&nbsp;"));
    write(
        css ? QStringLiteral(
                  "<table class=\"band\" style=\"width:%1;height:%2\"><tr>%3</tr></table>\n")
                  .arg(mm(width), mm(band.height), cells)
            : QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\">"
                             "<tr>%2</tr></table>\n")
                  .arg(px(width), cells));
}

void HtmlWriter::writePositioned(const Page &page)
{
    const QSizeF paper = m_format.layout.fullRect(QPageLayout::Millimeter).size();
    QString html = QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                       .arg(mm(paper.width()), mm(paper.height()));
    for (const PageBand &band : page.bands) {
        for (const PageItem &item : band.items) {
            const QString place = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                      .arg(mm(item.rect.left()), mm(item.rect.top()),
                                           mm(item.rect.width()), mm(item.rect.height()));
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
    if (m_markup == Markup::Positioned) {
        writePositioned(page);
        return;
    }
    if (!m_first)
        write(m_markup == Markup::Tables
                  ? QStringLiteral("<hr style=\"page-break-after:always\">\n")
                  : QStringLiteral("<hr>\n"));
    m_first = false;
    for (const PageBand &band : page.bands)
        writeBandTable(band);
}

void HtmlWriter::end()
{
    write(QStringLiteral("</body>\n</html>\n"));
}

void HtmlWriter::write(const QString &text)
{
    ReportError::writeAll(m_out, text.toUtf8());
}
