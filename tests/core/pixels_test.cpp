// The core's own region and pixels, checked against a brute-force set of pixels.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/pixels.h"
#include "tests/core/render_fixture.h"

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

// The same pixels as one row of runs after another, however the region banded them.
Region RowsOf(const PixelSet& pixels, const Rect& area) {
  Region rows;
  for (int y = area.top; y < area.Bottom(); ++y) {
    for (int x = area.left; x < area.Right(); ++x) {
      int end = x;
      while (end < area.Right() && pixels.Contains(Point{end, y})) ++end;
      if (end > x) rows += Rect{x, y, end - x, 1};
      x = end;
    }
  }
  return rows;
}

// Sums, differences and clips of overlapping, touching, nested and empty rectangles hold the
// same pixels as a plain set of them, without counting a pixel twice.
TEST(Region, HoldsTheSamePixelsAsASetOfPixels) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> at(-5, 40);
  std::uniform_int_distribution<int> extent(0, 20);
  std::uniform_int_distribution<int> operation(0, 3);
  for (int run = 0; run < 200; ++run) {
    Region region;
    PixelSet expected;
    for (int step = 0; step < 12; ++step) {
      const Rect r{at(random), at(random), extent(random), extent(random)};
      switch (operation(random)) {
        case 0:
        case 1:
          region += r;
          expected.Add(r);
          break;
        case 2:
          region -= r;
          expected.Remove(r);
          break;
        default:
          region &= Rect{0, 0, 30, 30};
          expected.Clip(Rect{0, 0, 30, 30});
          break;
      }
      ASSERT_TRUE(PixelSet(region) == expected) << "run " << run << ", step " << step;
      ASSERT_TRUE(NoneOverlap(region)) << "run " << run << ", step " << step;
      ASSERT_EQ(region.Area(), static_cast<long long>(expected.Count()));
      ASSERT_EQ(region.BoundingRect(), expected.BoundingRect());
      for (const Point p : {Point{0, 0}, Point{r.left, r.top}, Point{29, 29}, Point{-5, 40}}) {
        ASSERT_EQ(region.Contains(p), expected.Contains(p)) << p.x << "," << p.y;
      }
      ASSERT_EQ(region == RowsOf(expected, Rect{-5, -5, 70, 70}), true);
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
