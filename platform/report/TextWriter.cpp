#include "platform/report/TextWriter.h"

#include "platform/report/BandLines.h"
#include "platform/report/ReportError.h"

#include <QIODevice>
#include <cmath>

TextWriter::TextWriter(QIODevice &out) : m_out(out) {}

void TextWriter::begin(const PageFormat &format)
{
    m_left = format.layout.margins().left();
}

QStringList TextWriter::wrap(const QString &text, int width)
{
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
            line = line.leftJustified(column + text.size());
        line.replace(column, text.size(), text);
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
        write(line.left(end) + QLatin1Char('\n'));
    }
}

void TextWriter::addPage(const Page &page)
{
    if (!m_first)
        write(QStringLiteral("\f"));
    m_first = false;
    for (const PageBand &band : page.bands)
        writeBand(band);
}

void TextWriter::end() {}

void TextWriter::write(const QString &text)
{
    ReportError::writeAll(m_out, text.toUtf8());
}
