/*
 * Font sizes from points to pixels, scaled for larger pictures, and colours from 0xBBGGRR to
 * opaque pixels.
 */
#include "core/canvas.h"

#include <algorithm>
#include <cmath>

int PointsToPixels(int points) {
  // Rounded like the classic MulDiv(points, 96, 72), halves away from zero.
  const long long scaled = static_cast<long long>(points) * 96;
  return static_cast<int>(scaled >= 0 ? (scaled + 36) / 72 : (scaled - 36) / 72);
}

int ScaledFontPixels(int points, double scale) {
  const int pixels = PointsToPixels(points);
  if (scale == 1.0) return std::max(pixels, 1);
  // Kept between 1 and 65536 pixels.
  return static_cast<int>(std::clamp(std::llround(pixels * scale), 1LL, 1LL << 16));
}

Pixel ToPixel(TColor color) {
  // Red and blue swap places: red 0x0000FF becomes 0xFFFF0000.
  return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}
