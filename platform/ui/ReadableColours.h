#pragma once

#include <QColor>
#include <QPalette>

// Colours that keep every text readable: a text stands out from what it is drawn on by at
// least minimumContrast, in every state of its control (enabled, disabled, read-only, in an
// active or inactive window) and when it is selected.

/// The least contrast ratio between a text and its background (the usual measure: 1 for equal
/// colours, 21 for black on white).
inline constexpr double minimumContrast = 4.5;

/// The contrast ratio of two colours, from their relative luminances.
double contrastRatio(const QColor &a, const QColor &b);

/// `text`, made just dark (or light) enough to be read on `background`: moved towards black
/// or white, whichever stands out more from the background, until the contrast is reached.
QColor readableOn(const QColor &text, const QColor &background);

/// `palette` with each text colour role readable on the background it is drawn on (window,
/// base, alternate base, button, tool tip, and the selection), in every colour group. Where
/// even black or white text is not readable, the background is moved away from the text
/// instead (a light selection colour darkens for its white text).
QPalette readablePalette(QPalette palette);

/// Sets the application's palette to readablePalette() of its style's palette. Called once
/// when the program starts, after the style is chosen.
void useReadablePalette();
