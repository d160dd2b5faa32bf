// The core's own region and pixels, checked against Qt's, which the saver used before.
#include <gtest/gtest.h>

#include <QRegion>
#include <random>
#include <vector>

#include "core/pixels.h"
#include "qt/qt_convert.h"

namespace {

bool NoneOverlap(const Region& region) {
  const auto& rects = region.Rects();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      if (!(rects[i] & rects[j]).IsEmpty()) return false;
    }
  }
  return true;
}

// Sums, differences and clips of overlapping, touching, nested and empty rectangles hold the
// same pixels as Qt's region, without counting a pixel twice.
TEST(Region, HoldsTheSamePixelsAsQtsRegion) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> at(-5, 40);
  std::uniform_int_distribution<int> extent(0, 20);
  std::uniform_int_distribution<int> operation(0, 3);
  for (int run = 0; run < 200; ++run) {
    Region region;
    QRegion expected;
    for (int step = 0; step < 12; ++step) {
      const Rect r{at(random), at(random), extent(random), extent(random)};
      const QRect q = ToQRect(r);
      switch (operation(random)) {
        case 0:
        case 1:
          region += r;
          expected += q;
          break;
        case 2:
          region -= r;
          expected -= q;
          break;
        default:
          region &= Rect{0, 0, 30, 30};
          expected &= QRect(0, 0, 30, 30);
          break;
      }
      // Qt's own == may tell apart two bandings of the same pixels.
      ASSERT_TRUE((ToQRegion(region) ^ expected).isEmpty()) << "run " << run << ", step " << step;
      ASSERT_TRUE(NoneOverlap(region)) << "run " << run << ", step " << step;
      ASSERT_EQ(region.BoundingRect(), FromQRect(expected.boundingRect()));
      ASSERT_EQ(region == FromQRegion(expected), true);
    }
  }
}

TEST(Region, EqualityIsOfPixelsNotOfRectangles) {
  Region halves = Rect{0, 0, 5, 10};
  halves += Rect{5, 0, 5, 10};
  EXPECT_TRUE(halves == Region(Rect{0, 0, 10, 10}));
  EXPECT_FALSE(halves == Region(Rect{0, 0, 10, 11}));
  // Same area, other pixels.
  EXPECT_FALSE(Region(Rect{0, 0, 10, 10}) == Region(Rect{1, 0, 10, 10}));
}

TEST(PixelBuffer, CopiesAreClippedToBothBuffers) {
  PixelBuffer source(6, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) source.At(x, y) = static_cast<Pixel>(y * 10 + x);
  }
  const struct {
    const char* name;
    Rect part;
    Size size;
    Pixel topLeft;
  } cases[] = {
      {"Inside", {1, 1, 2, 2}, {2, 2}, 11},
      {"OverTheRightAndBottomEdges", {4, 2, 5, 5}, {2, 2}, 24},
      {"OverTheTopLeftCorner", {-2, -1, 3, 3}, {1, 2}, 0},
      {"Outside", {7, 0, 2, 2}, {0, 0}, 0},
  };
  for (const auto& c : cases) {
    const PixelBuffer part = source.Copy(c.part);
    EXPECT_EQ(part.GetSize(), c.size) << c.name;
    if (!part.IsNull()) {
      EXPECT_EQ(part.At(0, 0), c.topLeft) << c.name;
    }
  }

  // Pasted partly off the destination, from partly off the source: only the common pixels.
  PixelBuffer dest(4, 4, 0xFF000000);
  dest.CopyFrom(Rect{-1, 2, 4, 4}, source, Point{4, 1});
  EXPECT_EQ(dest.At(0, 2), 15u);  // source (5, 1)
  EXPECT_EQ(dest.At(0, 3), 25u);
  EXPECT_EQ(dest.At(1, 2), 0xFF000000u) << "past the source's right edge";
  EXPECT_EQ(dest.At(0, 1), 0xFF000000u);
}

}  // namespace
