/*
 * Runs the shared canvas rules against the Qt canvas and checks its point-to-pixel conversion.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include "qt/qt_canvas.h"
#include "tests/support/canvas_rules.h"

INSTANTIATE_TEST_SUITE_P(Qt, CanvasRules, ::testing::Values(CanvasUnderTest{"Qt", MakeCanvas}),
                         CanvasRulesName);

namespace {

struct PointsCase {
  int points;
  int pixels;
};

class PointsTable : public ::testing::TestWithParam<PointsCase> {};

TEST_P(PointsTable, PointsAreAt96PixelsPerInch) {
  EXPECT_EQ(PointsToPixels(GetParam().points), GetParam().pixels);
}

// Pixels are points times 96/72, rounded to nearest: 40 gives 53.33, so 53; 8 gives 10.67, so 11;
// 10 gives 13.33, so 13.
INSTANTIATE_TEST_SUITE_P(Sizes, PointsTable,
                         ::testing::Values(PointsCase{40, 53}, PointsCase{8, 11}, PointsCase{9, 12},
                                           PointsCase{12, 16}, PointsCase{10, 13},
                                           PointsCase{72, 96}));

TEST(CanvasText, FortyPointsIsA53PixelEm) {
  PixelBuffer pixels(10, 10);
  QtCanvas canvas(pixels);
  canvas.SetFontName("Verdana");
  canvas.SetFontSize(40);
  // QFontInfo reports the size the font actually resolved to.
  EXPECT_EQ(QFontInfo(canvas.Font()).pixelSize(), 53);
}

}  // namespace
