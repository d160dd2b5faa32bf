/*
 * Builds the pictures and checks that the rendering tests share. It provides two fixed 800x600
 * images, a brute-force PixelSet that Region results are compared with, and helpers that bound or
 * confine pixel differences. It also provides a nearest-neighbour upscaler and ExpectHands, which
 * paints one face's time over the synthetic artwork and probes pixels at offsets from that face's
 * centre.
 */
#include "tests/core/render_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/clock_picture.h"

namespace {
// Builds an opaque pixel with alpha in the top byte. Each channel is masked to 8 bits, so pattern
// values above 255 wrap instead of spilling into the next channel.
Pixel Rgb(int r, int g, int b) {
  return 0xFF000000u | static_cast<Pixel>(r & 0xFF) << 16 | static_cast<Pixel>(g & 0xFF) << 8 |
         static_cast<Pixel>(b & 0xFF);
}
}  // namespace

PixelBuffer SyntheticArtwork() {
  PixelBuffer artwork(800, 600);
  for (int y = 0; y < artwork.Height(); ++y) {
    for (int x = 0; x < artwork.Width(); ++x) {
      // Red below 128 and blue above it keeps clear of all drawn colours.
      artwork.At(x, y) = Rgb((x * 7 + y * 3) % 120, (y * 5 + x) % 100, 140 + (x + 2 * y) % 100);
    }
  }
  return artwork;
}

PixelBuffer PatternPicture() {
  PixelBuffer picture(800, 600);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      // Each channel depends on both coordinates, so a pixel fetched from the wrong place tends to
      // differ from the one expected.
      picture.At(x, y) = Rgb(x * 7 + y * 3, x * y, (x ^ y) * 5);
    }
  }
  return picture;
}

// Goes through PackDaySeconds itself, so hours above 23 wrap as that function makes them.
TDaySeconds At(int h, int m, int s) {
  return PackDaySeconds(static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(m),
                        static_cast<std::uint8_t>(s));
}

// Expands each rectangle into single pixels, so overlapping rectangles count once and comparisons
// do not depend on how a region split its area.
PixelSet::PixelSet(const Region& region) {
  for (const Rect& r : region) Add(r);
}

void PixelSet::Add(const Rect& r) {
  for (int y = r.top; y < r.Bottom(); ++y) {
    for (int x = r.left; x < r.Right(); ++x) pixels_.insert({x, y});
  }
}

void PixelSet::Remove(const Rect& r) {
  // Scans every stored pixel rather than the rectangle's area, so the cost follows the size of the
  // set.
  std::erase_if(pixels_, [&](const auto& p) { return r.Contains(Point{p.first, p.second}); });
}

void PixelSet::Clip(const Rect& r) {
  std::erase_if(pixels_, [&](const auto& p) { return !r.Contains(Point{p.first, p.second}); });
}

// Returns an empty rectangle when there are no pixels. Otherwise it tracks inclusive extremes and
// adds one to the right and bottom, so a single pixel at (3, 4) gives a 1x1 rectangle at (3, 4).
Rect PixelSet::BoundingRect() const {
  if (pixels_.empty()) return {};
  int left = pixels_.begin()->first, right = left, top = pixels_.begin()->second, bottom = top;
  for (const auto& [x, y] : pixels_) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  return Rect::FromEdges(left, top, right + 1, bottom + 1);
}

PixelSet PixelSet::Minus(const PixelSet& other) const {
  PixelSet rest;
  for (const auto& p : pixels_) {
    if (!other.pixels_.contains(p)) rest.pixels_.insert(p);
  }
  return rest;
}

bool PixelSet::Intersects(const Rect& r) const {
  return std::any_of(pixels_.begin(), pixels_.end(), [&](const auto& p) {
    return r.Contains(Point{p.first, p.second});
  });
}

// Starts from an empty Rect and unions in each differing pixel. Only the part of area inside a is
// scanned, and b is read at the same coordinates.
Rect DiffBox(const PixelBuffer& a, const PixelBuffer& b, const Rect& area) {
  Rect box;
  const Rect inside = area & a.Bounds();
  for (int y = inside.top; y < inside.Bottom(); ++y) {
    for (int x = inside.left; x < inside.Right(); ++x) {
      if (a.At(x, y) != b.At(x, y)) box = box | Rect{x, y, 1, 1};
    }
  }
  return box;
}

// Returns false at the first differing pixel outside the region. After is read at before's
// coordinates, and parts of the region outside before's bounds are clipped away.
bool ChangesWithin(const PixelBuffer& before, const PixelBuffer& after, const Region& region) {
  // A pixel map rather than a PixelSet: pictures drawn at a screen's size are millions.
  const Rect bounds = before.Bounds();
  std::vector<bool> allowed(static_cast<std::size_t>(bounds.width) *
                            static_cast<std::size_t>(bounds.height));
  const auto index = [&](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(bounds.width) +
           static_cast<std::size_t>(x);
  };
  for (const Rect& r : region) {
    const Rect inside = r & bounds;
    for (int y = inside.top; y < inside.Bottom(); ++y) {
      for (int x = inside.left; x < inside.Right(); ++x) allowed[index(x, y)] = true;
    }
  }
  for (int y = 0; y < before.Height(); ++y) {
    for (int x = 0; x < before.Width(); ++x) {
      if (before.At(x, y) != after.At(x, y) && !allowed[index(x, y)]) return false;
    }
  }
  return true;
}

// Target pixel x takes source column x times the source width divided by the target width,
// computed in long long and truncated. At 1600 wide from 800, x = 1001 reads column 500.
PixelBuffer Upscaled(const PixelBuffer& artwork, Size size) {
  PixelBuffer out(size.width, size.height);
  for (int y = 0; y < size.height; ++y) {
    const int sy = static_cast<int>(static_cast<long long>(y) * artwork.Height() / size.height);
    for (int x = 0; x < size.width; ++x) {
      const int sx = static_cast<int>(static_cast<long long>(x) * artwork.Width() / size.width);
      out.At(x, y) = artwork.At(sx, sy);
    }
  }
  return out;
}

void PrintTo(const HandsCase& c, std::ostream* os) {
  *os << c.name;
}

// The face under test gets c.time and the other face a fixed 7:37:37. Probes marked Artwork expect
// the untouched artwork pixel, and the others expect an exact colour.
void ExpectHands(const CanvasMaker& makeCanvas, const HandsCase& c, Face face) {
  const PixelBuffer artwork = SyntheticArtwork();
  const TDaySeconds other = At(7, 37, 37);
  ClockPicture picture(makeCanvas, artwork, "QX0RZV");
  picture.CaptureFaces();
  picture.PaintBoxSekundePaint(face == LocalFace ? c.time : other,
                               face == LocalFace ? other : c.time);
  // Probes are offsets from the square's centre, which uses integer halving: 416 + 72 = 488 for
  // the local face.
  const int cx = FaceRect[face].left + FaceSize / 2;
  const int cy = FaceRect[face].top + FaceSize / 2;
  for (const HandProbe& p : c.probes) {
    const Pixel expected = p.colour == Artwork ? artwork.At(cx + p.dx, cy + p.dy) : p.colour;
    EXPECT_EQ(picture.Picture().At(cx + p.dx, cy + p.dy), expected)
        << c.name << (face == LocalFace ? " local" : " utc") << " at centre + (" << p.dx << ", "
        << p.dy << ")";
  }
}
