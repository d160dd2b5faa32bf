// The artwork brought to the size it is shown at: exactly that size, nothing lost or moved
// that a viewer would notice.
#include "core/resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

int Channel(Pixel p, int c) {
  return static_cast<int>((p >> (16 - 8 * c)) & 0xFFu);
}

// Fine detail with no pattern a filter could line up with.
PixelBuffer Noise(int width, int height) {
  PixelBuffer picture(width, height);
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      picture.At(x, y) = 0xFF000000u | (state >> 8);
    }
  }
  return picture;
}

std::vector<std::uint8_t> PackedRgb(const PixelBuffer& picture) {
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      for (int c = 0; c < 3; ++c)
        rgb.push_back(static_cast<std::uint8_t>(Channel(picture.At(x, y), c)));
    }
  }
  return rgb;
}

struct Sizes {
  Size from;
  Size to;
};
void PrintTo(const Sizes& s, std::ostream* os) {
  *os << s.from.width << "x" << s.from.height << " to " << s.to.width << "x" << s.to.height;
}

// Shrinking, growing, by whole and by odd ratios, one axis each way, down to one pixel.
const Sizes kSizes[] = {
    {{80, 60}, {40, 30}}, {{90, 60}, {30, 20}},  {{72, 54}, {64, 48}},    {{80, 60}, {128, 96}},
    {{30, 20}, {97, 61}}, {{80, 60}, {100, 45}}, {{80, 60}, {1, 1}},      {{1, 1}, {5, 3}},
    {{64, 48}, {64, 47}}, {{7, 5}, {3, 2}},      {{144, 108}, {128, 96}},
};

class ResampleSizes : public testing::TestWithParam<Sizes> {};

TEST_P(ResampleSizes, GivesExactlyTheSizeAskedOpaque) {
  const PixelBuffer out =
      Resample(Noise(GetParam().from.width, GetParam().from.height), GetParam().to);
  ASSERT_EQ(out.GetSize(), GetParam().to);
  for (int y = 0; y < out.Height(); ++y) {
    for (int x = 0; x < out.Width(); ++x) ASSERT_EQ(out.At(x, y) >> 24, 0xFFu) << x << "," << y;
  }
}

TEST_P(ResampleSizes, AFlatColourStaysThatColour) {
  for (const Pixel colour : {0xFF000000u, 0xFFFFFFFFu, 0xFF123456u, 0xFFFE0180u}) {
    PixelBuffer flat(GetParam().from.width, GetParam().from.height, colour);
    const PixelBuffer out = Resample(flat, GetParam().to);
    EXPECT_EQ(out, PixelBuffer(GetParam().to.width, GetParam().to.height, colour))
        << std::hex << colour;
  }
}

// A decoder's packed rows give what the same pixels in a buffer give: channels in order.
TEST_P(ResampleSizes, PackedRowsGiveWhatABufferGives) {
  const PixelBuffer picture = Noise(GetParam().from.width, GetParam().from.height);
  const std::vector<std::uint8_t> rgb = PackedRgb(picture);
  EXPECT_EQ(ResamplePackedRgb(rgb.data(), picture.GetSize(), GetParam().to),
            Resample(picture, GetParam().to));
}

// Black left of a vertical edge, white right of it (and the same across): only pixels
// within one pixel of the edge, on the coarser of the two grids, may be grey, and the
// sides stay in order.
TEST_P(ResampleSizes, ASharpEdgeStaysSharpAndInPlace) {
  const Size from = GetParam().from;
  const Size to = GetParam().to;
  for (const bool vertical : {true, false}) {
    const int oldLength = vertical ? from.width : from.height;
    const int newLength = vertical ? to.width : to.height;
    if (oldLength < 2) continue;
    const int edge = oldLength / 2 + 1;  // first white pixel
    PixelBuffer picture(from.width, from.height, 0xFF000000u);
    for (int y = 0; y < from.height; ++y) {
      for (int x = 0; x < from.width; ++x) {
        if ((vertical ? x : y) >= edge) picture.At(x, y) = 0xFFFFFFFFu;
      }
    }
    const PixelBuffer out = Resample(picture, to);
    const double step = static_cast<double>(oldLength) / newLength;
    const double reach = std::max(step, 1.0);
    for (int i = 0; i < newLength; ++i) {
      const Pixel p = vertical ? out.At(i, to.height / 2) : out.At(to.width / 2, i);
      const double centre = (i + 0.5) * step;  // in old pixels
      if (centre < edge - reach) {
        EXPECT_EQ(p, 0xFF000000u) << (vertical ? "column " : "row ") << i;
      } else if (centre > edge + reach) {
        EXPECT_EQ(p, 0xFFFFFFFFu) << (vertical ? "column " : "row ") << i;
      }
      if (i > 0) {
        const Pixel before = vertical ? out.At(i - 1, to.height / 2) : out.At(to.width / 2, i - 1);
        EXPECT_LE(Channel(before, 1), Channel(p, 1)) << (vertical ? "column " : "row ") << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Resample, ResampleSizes, testing::ValuesIn(kSizes));

TEST(Resample, AtItsOwnSizeIsThePictureItself) {
  const PixelBuffer picture = Noise(83, 41);
  EXPECT_EQ(Resample(picture, picture.GetSize()), picture);
  const std::vector<std::uint8_t> rgb = PackedRgb(picture);
  EXPECT_EQ(ResamplePackedRgb(rgb.data(), picture.GetSize(), picture.GetSize()), picture);
}

TEST(Resample, NothingForAnEmptySize) {
  EXPECT_TRUE(Resample(Noise(8, 6), {0, 6}).IsNull());
  EXPECT_TRUE(Resample(Noise(8, 6), {8, -1}).IsNull());
}

// Shrunk by whole ratios each new pixel is the average of its block, to rounding: a line
// one pixel wide survives as a fainter one instead of vanishing or flickering in.
TEST(Resample, AWholeRatioAveragesEachBlock) {
  struct Ratio {
    int across;
    int down;
  };
  for (const Ratio ratio : {Ratio{2, 2}, Ratio{3, 3}, Ratio{4, 2}, Ratio{1, 3}, Ratio{5, 5}}) {
    const PixelBuffer picture = Noise(60, 60);
    const Size to{60 / ratio.across, 60 / ratio.down};
    const PixelBuffer out = Resample(picture, to);
    ASSERT_EQ(out.GetSize(), to);
    for (int y = 0; y < to.height; ++y) {
      for (int x = 0; x < to.width; ++x) {
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int dy = 0; dy < ratio.down; ++dy) {
            for (int dx = 0; dx < ratio.across; ++dx) {
              sum += Channel(picture.At(x * ratio.across + dx, y * ratio.down + dy), c);
            }
          }
          const double average = static_cast<double>(sum) / (ratio.across * ratio.down);
          ASSERT_NEAR(Channel(out.At(x, y), c), average, 0.5 + 1e-3)
              << ratio.across << "x" << ratio.down << " at " << x << "," << y << " channel " << c;
        }
      }
    }
  }
}

// At any ratio every old pixel counts as much as any other: the picture's overall colour
// is kept.
TEST(Resample, ShrinkingKeepsTheAverage) {
  PixelBuffer picture(90, 90, 0xFF000000u);
  // Thin bright lines every few pixels, which a filter sampling at points would miss or hit
  // by chance.
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 90; x += 7) picture.At(x, y) = 0xFFFFFFFFu;
  }
  const PixelBuffer out = Resample(picture, {25, 25});
  double sum = 0;
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 25; ++x) sum += Channel(out.At(x, y), 1);
  }
  EXPECT_NEAR(sum / (25 * 25), 255.0 * 13 / 90, 0.25);
}

}  // namespace
