#pragma once

#include <cmath>

/// Twips, the unit of the stored window and grid geometry, at 15 twips per pixel (96 pixels
/// per inch).
namespace Twips {
constexpr int perPixel = 15;

/// Twips as whole pixels, rounded to the nearest.
inline int toPixels(double twips)
{
    return int(std::lround(twips / perPixel));
}

/// Pixels as twips.
constexpr int fromPixels(int pixels)
{
    return pixels * perPixel;
}
} // namespace Twips
