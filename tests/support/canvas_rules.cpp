/*
 * Runs one set of drawing and text rules against whichever canvas the test parameter's maker
 * builds, so every canvas is held to the same pixels. Each test wraps a fresh PixelBuffer, draws
 * through the canvas, then either probes single pixels from the DrawingCases table or compares the
 * buffer with an untouched copy through DiffBox. Canvases sit in inner scopes or temporaries, so
 * each is gone before its buffer is read. Text tests tie the measuring calls (TextWidth,
 * TextAdvance, MeasureText) to where TextOut actually leaves ink.
 */
#include "tests/support/canvas_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pixels as read back from the buffer, opaque, red in the second byte; colours handed to the
// canvas are in the opposite byte order, so SetPenColor(0x0000FF) reads back as Red.
constexpr Pixel Black = 0xFF000000;
constexpr Pixel White = 0xFFFFFFFF;
constexpr Pixel Red = 0xFFFF0000;
constexpr Pixel Green = 0xFF00FF00;
constexpr Pixel Blue = 0xFF0000FF;

// One pixel to check after drawing and the colour it must hold.
struct PixelProbe {
  int x;
  int y;
  Pixel expected;
};

// A named drawing step plus the pixels it must leave; the name goes into SCOPED_TRACE so a failing
// probe says which case it came from.
struct DrawingCase {
  const char* name;
  std::function<void(Canvas&)> draw;
  std::vector<PixelProbe> probes;
};

// Built once on first call and shared by every instantiation of the suite.
const std::vector<DrawingCase>& DrawingCases() {
  static const std::vector<DrawingCase> cases = {
      {"ColoursAreBlueGreenRed",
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
      {"LinesIncludeBothEndsAndContinueFromTheLastPoint",
       [](Canvas& c) {
         // The second LineTo starts at (10,2), where the first ended; the probes one pixel past
         // each end must stay black, and (6,3) inside the corner shows no diagonal was drawn.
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
      {"PenWidthThreeCoversThreeRows",
       [](Canvas& c) {
         // A width of 3 centred on row 10 must fill rows 9 to 11 and nothing beyond.
         c.SetPenColor(0x0000FF);
         c.SetPenWidth(3);
         c.MoveTo(4, 10);
         c.LineTo(16, 10);
       },
       {{10, 9, Red}, {10, 10, Red}, {10, 11, Red}, {10, 8, Black}, {10, 12, Black}}},
      {"PenWidthTwoCoversTwoRows",
       [](Canvas& c) {
         c.SetPenColor(0x0000FF);
         c.SetPenWidth(2);
         c.MoveTo(4, 10);
         c.LineTo(16, 10);
       },
       {{10, 9, Red}, {10, 10, Red}, {10, 8, Black}, {10, 11, Black}}},
      {"WidePensHaveRoundEnds",
       [](Canvas& c) {
         // Width 7 reaches 3 pixels past each end on the axis, so 6 and 18 are red while 3 and 21
         // are not; the four diagonal probes are where a square cap would also paint.
         c.SetPenColor(0x0000FF);
         c.SetPenWidth(7);
         c.MoveTo(8, 10);
         c.LineTo(16, 10);
       },
       // Past each end on the axis, the corners a square end would fill left out.
       {{6, 10, Red},
        {18, 10, Red},
        {3, 10, Black},
        {21, 10, Black},
        {5, 7, Black},
        {5, 13, Black},
        {19, 7, Black},
        {19, 13, Black}}},
      {"AClearPenDrawsNoLine",
       [](Canvas& c) {
         c.SetPenColor(0x0000FF);
         c.SetPenStyle(PenStyle::Clear);
         c.MoveTo(2, 2);
         c.LineTo(10, 2);
       },
       {{2, 2, Black}, {6, 2, Black}}},
      {"EllipseIsFilledAndOutlinedWithinExclusiveBounds",
       [](Canvas& c) {
         // The right and bottom bounds are exclusive: columns and rows 2 to 12 belong to the
         // ellipse, 13 does not; the outline takes the pen (Red) and the inside the brush (Blue).
         c.SetPenColor(0x0000FF);
         c.SetBrushColor(0xFF0000);
         c.Ellipse(2, 2, 13, 13);
       },
       {{7, 7, Blue},
        {2, 7, Red},
        {12, 7, Red},
        {13, 7, Black},
        {1, 7, Black},
        {7, 2, Red},
        {7, 12, Red},
        {7, 13, Black},
        {2, 2, Black}}},
      {"AClearBrushLeavesTheInside",
       [](Canvas& c) {
         c.SetPenColor(0x0000FF);
         c.SetBrushStyle(BrushStyle::Clear);
         c.Ellipse(2, 2, 13, 13);
       },
       {{7, 7, Black}, {2, 7, Red}}},
      {"NothingIsDrawnOutsideTheClipUntilItIsCleared",
       [](Canvas& c) {
         // The clip covers columns 0 to 7 only, so the first line stops at 7; after ClearClipRect
         // the second line reaches 14.
         c.SetPenColor(0x0000FF);
         c.SetClipRect(Rect{0, 0, 8, 24});
         c.MoveTo(2, 4);
         c.LineTo(14, 4);
         c.ClearClipRect();
         c.MoveTo(2, 6);
         c.LineTo(14, 6);
       },
       {{7, 4, Red}, {8, 4, Black}, {14, 4, Black}, {14, 6, Red}}},
  };
  return cases;
}

// Each case gets its own 24 x 24 black buffer, so one case's drawing cannot satisfy another's
// probes.
TEST_P(CanvasRules, ShapesLeaveTheExpectedPixels) {
  for (const DrawingCase& c : DrawingCases()) {
    SCOPED_TRACE(c.name);
    PixelBuffer pixels(24, 24, Black);
    // The canvas is a temporary, destroyed at the end of this statement, before any probe reads
    // the buffer.
    c.draw(*GetParam().make(pixels));
    for (const PixelProbe& p : c.probes) {
      EXPECT_EQ(pixels.At(p.x, p.y), p.expected) << "at (" << p.x << ", " << p.y << ")";
    }
  }
}

// White on black: any blended edge pixel would be neither colour and fail the assertion.
TEST_P(CanvasRules, LinesAndEllipsesAreNotAntialiased) {
  PixelBuffer pixels(40, 40, Black);
  {
    const std::unique_ptr<Canvas> canvas = GetParam().make(pixels);
    canvas->SetPenColor(0xFFFFFF);
    canvas->SetBrushColor(0xFFFFFF);
    for (const int width : {1, 2, 3}) {
      canvas->SetPenWidth(width);
      // Three sloped lines of widths 1, 2 and 3 at rows 10, 20 and 30, so each pen width gets
      // diagonal steps where blending would show.
      canvas->MoveTo(1, 10 * width);
      canvas->LineTo(37, 10 * width + 7);
    }
    canvas->Ellipse(20, 2, 27, 9);
  }
  int white = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const Pixel p = pixels.At(x, y);
      ASSERT_TRUE(p == Black || p == White) << "at (" << x << ", " << y << ")";
      white += p != Black;
    }
  }
  // Guards against passing by drawing nothing at all.
  EXPECT_GT(white, 100);
}

TEST_P(CanvasRules, CopyRectCopiesPixelForPixel) {
  PixelBuffer source(300, 300);
  for (int y = 0; y < source.Height(); ++y) {
    for (int x = 0; x < source.Width(); ++x) {
      // Each pixel's colour depends on both x and y, so a copy shifted by a row or column would
      // not match.
      source.At(x, y) = 0xFF000000u | static_cast<Pixel>((x * 7919 + y * 104729) & 0xFFFFFF);
    }
  }
  PixelBuffer pixels(40, 40, Black);
  // Same 20 x 10 size on both sides, so the copy must be one-to-one: dest (5,6) takes source
  // (100,200), as the expectation below maps back.
  GetParam().make(pixels)->CopyRect(Rect{5, 6, 20, 10}, source, Rect{100, 200, 20, 10});
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 5 && x < 25 && y >= 6 && y < 16;
      const Pixel expected = inside ? source.At(x - 5 + 100, y - 6 + 200) : Black;
      ASSERT_EQ(pixels.At(x, y), expected) << "at (" << x << ", " << y << ")";
    }
  }
}

// Verdana at 40 in white, the font the caption tests share.
void UseCaptionFont(Canvas& c) {
  c.SetFontName("Verdana");
  c.SetFontSize(40);
  c.SetFontColor(0xFFFFFF);
}

// The box of the pixels where two buffers of one size differ.
Rect DiffBox(const PixelBuffer& a, const PixelBuffer& b) {
  // Grows by union one differing pixel at a time; with no difference it stays as constructed,
  // which callers test with IsEmpty.
  Rect box;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.At(x, y) != b.At(x, y)) box = box | Rect{x, y, 1, 1};
    }
  }
  return box;
}

TEST_P(CanvasRules, TextHangsBelowItsTopLeftPointWithinItsWidth) {
  const PixelBuffer blank(400, 120, Black);
  PixelBuffer pixels = blank;
  int width = 0;
  int height = 0;
  {
    const std::unique_ptr<Canvas> canvas = GetParam().make(pixels);
    UseCaptionFont(*canvas);
    canvas->SetBrushStyle(BrushStyle::Clear);
    width = canvas->TextWidth("HEH");
    height = canvas->MeasureText("HEH").height;
    // The clear brush keeps the cell from being painted, so the diff box holds only the letters'
    // ink.
    canvas->TextOut(50, 30, "HEH");
  }
  const Rect ink = DiffBox(blank, pixels);
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_GE(ink.top, 30);
  // Text hangs down from its point: ink starts no higher than y 30 and ends within the measured
  // cell height.
  EXPECT_LE(ink.Bottom(), 30 + height);
  EXPECT_GE(ink.left, 50);
  // The extra pixel allows ink to reach one column past the advance.
  EXPECT_LE(ink.Right(), 50 + width + 1);
  // Upright letters fill most of their advance.
  EXPECT_GT(ink.width, width * 3 / 4);
}

TEST_P(CanvasRules, TextIsAntialiasedInTheFontColour) {
  PixelBuffer pixels(200, 100, Black);
  {
    const std::unique_ptr<Canvas> canvas = GetParam().make(pixels);
    UseCaptionFont(*canvas);
    // 0x0000FF in the canvas's order is Red, so every pixel must have zero green and blue bytes.
    canvas->SetFontColor(0x0000FF);
    canvas->SetBrushStyle(BrushStyle::Clear);
    canvas->TextOut(10, 10, "O");
  }
  int full = 0;
  int between = 0;
  for (int y = 0; y < pixels.Height(); ++y) {
    for (int x = 0; x < pixels.Width(); ++x) {
      const Pixel p = pixels.At(x, y);
      // Only shades of the font's red over black: no green, no blue.
      ASSERT_EQ(p & 0xFFFF, 0u) << "at (" << x << ", " << y << ")";
      full += p == Red;
      between += p != Red && p != Black;
    }
  }
  // More than 100 pixels at full red show the stroke's body; more than 20 in between show blended
  // edges.
  EXPECT_GT(full, 100);
  EXPECT_GT(between, 20);  // the round letter's edges
}

struct FontCase {
  const char* name;
  int points;
  FontStyle style;
  double scale;
};

void UseFont(Canvas& c, const FontCase& f) {
  c.SetFontName("Verdana");
  c.SetFontStyle(f.style);
  c.SetFontSize(f.points);
  c.SetFontScale(f.scale);
  c.SetFontColor(0xFFFFFF);
}

// The caption's font as the picture has it and as a large screen scales it, and the sizes
// and styles the other texts use.
TEST_P(CanvasRules, TextMeasuresAsItIsDrawn) {
  // The 3.6 scale covers the large-screen case; bold and italic change widths and overhangs.
  const FontCase fonts[] = {
      {"Caption", 40, {}, 1.0},
      {"CaptionScaled", 40, {}, 3.6},
      {"Bold", 40, {.bold = true}, 1.0},
      {"Italic", 40, {.italic = true}, 1.0},
      {"Small", 8, {}, 1.0},
      {"SmallScaled", 12, {}, 3.6},
  };
  for (const FontCase& font : fonts) {
    SCOPED_TRACE(font.name);
    PixelBuffer scratch(10, 10, Black);
    const std::unique_ptr<Canvas> canvas = GetParam().make(scratch);
    UseFont(*canvas, font);
    // Includes bytes above 0x7F, a kerned run and a descender line.
    for (const char* text : {"H", "QX\xD8RZV", "AVAVAV", "Wolfgang \x80 \xE9t\xE9", "jWy."}) {
      SCOPED_TRACE(text);
      const TextBox box = canvas->MeasureText(text);
      const int width = canvas->TextWidth(text);
      // The whole-pixel width must be the rounded fractional advance, not a separately measured
      // value.
      EXPECT_EQ(width, static_cast<int>(std::lround(canvas->TextAdvance(text))));
      EXPECT_GT(box.ascent, 0);
      EXPECT_GT(box.height, box.ascent);
      // The ink, drawn with the cell's top-left corner an em in from the corner, lies in the
      // measured box.
      const int em = ScaledFontPixels(font.points, font.scale);
      // Shifted right by any ink lying left of the origin: with em 40 and ink.left -3, text starts
      // at x 43.
      const int x = em + std::max(0, -box.ink.left);
      const int y = em;
      // Wide enough for whichever reaches further, the advance or the ink's right edge, plus the
      // margins.
      const int across = x + std::max(width, box.ink.Right()) + em;
      const int down = y + box.ascent + std::max(box.height - box.ascent, box.ink.Bottom()) + em;
      const PixelBuffer blank(across, down, Black);
      PixelBuffer drawn = blank;
      {
        const std::unique_ptr<Canvas> on = GetParam().make(drawn);
        UseFont(*on, font);
        on->SetBrushStyle(BrushStyle::Clear);
        on->TextOut(x, y, text);
      }
      const Rect ink = DiffBox(blank, drawn);
      // box.ink is relative to the baseline point, which sits at (x, y + ascent) when the cell's
      // top-left is (x, y).
      const Rect measured = box.ink.Translated(x, y + box.ascent);
      // The measured box grown by one pixel each way must hold all the ink.
      EXPECT_TRUE(Rect::FromEdges(measured.left - 1, measured.top - 1, measured.Right() + 1,
                                  measured.Bottom() + 1)
                      .Contains(ink))
          << "ink " << ink.left << "," << ink.top << " " << ink.width << "x" << ink.height
          << " measured " << measured.left << "," << measured.top << " " << measured.width << "x"
          << measured.height;
      // Left and right edges must match within one pixel; the vertical edges are only bounded
      // above.
      EXPECT_LE(std::abs(ink.left - measured.left), 1);
      EXPECT_LE(std::abs(ink.Right() - measured.Right()), 1);
    }
  }
}

TEST_P(CanvasRules, ASolidBrushPaintsTheTextCellAClearOneDoesNot) {
  // A kerned pair's cell is as wide as the text is measured.
  for (const char* text : {"H", "AVA"}) {
    SCOPED_TRACE(text);
    // Solid paints the cell in the brush colour, Clear must leave it black.
    for (const BrushStyle style : {BrushStyle::Solid, BrushStyle::Clear}) {
      PixelBuffer pixels(400, 120, Black);
      int width = 0;
      {
        const std::unique_ptr<Canvas> canvas = GetParam().make(pixels);
        UseCaptionFont(*canvas);
        canvas->SetBrushColor(0xFF0000);
        canvas->SetBrushStyle(style);
        width = canvas->TextWidth(text);
        canvas->TextOut(10, 10, text);
      }
      // The cell's top row lies above the letters' ink.
      const Pixel cell = style == BrushStyle::Solid ? Blue : Black;
      // Row 11 is inside the cell but above the letters' ink, so only the brush can colour it;
      // columns 10 and 10+width-1 are the cell's first and last.
      EXPECT_EQ(pixels.At(10, 11), cell);
      EXPECT_EQ(pixels.At(10 + width - 1, 11), cell);
      // One column outside each side must stay black: the cell is exactly TextWidth wide.
      EXPECT_EQ(pixels.At(9, 11), Black);
      EXPECT_EQ(pixels.At(10 + width, 11), Black);
    }
  }
}

TEST_P(CanvasRules, WidthsAddUpAndTheEmptyTextHasNone) {
  PixelBuffer pixels(10, 10, Black);
  const std::unique_ptr<Canvas> canvas = GetParam().make(pixels);
  UseCaptionFont(*canvas);
  // An empty string has zero width and zero advance.
  EXPECT_EQ(canvas->TextWidth(""), 0);
  EXPECT_EQ(canvas->TextAdvance(""), 0.0);
  EXPECT_GT(canvas->TextWidth("H"), 20);
  // "H" has no kerning with itself.
  EXPECT_NEAR(canvas->TextWidth("HHHH"), 4 * canvas->TextWidth("H"), 2);
  // The fractional advances add exactly, while the rounded widths above may drift by up to 2.
  EXPECT_DOUBLE_EQ(canvas->TextAdvance("HHHH"), 4 * canvas->TextAdvance("H"));
  // Kerning pulls the pair together: less than the letters apart.
  EXPECT_LT(canvas->TextAdvance("AV"), canvas->TextAdvance("A") + canvas->TextAdvance("V"));
}

TEST_P(CanvasRules, TextStaysInsideTheClip) {
  const PixelBuffer blank(400, 120, Black);
  PixelBuffer pixels = blank;
  {
    const std::unique_ptr<Canvas> canvas = GetParam().make(pixels);
    UseCaptionFont(*canvas);
    canvas->SetBrushColor(0xFF0000);
    // With the default brush the cell is painted as well as the letters; all of it must stay
    // within the 60 x 40 clip.
    canvas->SetClipRect(Rect{0, 0, 60, 40});
    canvas->TextOut(20, 20, "HHHH");
  }
  const Rect changed = DiffBox(blank, pixels);
  ASSERT_FALSE(changed.IsEmpty());
  EXPECT_TRUE((Rect{0, 0, 60, 40}).Contains(changed));
}

TEST_P(CanvasRules, BytesAreWindows1252) {
  PixelBuffer pixels(10, 10, Black);
  const std::unique_ptr<Canvas> canvas = GetParam().make(pixels);
  UseCaptionFont(*canvas);
  // 0xD8 is the slashed zero the caption shows, as wide as the O it is drawn on; 0x80 the
  // euro sign, 0x9F a Y with diaeresis as wide as a Y.
  EXPECT_EQ(canvas->TextAdvance("\xD8"), canvas->TextAdvance("O"));
  EXPECT_EQ(canvas->TextAdvance("\x9F"), canvas->TextAdvance("Y"));
  // The euro sign must draw as a real glyph of some width, not as nothing.
  EXPECT_GT(canvas->TextWidth("\x80"), 10);
}

}  // namespace

// Names each instantiation after the canvas it tests, as the header's example passes to
// INSTANTIATE_TEST_SUITE_P.
std::string CanvasRulesName(const ::testing::TestParamInfo<CanvasUnderTest>& info) {
  return info.param.name;
}
