/*
 * Checks LayoutPicture against a table of screen sizes and RoundHalfEven against a table of
 * values, then pins the two face squares of the artwork. Every expected rectangle has a 4:3 shape
 * that fills the screen's width or its height and is centred along the other side.
 */
#include <gtest/gtest.h>

#include "core/layout.h"

namespace {

struct LayoutCase {
  int screenWidth;
  int screenHeight;
  ImageRect expected;
};

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

// Each case is checked twice: once against its exact rectangle, and once against the rule that the
// rectangle lies wholly inside the screen.
TEST_P(LayoutTable, ShowsTheWholePictureCentred) {
  const LayoutCase& c = GetParam();
  const ImageRect r = LayoutPicture(c.screenWidth, c.screenHeight);
  EXPECT_EQ(r.left, c.expected.left);
  EXPECT_EQ(r.top, c.expected.top);
  EXPECT_EQ(r.width, c.expected.width);
  EXPECT_EQ(r.height, c.expected.height);
  // Never cut: the image lies wholly on the screen.
  EXPECT_GE(r.left, 0);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.left + r.width, c.screenWidth);
  EXPECT_LE(r.top + r.height, c.screenHeight);
}

// For 1280x1024, which is narrower than 4:3, the width stays 1280, the height is 1280 x 3 / 4 =
// 960 and top is (1024 - 960) / 2 = 32. For 1366x768 the height stays 768, the width is 1024 and
// left is 342 / 2 = 171.
INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutTable,
    ::testing::Values(
        LayoutCase{800, 600, {0, 0, 800, 600}}, LayoutCase{1024, 768, {0, 0, 1024, 768}},
        LayoutCase{1280, 1024, {0, 32, 1280, 960}}, LayoutCase{1920, 1080, {240, 0, 1440, 1080}},
        LayoutCase{1920, 1200, {160, 0, 1600, 1200}}, LayoutCase{1366, 768, {171, 0, 1024, 768}},
        LayoutCase{1150, 800, {41, 0, 1067, 800}},
        // Narrower than 4:3, where the height is rounded: 862.5 goes to the even 862, and
        // 1366 / 800 x 600 lies just above 1024.5 once formed in extended precision.
        LayoutCase{1150, 900, {0, 19, 1150, 862}}, LayoutCase{1366, 1100, {0, 37, 1366, 1025}},
        // Portrait and tiny screens.
        LayoutCase{768, 1366, {0, 395, 768, 576}}, LayoutCase{4, 3, {0, 0, 4, 3}}));

struct RoundCase {
  long double value;
  long long expected;
};

class RoundTable : public ::testing::TestWithParam<RoundCase> {};

// Exact halves go to the even neighbour on both sides of zero, so 0.5 gives 0 and -1.5 gives -2.
// Values off the half, such as 862.5001 or -2.6, go to the nearest integer.
TEST_P(RoundTable, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(RoundHalfEven(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, RoundTable,
                         ::testing::Values(RoundCase{862.5L, 862}, RoundCase{863.5L, 864},
                                           RoundCase{862.4999L, 862}, RoundCase{862.5001L, 863},
                                           RoundCase{0.5L, 0}, RoundCase{1.5L, 2},
                                           RoundCase{-0.5L, 0}, RoundCase{-1.5L, -2},
                                           RoundCase{-2.6L, -3}, RoundCase{7.0L, 7}));

// Each square's right and bottom equal its left and top plus FaceSize, for example 416 + 145 =
// 561.
TEST(Layout, FaceSquaresAreTheFixedSquaresOfTheArtwork) {
  EXPECT_EQ(FaceSize, 145);
  const PictureRect local = FaceRect[LocalFace];
  const PictureRect utc = FaceRect[UtcFace];
  EXPECT_EQ(local.left, 416);
  EXPECT_EQ(local.top, 415);
  EXPECT_EQ(local.right, 561);
  EXPECT_EQ(local.bottom, 560);
  EXPECT_EQ(utc.left, 616);
  EXPECT_EQ(utc.top, 415);
  EXPECT_EQ(utc.right, 761);
  EXPECT_EQ(utc.bottom, 560);
}

}  // namespace
