#include "tests/core/render_fixture.h"

QImage SyntheticArtwork() {
  QImage artwork(800, 600, QImage::Format_RGB32);
  for (int y = 0; y < artwork.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(artwork.scanLine(y));
    for (int x = 0; x < artwork.width(); ++x) {
      // Red below 128 and blue above it keeps clear of all drawn colours.
      line[x] = qRgb((x * 7 + y * 3) % 120, (y * 5 + x) % 100, 140 + (x + 2 * y) % 100);
    }
  }
  return artwork;
}

QRect DiffBox(const QImage& a, const QImage& b, const QRect& area) {
  QRect box;
  const QRect inside = area & a.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

bool ChangesWithin(const QImage& before, const QImage& after, const QRegion& region) {
  for (int y = 0; y < before.height(); ++y) {
    for (int x = 0; x < before.width(); ++x) {
      if (before.pixel(x, y) != after.pixel(x, y) && !region.contains(QPoint(x, y))) return false;
    }
  }
  return true;
}
