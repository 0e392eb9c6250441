#pragma once

#include "platform/report/ReportPage.h"
#include "platform/report/ReportText.h"

#include <QFontMetricsF>
#include <QImage>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

// Internal to the report engine: the layout's measuring of texts.

/// Measures wrapped text at a fixed resolution, so that every output gets the same layout.
/// Text is wrapped as the outputs draw it (wrapText).
class TextMeasure
{
public:
    explicit TextMeasure(const PageFormat &format) : m_format(format), m_device(layoutDevice()) {}

    /// The width in millimetres that `text` takes on one line.
    double width(const ItemFont &font, const QString &text);

    /// The height in millimetres that `text` needs in a column `width` millimetres wide.
    double height(const ItemFont &font, double width, const QString &text);

    /// Where `text`, wrapped in a column `width` millimetres wide, breaks so that the lines
    /// before the break fit in `room` millimetres: the position of the first line that does
    /// not fit, the text's size when all fit, 0 when not even the first line fits. Line ends
    /// in `text` must be "\n" alone, so that positions in the layout are positions in `text`.
    qsizetype breakAt(const ItemFont &font, double width, const QString &text, double room);

private:
    static constexpr double dpi = layoutResolution;

    /// A font's metrics, with the advances and kerning of the Latin-1 characters kept once
    /// measured. Most texts of a report are Latin-1 and far from their column's width, and
    /// shaping each of them only to learn whether it fits costs more than the rest of the
    /// layout.
    struct FontMetrics
    {
        FontMetrics(const QFont &itemFont, QPaintDevice *device);

        /// The width of a one-line `text` as its characters' advances and the kerning of each
        /// pair of them add up; nullopt unless every character is a printable Latin-1 one.
        std::optional<double> estimatedWidth(QStringView text);

        /// The lines that `text` breaks into in `widthPx`, when it is words of Latin-1 letters and
        /// digits parted by single blanks (which break only at the blanks) in this font, and
        /// every break is plain from the estimates; nullopt otherwise.
        std::optional<int> estimatedLines(const QString &text, double widthPx);

        /// The height of `count` lines, as measuring a text of that many lines gives it.
        double heightOfLines(int count);

        bool isPlainLetterOrDigit(char16_t u);

        double advance(char16_t u);

        double kerning(char16_t first, char16_t second);

        /// How far an estimate may lie from the width that shaping gives: shaping does not
        /// kern across a change of script or direction, which the estimate does not know of.
        double slack() const { return 1 + 2 * largestKerning; }

        using Row = std::array<double, 256>;
        static constexpr double unknown = -1e9;
        QFont font;
        QPaintDevice *device;
        QFontMetricsF metrics;
        double height;
        /// How far the glyph of a letter or digit reaches at most past its advance.
        double rightBearing = 0;
        Row advances;
        /// Whether the font itself has each Latin-1 character: 1, 0, or -1 until asked.
        std::array<signed char, 256> inFont;
        std::map<int, double> linesHeights;
        /// The kerning of pairs of characters, a row for each first character met.
        std::array<std::unique_ptr<Row>, 256> kernings;
        double largestKerning = 0;
    };

    static double toPixels(double millimetres) { return millimetres / 25.4 * dpi; }
    static double toMillimetres(double pixels) { return pixels / dpi * 25.4; }

    FontMetrics &fontOf(const ItemFont &font);

    const PageFormat &m_format;
    QImage m_device;
    std::map<std::tuple<double, bool, bool>, FontMetrics> m_fonts;
};
