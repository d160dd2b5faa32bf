#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "qt/qt_canvas.h"
#include "qt/qt_convert.h"
#include "tests/core/render_fixture.h"

namespace {

constexpr QRgb Black = 0xFF000000;

QImage BlackImage(int width = 24, int height = 24) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Black);
  return image;
}

struct PixelProbe {
  int x;
  int y;
  QRgb expected;
};

struct DrawingCase {
  const char* name;
  std::function<void(Canvas&)> draw;
  std::vector<PixelProbe> probes;
};

void PrintTo(const DrawingCase& c, std::ostream* os) {
  *os << c.name;
}

class CanvasDrawing : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(CanvasDrawing, LeavesTheExpectedPixels) {
  QImage image = BlackImage();
  {
    QtCanvas canvas(image);
    GetParam().draw(canvas);
  }
  for (const PixelProbe& p : GetParam().probes) {
    EXPECT_EQ(image.pixel(p.x, p.y), p.expected) << "at (" << p.x << ", " << p.y << ")";
  }
}

const QRgb Red = qRgb(255, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Green = qRgb(0, 255, 0);

INSTANTIATE_TEST_SUITE_P(
    Shapes, CanvasDrawing,
    ::testing::Values(
        DrawingCase{"ColoursAreBlueGreenRed",
                    [](Canvas& c) {
                      c.SetPenColor(0x0000FF);
                      c.MoveTo(1, 1);
                      c.LineTo(5, 1);
                      c.SetPenColor(0xFF0000);
                      c.MoveTo(1, 3);
                      c.LineTo(5, 3);
                      c.SetPenColor(0x00FF00);
                      c.MoveTo(1, 5);
                      c.LineTo(5, 5);
                    },
                    {{3, 1, Red}, {3, 3, Blue}, {3, 5, Green}}},
        DrawingCase{"LinesIncludeBothEndsAndContinueFromTheLastPoint",
                    [](Canvas& c) {
                      c.SetPenColor(0x0000FF);
                      c.MoveTo(2, 2);
                      c.LineTo(10, 2);
                      c.LineTo(10, 8);
                    },
                    {{2, 2, Red},
                     {10, 2, Red},
                     {10, 8, Red},
                     {1, 2, Black},
                     {11, 2, Black},
                     {10, 9, Black},
                     {6, 3, Black}}},
        DrawingCase{"PenWidthThreeCoversThreeRows",
                    [](Canvas& c) {
                      c.SetPenColor(0x0000FF);
                      c.SetPenWidth(3);
                      c.MoveTo(4, 10);
                      c.LineTo(16, 10);
                    },
                    {{10, 9, Red}, {10, 10, Red}, {10, 11, Red}, {10, 8, Black}, {10, 12, Black}}},
        DrawingCase{"AClearPenDrawsNoLine",
                    [](Canvas& c) {
                      c.SetPenColor(0x0000FF);
                      c.SetPenStyle(PenStyle::Clear);
                      c.MoveTo(2, 2);
                      c.LineTo(10, 2);
                    },
                    {{2, 2, Black}, {6, 2, Black}}},
        DrawingCase{"EllipseIsFilledAndOutlinedWithinExclusiveBounds",
                    [](Canvas& c) {
                      c.SetPenColor(0x0000FF);
                      c.SetBrushColor(0xFF0000);
                      c.Ellipse(2, 2, 13, 13);
                    },
                    {{7, 7, Blue}, {2, 7, Red}, {12, 7, Red}, {13, 7, Black}, {1, 7, Black}}},
        DrawingCase{"AClearBrushLeavesTheInside",
                    [](Canvas& c) {
                      c.SetPenColor(0x0000FF);
                      c.SetBrushStyle(BrushStyle::Clear);
                      c.Ellipse(2, 2, 13, 13);
                    },
                    {{7, 7, Black}, {2, 7, Red}}},
        DrawingCase{"NothingIsDrawnOutsideTheClipUntilItIsCleared",
                    [](Canvas& c) {
                      c.SetPenColor(0x0000FF);
                      c.SetClipRect(Rect{0, 0, 8, 24});
                      c.MoveTo(2, 4);
                      c.LineTo(14, 4);
                      c.ClearClipRect();
                      c.MoveTo(2, 6);
                      c.LineTo(14, 6);
                    },
                    {{7, 4, Red}, {8, 4, Black}, {14, 4, Black}, {14, 6, Red}}}),
    [](const ::testing::TestParamInfo<DrawingCase>& test) { return test.param.name; });

TEST(Canvas, CopyRectCopiesPixelForPixel) {
  const PixelBuffer sourcePixels = SyntheticArtwork();
  const QImage source = WrapPixels(sourcePixels);
  QImage image = BlackImage(40, 40);
  {
    QtCanvas canvas(image);
    canvas.CopyRect(Rect{5, 6, 20, 10}, sourcePixels, Rect{100, 200, 20, 10});
  }
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 5 && x < 25 && y >= 6 && y < 16;
      const QRgb expected = inside ? source.pixel(x - 5 + 100, y - 6 + 200) : Black;
      ASSERT_EQ(image.pixel(x, y), expected) << "at (" << x << ", " << y << ")";
    }
  }
}

struct PointsCase {
  int points;
  int pixels;
};

class PointsTable : public ::testing::TestWithParam<PointsCase> {};

TEST_P(PointsTable, PointsAreAt96PixelsPerInch) {
  EXPECT_EQ(PointsToPixels(GetParam().points), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PointsTable,
                         ::testing::Values(PointsCase{40, 53}, PointsCase{8, 11}, PointsCase{9, 12},
                                           PointsCase{12, 16}, PointsCase{10, 13},
                                           PointsCase{72, 96}));

class CanvasText : public ::testing::Test {
 protected:
  void SetUp() override { image = BlackImage(400, 120); }
  void UseCaptionFont(Canvas& c) {
    c.SetFontName("Verdana");
    c.SetFontSize(40);
    c.SetFontColor(0xFFFFFF);
  }
  QImage image;
};

TEST_F(CanvasText, FortyPointsIsA53PixelEm) {
  QtCanvas canvas(image);
  UseCaptionFont(canvas);
  EXPECT_EQ(QFontInfo(canvas.Font()).pixelSize(), 53);
}

TEST_F(CanvasText, TextHangsBelowItsTopLeftPointWithinItsWidth) {
  const QImage blank = image;
  int width = 0;
  int height = 0;
  {
    QtCanvas canvas(image);
    UseCaptionFont(canvas);
    canvas.SetBrushStyle(BrushStyle::Clear);
    width = canvas.TextWidth("HEH");
    height = QFontMetrics(canvas.Font()).height();
    canvas.TextOut(50, 30, "HEH");
  }
  const QRect ink =
      ToQRect(DiffBox(ToPixelBuffer(blank), ToPixelBuffer(image), Rect{0, 0, 400, 120}));
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.top(), 30);
  EXPECT_LT(ink.bottom(), 30 + height);
  EXPECT_GE(ink.left(), 50);
  EXPECT_LE(ink.right(), 50 + width);
  // Upright letters fill most of their advance.
  EXPECT_GT(ink.width(), width * 3 / 4);
}

TEST_F(CanvasText, ASolidBrushPaintsTheTextCellAClearOneDoesNot) {
  for (const BrushStyle style : {BrushStyle::Solid, BrushStyle::Clear}) {
    image.fill(Black);
    int width = 0;
    {
      QtCanvas canvas(image);
      UseCaptionFont(canvas);
      canvas.SetBrushColor(0xFF0000);
      canvas.SetBrushStyle(style);
      width = canvas.TextWidth("H");
      canvas.TextOut(10, 10, "H");
    }
    // The cell's top-left corner lies above the letter's ink.
    const QRgb corner = image.pixel(11, 11);
    EXPECT_EQ(corner, style == BrushStyle::Solid ? Blue : Black);
    EXPECT_EQ(image.pixel(10 + width, 11), Black);
  }
}

TEST_F(CanvasText, WidthsAddUpAndTheEmptyTextHasNone) {
  QtCanvas canvas(image);
  UseCaptionFont(canvas);
  EXPECT_EQ(canvas.TextWidth(""), 0);
  EXPECT_GT(canvas.TextWidth("H"), 20);
  // "H" has no kerning with itself.
  EXPECT_NEAR(canvas.TextWidth("HHHH"), 4 * canvas.TextWidth("H"), 2);
}

TEST(Canvas, LinesAndEllipsesAreNotAntialiased) {
  QImage image = BlackImage(40, 40);
  {
    QtCanvas canvas(image);
    canvas.SetPenColor(0xFFFFFF);
    canvas.SetBrushColor(0xFFFFFF);
    for (const int width : {1, 2, 3}) {
      canvas.SetPenWidth(width);
      canvas.MoveTo(1, 10 * width);
      canvas.LineTo(37, 10 * width + 7);
    }
    canvas.Ellipse(20, 2, 27, 9);
  }
  int white = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const QRgb p = image.pixel(x, y);
      ASSERT_TRUE(p == Black || p == qRgb(255, 255, 255)) << "at (" << x << ", " << y << ")";
      white += p != Black;
    }
  }
  EXPECT_GT(white, 100);
}

}  // namespace
