/*
 * Measures contrast as a ratio of relative luminances and moves text colours towards black or
 * white until that ratio reaches minimumContrast. readablePalette applies this to each text and
 * background role pair in each colour group, then fits the selection colours to each other, and
 * useReadablePalette installs the result for the whole application.
 */
#include "platform/ui/ReadableColours.h"

#include <QApplication>
#include <algorithm>
#include <cmath>

namespace {

double luminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        // Undoes the sRGB curve: dark channels are linear, brighter ones follow the 2.4 power, so
        // luminance is measured on light rather than on encoded values.
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

/// `colour` moved by `share` (0 to 1) of the way towards `target`; opaque.
QColor mixed(const QColor &colour, const QColor &target, double share)
{
    const QColor a = colour.toRgb(), b = target.toRgb();
    const auto mix = [share](double from, double to) { return from + (to - from) * share; };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())));
}

/// A text colour as it shows on `background`: a partly transparent text is blended into it.
QColor shownOn(const QColor &text, const QColor &background)
{
    return mixed(background, text, text.alphaF());
}

/// The colour role pairs of a palette that are drawn as text on background.
struct TextOnBackground
{
    QPalette::ColorRole text;
    QPalette::ColorRole background;
};

constexpr TextOnBackground textRoles[] = {
    {QPalette::WindowText, QPalette::Window},
    {QPalette::WindowText, QPalette::Button},
    {QPalette::ButtonText, QPalette::Button},
    {QPalette::ButtonText, QPalette::Window},
    {QPalette::Text, QPalette::Base},
    {QPalette::Text, QPalette::AlternateBase},
    {QPalette::Text, QPalette::Window},
    {QPalette::PlaceholderText, QPalette::Base},
    {QPalette::ToolTipText, QPalette::ToolTipBase},
    {QPalette::Link, QPalette::Base},
    {QPalette::LinkVisited, QPalette::Base},
};

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 on each side keeps the ratio finite for black; black on white gives 1.05 / 0.05 =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &text, const QColor &background)
{
    const QColor shown = shownOn(text, background);
    if (contrastRatio(shown, background) >= minimumContrast)
        return text;
    // The target is whichever of black or white stands further from the background, the way that
    // gains more contrast.
    const QColor extreme =
        contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background)
            ? QColor(Qt::black)
            : QColor(Qt::white);
    constexpr int steps = 20;
    // Twenty steps of 5% each: the first step that reaches the contrast is returned, so the colour
    // changes as little as this grid allows, and the extreme is returned when no step does.
    for (int step = 1; step < steps; ++step) {
        const QColor moved = mixed(shown, extreme, double(step) / steps);
        if (contrastRatio(moved, background) >= minimumContrast)
            return moved;
    }
    return extreme;
}

QPalette readablePalette(QPalette palette)
{
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const TextOnBackground &roles : textRoles)
            palette.setColor(group, roles.text,
                             readableOn(palette.color(group, roles.text),
                                        palette.color(group, roles.background)));
        // Selected text keeps its colour: a selection too light for it darkens (or, under
        // dark text, lightens).
        const QColor selected = palette.color(group, QPalette::HighlightedText);
        // The selection is fitted to its text rather than the text to it; the text is then checked
        // against the moved selection in case that still falls short.
        const QColor selection = readableOn(palette.color(group, QPalette::Highlight), selected);
        palette.setColor(group, QPalette::Highlight, selection);
        palette.setColor(group, QPalette::HighlightedText, readableOn(selected, selection));
    }
    return palette;
}

void useReadablePalette()
{
    QApplication::setPalette(readablePalette(QApplication::palette()));
}
