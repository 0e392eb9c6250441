#include "platform/report/TextWriter.h"

#include "platform/report/BandLines.h"
#include "platform/report/LineBreaks.h"
#include "platform/report/ReportError.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>
#include <cmath>

TextWriter::TextWriter(QIODevice &out) : m_out(out) {}

void TextWriter::begin(const PageFormat &format)
{
    m_left = format.layout.margins().left();
    if (format.footersLast && !m_spool.open())
        throw ReportError::error(
            ReportError::WriteFailed,
            QStringLiteral("%1: %2").arg(m_spool.fileTemplate(), m_spool.errorString()));
}

namespace {

/// Appends `paragraph` to `lines`, broken into lines of at most `width` characters where the
/// pages break it (lineBreaks), and inside a word only when the word alone is longer than a
/// line. Blanks at the end of a line are dropped.
void wrapParagraph(QStringView paragraph, int width, QStringList &lines)
{
    qsizetype start = 0; // the line being filled
    qsizetype end = 0;   // the last place where it may end
    auto length = [&](qsizetype at) {
        while (at > start && paragraph[at - 1] == QLatin1Char(' '))
            --at;
        return at - start;
    };
    for (const qsizetype at : lineBreaks(paragraph)) {
        if (length(at) <= width) {
            end = at;
            continue;
        }
        // The line ends at its last break, and a word that alone is longer than a line breaks.
        if (end > start) {
            lines << paragraph.sliced(start, length(end)).toString();
            start = end;
        }
        while (length(at) > width) {
            qsizetype cut = width; // but never between the halves of a surrogate pair
            if (paragraph[start + cut - 1].isHighSurrogate())
                cut += cut > 1 ? -1 : 1;
            lines << paragraph.sliced(start, cut).toString();
            start += cut;
        }
        end = at;
    }
    lines << paragraph.sliced(start, length(end)).toString();
}

} // namespace

QStringList TextWriter::wrap(const QString &text, int width)
{
    // Most texts are one short line, given back as it is.
    if (text.size() <= width && std::none_of(text.begin(), text.end(), [](QChar c) {
            return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t') ||
                   c == QLatin1Char('\f');
        }))
        return {text};
    const QString plain = plainText(text);
    QStringList lines;
    for (const QStringView paragraph : QStringView(plain).tokenize(u'\n'))
        wrapParagraph(paragraph, width, lines);
    return lines;
}

void TextWriter::writeBand(const PageBand &band)
{
    // The band's block of rows; the strings of m_rows keep their room from band to band.
    int rows = std::max(1, int(std::lround(band.height / lineHeight)));
    for (QString &row : m_rows)
        row.resize(0);
    auto put = [this, &rows](int row, int column, const QString &text) {
        while (m_rows.size() <= row)
            m_rows << QString();
        rows = std::max(rows, row + 1);
        QString &line = m_rows[row];
        if (line.size() < column + text.size())
            line.resize(column + text.size(), QLatin1Char(' '));
        std::copy(text.begin(), text.end(), line.begin() + column);
    };
    auto columnOf = [this](const PageItem &item) {
        return std::max(0, int(std::lround((item.rect.left() - m_left) / columnWidth)));
    };
    int free = 0; // the first row that no line above has written on
    for (const BandLine &line : bandLines(band)) {
        const int row = std::max(free, int(std::lround((line.top - band.top) / lineHeight)));
        for (qsizetype k = 0; k < line.items.size(); ++k) {
            const PageItem &item = *line.items[k];
            if (item.type == PageItem::Picture)
                continue; // plain text holds no picture
            const int column = columnOf(item);
            int width = std::max(1, int(std::lround(item.rect.width() / columnWidth)));
            // Columns round to whole characters: a text ends a blank before the next item of
            // its line, so that two columns never run into each other.
            const auto next = std::find_if(
                line.items.begin() + k + 1, line.items.end(),
                [](const PageItem *other) { return other->type != PageItem::Picture; });
            if (next != line.items.end() && columnOf(**next) > column)
                width = std::clamp(columnOf(**next) - column - 1, 1, width);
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
    for (int row = 0; row < rows; ++row) {
        const QStringView line = row < m_rows.size() ? QStringView(m_rows[row]) : QStringView();
        qsizetype end = line.size();
        while (end > 0 && line[end - 1] == QLatin1Char(' '))
            --end;
        m_page.append(line.left(end)).append(QLatin1Char('\n'));
    }
}

void TextWriter::addPage(const Page &page)
{
    m_page.resize(0);
    if (!m_first)
        m_page.append(QLatin1Char('\f'));
    m_first = false;
    for (const PageBand &band : page.bands)
        writeBand(band);
    // One write a page, to the output or, while the footers come last, to the spool. The
    // page's text is kept between pages, so its room is reused.
    if (!m_spool.isOpen()) {
        ReportError::writeAll(m_out, m_page.toUtf8());
        return;
    }
    QDataStream spool(&m_spool);
    spool << m_page.toUtf8();
    if (spool.status() != QDataStream::Ok)
        throw ReportError::error(ReportError::WriteFailed, m_spool.errorString());
}

void TextWriter::addFooters(int pageCount, const std::function<PageBand(int)> &footer)
{
    if (!m_spool.seek(0))
        throw ReportError::error(ReportError::WriteFailed, m_spool.errorString());
    QDataStream spool(&m_spool);
    for (int number = 1; number <= pageCount; ++number) {
        QByteArray text;
        spool >> text;
        if (spool.status() != QDataStream::Ok)
            throw ReportError::error(ReportError::WriteFailed, m_spool.errorString());
        m_page.resize(0);
        writeBand(footer(number));
        ReportError::writeAll(m_out, text.append(m_page.toUtf8()));
    }
}

void TextWriter::end() {}
