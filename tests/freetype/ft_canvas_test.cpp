// The FreeType canvas keeps the rules of every canvas, and draws what the Qt canvas draws:
// the same face at the same size, the same advances and boxes, the caption in the same
// place with its edges within a few levels, the hands to within the round ends.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/clock_picture.h"
#include "core/layout.h"
#include "core/opdate.h"
#include "freetype/ft_canvas.h"
#include "qt/qt_canvas.h"
#include "tests/support/canvas_rules.h"

INSTANTIATE_TEST_SUITE_P(FreeType, CanvasRules,
                         ::testing::Values(CanvasUnderTest{"FreeType", MakeFreeTypeCanvas}),
                         CanvasRulesName);

namespace {

struct TextCase {
  int points;
  bool bold;
  const char* text;
};

class SameTextAsQt : public ::testing::TestWithParam<TextCase> {};

void UseFont(Canvas& c, const TextCase& t) {
  c.SetFontName("Verdana");
  c.SetFontStyle(FontStyle{t.bold});
  c.SetFontSize(t.points);
}

TEST_P(SameTextAsQt, AdvancesCellsAndInkBoxes) {
  const TextCase& t = GetParam();
  PixelBuffer a(10, 10);
  PixelBuffer b(10, 10);
  QtCanvas qt(a);
  FtCanvas ft(b);
  UseFont(qt, t);
  UseFont(ft, t);
  EXPECT_EQ(ft.TextWidth(t.text), qt.TextWidth(t.text));
  EXPECT_NEAR(ft.TextAdvance(t.text), qt.TextAdvance(t.text), 1.0 / 64);
  const TextBox q = qt.MeasureText(t.text);
  const TextBox f = ft.MeasureText(t.text);
  EXPECT_EQ(f.height, q.height);
  EXPECT_EQ(f.ascent, q.ascent);
  EXPECT_NEAR(f.ink.left, q.ink.left, 1);
  EXPECT_NEAR(f.ink.Right(), q.ink.Right(), 1);
  EXPECT_NEAR(f.ink.top, q.ink.top, 1);
  EXPECT_NEAR(f.ink.Bottom(), q.ink.Bottom(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, SameTextAsQt,
    ::testing::Values(TextCase{40, false, "QX\xD8RZV"}, TextCase{40, false, "AVATAR To Wa"},
                      TextCase{40, false, "\x80 \xC4\xD6\xDC \xE9\xE8 \x9F\x8C"},
                      TextCase{40, true, "QX\xD8RZV"}, TextCase{8, false, "Hello, world"},
                      TextCase{12, false, "LOCAL UTC"}, TextCase{72, false, "Wj"}));

TEST(FreeTypeCanvas, EveryByteAdvancesAsInQt) {
  PixelBuffer a(10, 10);
  PixelBuffer b(10, 10);
  QtCanvas qt(a);
  FtCanvas ft(b);
  for (Canvas* c : {static_cast<Canvas*>(&qt), static_cast<Canvas*>(&ft)}) {
    UseFont(*c, TextCase{40, false, ""});
  }
  // Control characters (below 0x20, and 0x7F) are left out: Qt lays out a tab to its tab
  // stop and shows other controls as boxes of a fallback font's width.
  for (int byte = 0x20; byte < 256; ++byte) {
    if (byte == 0x7F) continue;
    const char c = static_cast<char>(byte);
    EXPECT_NEAR(ft.TextAdvance(std::string_view(&c, 1)), qt.TextAdvance(std::string_view(&c, 1)),
                1.0 / 64)
        << "byte 0x" << std::hex << byte;
  }
}

TEST(FreeTypeCanvas, TheCaptionFontIsTheFaceQtGets) {
  PixelBuffer a(10, 10);
  QtCanvas qt(a);
  FtCanvas ft(a);
  for (Canvas* c : {static_cast<Canvas*>(&qt), static_cast<Canvas*>(&ft)}) {
    c->SetFontName("Verdana");
    c->SetFontSize(40);
  }
  const QRawFont raw = QRawFont::fromFont(qt.Font());
  const FtCanvas::Face face = ft.FontFace();
  EXPECT_EQ(face.family, raw.familyName().toStdString());
  EXPECT_EQ(face.style, raw.styleName().toStdString());
  EXPECT_EQ(QFontInfo(qt.Font()).pixelSize(), 53);
  EXPECT_EQ(face.pixels, 53);
}

TDaySeconds At(int h, int m, int s) {
  return PackDaySeconds(static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(m),
                        static_cast<std::uint8_t>(s));
}

// The artwork as large as a 3840 x 2160 screen shows it, each pixel the nearest one's.
constexpr Size Large{2880, 2160};
PixelBuffer LargeArtwork() {
  const PixelBuffer artwork = ClockPicture::LoadArtwork();
  PixelBuffer large(Large.width, Large.height);
  for (int y = 0; y < Large.height; ++y) {
    for (int x = 0; x < Large.width; ++x) {
      large.At(x, y) = artwork.At(x * PictureWidth / Large.width, y * PictureHeight / Large.height);
    }
  }
  return large;
}

PixelBuffer Picture(const CanvasMaker& make, const std::string& caption, TDaySeconds local,
                    TDaySeconds utc, const PixelBuffer& artwork = ClockPicture::LoadArtwork()) {
  ClockPicture picture(make, artwork, caption);
  picture.CaptureFaces();
  picture.PaintBoxSekundePaint(local, utc);
  return picture.Picture();
}

int Level(Pixel p, int shift) {
  return static_cast<int>((p >> shift) & 0xFF);
}

int Difference(Pixel a, Pixel b) {
  int most = 0;
  for (const int shift : {0, 8, 16})
    most = std::max(most, std::abs(Level(a, shift) - Level(b, shift)));
  return most;
}

// How far two pictures differ inside an area.
struct Comparison {
  Rect inkA;  // where each differs from the artwork
  Rect inkB;
  int differing = 0;  // pixels that differ at all
  int far = 0;        // pixels more than Tolerance apart in a channel
  int most = 0;       // the largest channel difference
};

// Levels a glyph's edge pixel may differ by: one rasteriser's coverage against the other's
// (Qt's glyphs pass through its own cache and blending).
constexpr int Tolerance = 48;

Comparison Compare(const PixelBuffer& artwork, const PixelBuffer& a, const PixelBuffer& b,
                   const Rect& area) {
  Comparison c;
  for (int y = area.top; y < area.Bottom(); ++y) {
    for (int x = area.left; x < area.Right(); ++x) {
      if (a.At(x, y) != artwork.At(x, y)) c.inkA = c.inkA | Rect{x, y, 1, 1};
      if (b.At(x, y) != artwork.At(x, y)) c.inkB = c.inkB | Rect{x, y, 1, 1};
      const int d = Difference(a.At(x, y), b.At(x, y));
      c.differing += d > 0;
      c.far += d > Tolerance;
      c.most = std::max(c.most, d);
    }
  }
  return c;
}

class SameCaptionAsQt : public ::testing::TestWithParam<const char*> {};

TEST_P(SameCaptionAsQt, SamePlaceSameSizeEdgesWithinTolerance) {
  const PixelBuffer artwork = ClockPicture::LoadArtwork();
  const PixelBuffer qt = Picture(MakeCanvas, GetParam(), At(10, 8, 0), At(9, 8, 0));
  const PixelBuffer ft = Picture(MakeFreeTypeCanvas, GetParam(), At(10, 8, 0), At(9, 8, 0));
  const Comparison c = Compare(artwork, qt, ft, Rect{0, 0, PictureWidth, FaceRect[LocalFace].top});
  ASSERT_FALSE(c.inkA.IsEmpty());
  EXPECT_EQ(c.inkB, c.inkA);
  std::printf(
      "caption \"%s\": ink %dx%d at (%d, %d); %d pixels differ, %d by more than %d, "
      "most %d levels\n",
      GetParam(), c.inkA.width, c.inkA.height, c.inkA.left, c.inkA.top, c.differing, c.far,
      Tolerance, c.most);
  EXPECT_EQ(c.far, 0);
}

// Drawn at a screen's size, in a font as much larger: where Qt draws it to a pixel (the two
// rasterise so large a glyph's edges a little apart), and whole, as one TextOut onto the
// whole picture draws it, not cut at its strip's edges.
TEST_P(SameCaptionAsQt, AtAScreensSizeWithinAPixelOfQtsAndWhole) {
  const PixelBuffer artwork = LargeArtwork();
  const PixelBuffer qt = Picture(MakeCanvas, GetParam(), At(10, 8, 0), At(9, 8, 0), artwork);
  const PixelBuffer ft =
      Picture(MakeFreeTypeCanvas, GetParam(), At(10, 8, 0), At(9, 8, 0), artwork);
  const Rect area{0, 0, Large.width, FaceRect[LocalFace].top * Large.height / PictureHeight};
  const Comparison c = Compare(artwork, qt, ft, area);
  ASSERT_FALSE(c.inkA.IsEmpty());
  EXPECT_NEAR(c.inkB.left, c.inkA.left, 1);
  EXPECT_NEAR(c.inkB.top, c.inkA.top, 1);
  EXPECT_NEAR(c.inkB.Right(), c.inkA.Right(), 1);
  EXPECT_NEAR(c.inkB.Bottom(), c.inkA.Bottom(), 1);
  std::printf("caption \"%s\" at %d x %d: ink %dx%d at (%d, %d), FreeType's %dx%d at (%d, %d)\n",
              GetParam(), Large.width, Large.height, c.inkA.width, c.inkA.height, c.inkA.left,
              c.inkA.top, c.inkB.width, c.inkB.height, c.inkB.left, c.inkB.top);

  std::string shown = GetParam();
  std::replace(shown.begin(), shown.end(), '0', '\xD8');
  PixelBuffer whole = artwork;
  {
    FtCanvas canvas(whole);
    canvas.SetFontName("Verdana");
    canvas.SetFontSize(40);
    canvas.SetFontScale(static_cast<double>(Large.width) / PictureWidth);
    canvas.SetFontColor(0xFFFFFF);
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.TextOut((Large.width - canvas.TextWidth(shown)) / 2,
                   static_cast<double>(std::lround(10.0 * Large.height / PictureHeight)), shown);
  }
  EXPECT_TRUE(ft.Copy(area) == whole.Copy(area));
}

INSTANTIATE_TEST_SUITE_P(Captions, SameCaptionAsQt,
                         ::testing::Values("QX0RZV", "AVATAR Wolfgang \xE9t\xE9 \x80", "i"));

// Whether a pixel of this colour lies within one pixel of (x, y) in the other picture.
bool Near(const PixelBuffer& other, int x, int y, Pixel colour) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (other.At(x + dx, y + dy) == colour) return true;
    }
  }
  return false;
}

// The two rasterisers step a sloping line at different rows and round a wide pen's ends
// otherwise: a hand may lie a pixel aside, never further.
TEST(FreeTypeCanvas, HandsLieWithinAPixelOfQts) {
  int differing = 0;
  int inked = 0;
  for (int minute = 0; minute < 60; minute += 7) {
    const TDaySeconds local = At(minute % 12, minute, minute);
    const TDaySeconds utc = At((minute + 5) % 12, (minute + 31) % 60, (minute + 17) % 60);
    const PixelBuffer qt = Picture(MakeCanvas, "", local, utc);
    const PixelBuffer ft = Picture(MakeFreeTypeCanvas, "", local, utc);
    for (const PictureRect& r : FaceRect) {
      for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        for (int x = r.left + 1; x < r.right - 1; ++x) {
          inked += qt.At(x, y) == 0xFFFF0000;
          if (qt.At(x, y) == ft.At(x, y)) continue;
          ++differing;
          for (const auto& [mine, theirs] : {std::pair{&ft, &qt}, std::pair{&qt, &ft}}) {
            const Pixel colour = mine->At(x, y);
            if (colour != 0xFFFF0000 && colour != 0xFFFFFF00 && colour != 0xFF808080) continue;
            EXPECT_TRUE(Near(*theirs, x, y, colour))
                << (mine == &ft ? "FreeType" : "Qt") << " alone at (" << x << ", " << y
                << ") at minute " << minute;
          }
        }
      }
    }
  }
  std::printf("hands: %d pixels differ; Qt's second hands ink %d\n", differing, inked);
  EXPECT_GT(inked, 0);
}

}  // namespace
