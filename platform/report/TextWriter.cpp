#include "platform/report/TextWriter.h"

#include "platform/report/BandLines.h"
#include "platform/report/ReportError.h"

#include <QIODevice>
#include <algorithm>
#include <cmath>

TextWriter::TextWriter(QIODevice &out) : m_out(out) {}

void TextWriter::begin(const PageFormat &format)
{
    m_left = format.layout.margins().left();
}

QStringList TextWriter::wrap(const QString &text, int width)
{
    // Most texts are one short line that the loop below would give back as it is (it drops
    // only leading blanks).
    if (text.size() <= width && !text.startsWith(QLatin1Char(' ')) &&
        std::none_of(text.begin(), text.end(), [](QChar c) {
            return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t') ||
                   c == QLatin1Char('\f');
        }))
        return {text};
    QStringList lines;
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'))
        .replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\f'), QLatin1Char(' '));
    for (const QString &paragraph : plain.split(QLatin1Char('\n'))) {
        QString line;
        for (QString word : paragraph.split(QLatin1Char(' '))) {
            if (!line.isEmpty() && line.size() + 1 + word.size() <= width) {
                line += QLatin1Char(' ') + word;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            while (word.size() > width) {
                lines << word.left(width);
                word = word.mid(width);
            }
            line = word;
        }
        lines << line;
    }
    return lines;
}

void TextWriter::writeBand(const PageBand &band)
{
    QStringList rows(std::max(1, int(std::lround(band.height / lineHeight))));
    auto put = [&rows](int row, int column, const QString &text) {
        while (rows.size() <= row)
            rows << QString();
        QString &line = rows[row];
        if (line.size() < column + text.size())
            line.resize(column + text.size(), QLatin1Char(' '));
        std::copy(text.begin(), text.end(), line.begin() + column);
    };
    int free = 0; // the first row that no line above has written on
    for (const BandLine &line : bandLines(band)) {
        const int row = std::max(free, int(std::lround((line.top - band.top) / lineHeight)));
        for (const PageItem &item : line.items) {
            if (item.type == PageItem::Picture)
                continue; // plain text holds no picture
            const int column =
                std::max(0, int(std::lround((item.rect.left() - m_left) / columnWidth)));
            const int width = std::max(1, int(std::lround(item.rect.width() / columnWidth)));
            if (item.type == PageItem::Line) {
                put(row, column, QString(width, QLatin1Char('-')));
                free = std::max(free, row + 1);
                continue;
            }
            const QStringList lines = wrap(item.text, width);
            for (int i = 0; i < lines.size(); ++i) {
                const int pad = width - int(lines[i].size());
                const int shift = item.align & Qt::AlignRight     ? pad
                                  : item.align & Qt::AlignHCenter ? pad / 2
                                                                  : 0;
                put(row + i, column + std::max(0, shift), lines[i]);
            }
            free = std::max(free, row + int(lines.size()));
        }
    }
    for (const QString &line : rows) {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1] == QLatin1Char(' '))
            --end;
        m_page.append(QStringView(line).left(end)).append(QLatin1Char('\n'));
    }
}

void TextWriter::addPage(const Page &page)
{
    m_page.clear();
    if (!m_first)
        m_page.append(QLatin1Char('\f'));
    m_first = false;
    for (const PageBand &band : page.bands)
        writeBand(band);
    // One write a page: the page's text is kept between pages, so its room is reused.
    ReportError::writeAll(m_out, m_page.toUtf8());
}

void TextWriter::end() {}
