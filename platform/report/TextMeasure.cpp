/*
 * Measures report texts in millimetres by converting widths to pixels at the fixed layout
 * resolution, measuring there, and converting back. Each font size, boldness and slant gets one
 * lazily built FontMetrics. height() first asks whether a text fits on one line, using a cached
 * sum of Latin-1 advances and kernings and shaping the text only when that sum lies within slack()
 * of the column. For several lines it tries estimatedLines, then falls back to wrapping a full
 * layout. breakAt always wraps a layout. The caches fill as characters are met, and largestKerning
 * only grows, so slack() only widens.
 */
#include "platform/report/TextMeasure.h"

#include <algorithm>
#include <cmath>

double TextMeasure::width(const ItemFont &font, const QString &text)
{
    return toMillimetres(fontOf(font).metrics.horizontalAdvance(text));
}

double TextMeasure::height(const ItemFont &font, double width, const QString &text)
{
    FontMetrics &measured = fontOf(font);
    const double widthPx = toPixels(width);
    // A text with a line end never counts as one line, so it skips the estimate.
    bool oneLine = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
    if (oneLine) {
        // Example: with a slack of 1.5 px and a 300 px column, a 250 px estimate is taken as one
        // line without shaping, while 299.5 px is shaped to decide.
        const std::optional<double> estimate = measured.estimatedWidth(text);
        // Only a text whose estimate lies close to the column's width is shaped to tell.
        if (!estimate || std::abs(*estimate - widthPx) <= measured.slack())
            oneLine = measured.metrics.horizontalAdvance(text) <= widthPx;
        else
            oneLine = *estimate < widthPx;
    }
    if (oneLine)
        return toMillimetres(measured.height);
    if (const std::optional<int> lines = measured.estimatedLines(text, widthPx))
        return toMillimetres(measured.heightOfLines(*lines));
    // Any other text is wrapped as the outputs draw it, and wrapText's result is taken as the
    // height in pixels.
    const auto layout = textLayout(text, measured.font, &m_device);
    return toMillimetres(wrapText(*layout, widthPx, Qt::AlignLeft));
}

qsizetype TextMeasure::breakAt(const ItemFont &font, double width, const QString &text, double room)
{
    const auto layout = textLayout(text, fontOf(font).font, &m_device);
    wrapText(*layout, toPixels(width), Qt::AlignLeft);
    const double roomPx = toPixels(room);
    // Lines run top to bottom, so the first whose bottom passes the room gives the break; its
    // textStart is 0 when even the first line is too tall.
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (line.y() + line.height() > roomPx)
            return line.textStart();
    }
    return text.size();
}

TextMeasure::FontMetrics &TextMeasure::fontOf(const ItemFont &font)
{
    // Only the size, bold and italic make the key, so ItemFonts agreeing on these share the
    // FontMetrics built for the first of them.
    const auto key = std::make_tuple(m_format.sizeOf(font), font.bold, font.italic);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end())
        it = m_fonts
                 .emplace(std::piecewise_construct, std::forward_as_tuple(key),
                          std::forward_as_tuple(reportFont(m_format, font), &m_device))
                 .first;
    return it->second;
}

TextMeasure::FontMetrics::FontMetrics(const QFont &itemFont, QPaintDevice *device)
    : font(itemFont), device(device), metrics(itemFont, device), height(metrics.height())
{
    advances.fill(unknown);
    inFont.fill(-1);
    // A negative right bearing means the glyph reaches past its advance, so its negation is the
    // overhang; only letters and digits the font has count.
    for (char16_t u = 0; u < 256; ++u) {
        if (isPlainLetterOrDigit(u))
            rightBearing = std::max(rightBearing, -metrics.rightBearing(QChar(u)));
    }
}

std::optional<double> TextMeasure::FontMetrics::estimatedWidth(QStringView text)
{
    double sum = 0;
    char16_t previous = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Controls and the soft hyphen are not drawn with their own advance.
        if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0xad || u > 0xff)
            return std::nullopt;
        // Example: "AV" sums advance('A') + advance('V') + kerning('A','V'); the first character
        // adds no kerning.
        sum += advance(u) + (previous ? kerning(previous, u) : 0);
        previous = u;
    }
    return sum;
}

std::optional<int> TextMeasure::FontMetrics::estimatedLines(const QString &text, double widthPx)
{
    // Leading, trailing or doubled blanks, or any character other than a blank or plain letter or
    // digit, make the break places uncertain, so the caller lays the text out in full.
    if (text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' ')) ||
        text.contains(QLatin1String("  ")) ||
        !std::all_of(text.begin(), text.end(), [this](QChar c) {
            return c == QLatin1Char(' ') || isPlainLetterOrDigit(c.unicode());
        }))
        return std::nullopt;
    // A line's last glyph may reach past its advance, which the line breaking counts.
    const double room = slack() + rightBearing;
    int lines = 1;
    std::optional<double> line; // the width of the current line
    char16_t last = 0;
    for (const QStringView word : QStringView(text).tokenize(u' ')) {
        const std::optional<double> width = estimatedWidth(word);
        if (!width || *width > widthPx - room)
            return std::nullopt; // a word that may be broken inside
        // A word after the first on a line adds the blank's advance and the kernings on both sides
        // of the blank.
        const double joined = line ? *line + kerning(last, u' ') + advance(u' ') +
                                         kerning(u' ', word.front().unicode()) + *width
                                   : *width;
        // Only clear cases are trusted. Example: widthPx 200 and room 4: joined 195 stays on the
        // line, 205 starts a new one, 198 gives nullopt.
        if (joined <= widthPx - room) {
            line = joined;
        } else if (joined > widthPx + room) {
            ++lines;
            line = width;
        } else {
            return std::nullopt;
        }
        last = word.back().unicode();
    }
    return lines;
}

double TextMeasure::FontMetrics::heightOfLines(int count)
{
    auto it = linesHeights.find(count);
    if (it == linesHeights.end()) {
        // Lines of "x" joined by line ends, wrapped at a width none reaches, so only the line ends
        // break them; the result is cached per count.
        const auto layout = textLayout(
            QStringList(count, QStringLiteral("x")).join(QLatin1Char('\n')), font, device);
        it = linesHeights.emplace(count, wrapText(*layout, 1e9, Qt::AlignLeft)).first;
    }
    return it->second;
}

bool TextMeasure::FontMetrics::isPlainLetterOrDigit(char16_t u)
{
    const bool plain = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
                       (u >= u'a' && u <= u'z') ||
                       (u >= 0xc0 && u <= 0xff && u != 0xd7 && u != 0xf7);
    if (!plain)
        return false;
    signed char &known = inFont[u];
    if (known < 0)
        known = metrics.inFont(QChar(u)) ? 1 : 0;
    return known == 1;
}

double TextMeasure::FontMetrics::advance(char16_t u)
{
    double &advance = advances[u];
    if (advance == unknown)
        advance = metrics.horizontalAdvance(QChar(u));
    return advance;
}

double TextMeasure::FontMetrics::kerning(char16_t first, char16_t second)
{
    std::unique_ptr<Row> &row = kernings[first];
    if (!row) {
        row = std::make_unique<Row>();
        row->fill(unknown);
    }
    double &kerning = (*row)[second];
    if (kerning == unknown) {
        // The pair's shaped advance less its two single advances; each new value may raise
        // largestKerning and so widen slack() for later estimates.
        kerning = metrics.horizontalAdvance(QString(QChar(first)) + QChar(second)) -
                  advance(first) - advance(second);
        largestKerning = std::max(largestKerning, std::abs(kerning));
    }
    return kerning;
}
