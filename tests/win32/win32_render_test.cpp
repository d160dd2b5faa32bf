// The core drawn by GDI: the rules every canvas keeps, what GDI's canvas adds to them, the
// hands at their angles and the caption, as the Qt canvas draws them on Linux. Fonts differ
// between the two, so text is compared by its shape, not pixel for pixel.
// windows.h first: it renames TextOut, and the canvas must be declared under one name.
#include "win32/win32_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/clock_picture.h"
#include "core/layout.h"
#include "core/opdate.h"
#include "core/pixels.h"
#include "tests/core/render_fixture.h"
#include "tests/support/canvas_rules.h"

INSTANTIATE_TEST_SUITE_P(Gdi, CanvasRules, ::testing::Values(CanvasUnderTest{"Gdi", MakeCanvas}),
                         CanvasRulesName);

namespace {

constexpr Pixel Black = 0xFF000000;
constexpr Pixel Red = 0xFFFF0000;
constexpr Pixel Blue = 0xFF0000FF;
constexpr Pixel Green = 0xFF00FF00;
constexpr Pixel Yellow = 0xFFFFFF00;
constexpr Pixel Grey = 0xFF808080;

// Pixels changed in the buffer between two drawing calls stay: the canvas does not put back
// what it held before.
TEST(Win32Canvas, KeepsWhatOthersWroteBetweenCalls) {
  PixelBuffer pixels(16, 16, Black);
  const std::unique_ptr<Canvas> canvas = MakeCanvas(pixels);
  canvas->SetPenColor(0x0000FF);
  canvas->MoveTo(0, 0);
  canvas->LineTo(5, 0);
  pixels.At(10, 10) = Green;
  canvas->MoveTo(0, 2);
  canvas->LineTo(5, 2);
  EXPECT_EQ(pixels.At(10, 10), Green);
  EXPECT_EQ(pixels.At(3, 0), Red);
  EXPECT_EQ(pixels.At(3, 2), Red);
}

// The font's size is its em, not its cell, at the scale asked for: 40 points make 53 pixels,
// and 3.6 times that 191.
TEST(Win32Canvas, FontSizesAreEmsAtTheScale) {
  struct ScaleCase {
    double scale;
    int em;
  };
  for (const ScaleCase c : {ScaleCase{1.0, 53}, ScaleCase{3.6, 191}}) {
    SCOPED_TRACE(c.scale);
    PixelBuffer pixels(10, 10, Black);
    const std::unique_ptr<Canvas> canvas = MakeCanvas(pixels);
    canvas->SetFontName("Verdana");
    canvas->SetFontSize(40);
    canvas->SetFontScale(c.scale);
    const TextBox box = canvas->MeasureText("H");
    EXPECT_GE(box.height, c.em);
    EXPECT_LT(box.height, c.em * 17 / 10);
    EXPECT_GT(box.ascent, c.em * 6 / 10);
    EXPECT_LT(box.ascent, box.height);
    EXPECT_GT(canvas->TextWidth("H"), c.em / 2);
    EXPECT_LT(canvas->TextWidth("H"), c.em);
  }
}

PixelBuffer Drawn(const PixelBuffer& artwork, const std::string& caption, TDaySeconds local,
                  TDaySeconds utc) {
  ClockPicture picture(MakeCanvas, artwork, caption);
  picture.CaptureFaces();
  picture.PaintBoxSekundePaint(local, utc);
  return picture.Picture();
}

// Asked for by DUALCLOCK_PICTURE_OUT, to be looked at: a binary PPM.
void Keep(const PixelBuffer& picture, const char* name) {
  const char* folder = std::getenv("DUALCLOCK_PICTURE_OUT");
  if (folder == nullptr) return;
  const std::string path = std::string(folder) + "/" + name + ".ppm";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fprintf(file, "P6 %d %d 255\n", picture.Width(), picture.Height());
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Pixel p = picture.At(x, y);
      const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                    static_cast<unsigned char>(p >> 8),
                                    static_cast<unsigned char>(p)};
      std::fwrite(rgb, 1, 3, file);
    }
  }
  std::fclose(file);
}

// Along each hand, away from its ends, where GDI's and Qt's wide pens agree.
TEST(Win32Picture, HandsPointWhereTheTimeSays) {
  const HandsCase cases[] = {
      {"Noon",
       At(12, 0, 0),
       {{0, -60, Yellow},
        {0, -30, Yellow},
        {0, 0, Grey},
        {12, 0, Artwork},
        {0, 12, Artwork},
        {0, -74, Artwork}}},
      {"Three",
       At(3, 0, 0),
       {{30, 0, Yellow},
        {0, -60, Yellow},
        {0, 0, Grey},
        {-12, 0, Artwork},
        {0, 12, Artwork},
        {46, 0, Artwork}}},
      {"HalfPastFifteen",
       At(15, 30, 0),
       {{20, 5, Yellow}, {0, 50, Yellow}, {0, -40, Red}, {0, -70, Red}, {-12, 0, Artwork}}},
      {"SecondFortyFive",
       At(0, 0, 45),
       {{-40, 0, Red}, {-71, 0, Red}, {-72, 0, Red}, {-50, -2, Artwork}, {0, -60, Yellow}}},
  };
  const PixelBuffer artwork = SyntheticArtwork();
  for (const HandsCase& c : cases) {
    for (const Face face : {LocalFace, UtcFace}) {
      const TDaySeconds other = At(7, 37, 37);
      ExpectHands(MakeCanvas, c, face);
      const PixelBuffer picture =
          face == LocalFace ? Drawn(artwork, "", c.time, other) : Drawn(artwork, "", other, c.time);
      // Nothing outside the two squares and the caption's strip is touched.
      for (int y = FaceRect[face].top - 20; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
          const bool inSquare = (x >= FaceRect[LocalFace].left && x < FaceRect[LocalFace].right &&
                                 y >= FaceRect[LocalFace].top && y < FaceRect[LocalFace].bottom) ||
                                (x >= FaceRect[UtcFace].left && x < FaceRect[UtcFace].right &&
                                 y >= FaceRect[UtcFace].top && y < FaceRect[UtcFace].bottom);
          if (!inSquare) {
            ASSERT_EQ(picture.At(x, y), artwork.At(x, y)) << x << "," << y;
          }
        }
      }
    }
  }
}

// The ink of the caption: the box of pixels unlike the artwork above the faces.
Rect CaptionInk(const PixelBuffer& artwork, const PixelBuffer& picture) {
  Rect ink;
  for (int y = 0; y < FaceRect[LocalFace].top; ++y) {
    for (int x = 0; x < PictureWidth; ++x) {
      if (picture.At(x, y) != artwork.At(x, y)) ink = ink | Rect{x, y, 1, 1};
    }
  }
  return ink;
}

TEST(Win32Picture, TheCaptionIsCentredAtTheTopWithItsZerosSlashed) {
  const PixelBuffer artwork = SyntheticArtwork();
  const TDaySeconds t = At(10, 8, 0);
  const PixelBuffer callsign = Drawn(artwork, "QX0RZV", t, t);
  Keep(callsign, "win32_caption");
  Keep(Drawn(ClockPicture::LoadArtwork(), "QX0RZV", At(10, 8, 30), At(9, 8, 30)), "win32_picture");
  const Rect ink = CaptionInk(artwork, callsign);
  ASSERT_FALSE(ink.IsEmpty()) << "no caption drawn";
  EXPECT_NEAR(ink.left + ink.width / 2, PictureWidth / 2, 8);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.Bottom(), 10 + 75);
  EXPECT_GT(ink.height, 30) << "40 points make capitals over 30 pixels tall";
  EXPECT_GT(ink.width, 150);
  EXPECT_LT(ink.width, 450);
  // White on the artwork: the middle of a stroke is pure white.
  int white = 0;
  for (int y = ink.top; y < ink.Bottom(); ++y) {
    for (int x = ink.left; x < ink.Right(); ++x) white += callsign.At(x, y) == 0xFFFFFFFF;
  }
  EXPECT_GT(white, 200);

  // A zero is drawn as the slashed zero, not as itself or as a letter O.
  const PixelBuffer zeros = Drawn(artwork, "A0B0", t, t);
  EXPECT_TRUE(zeros == Drawn(artwork,
                             "A\xD8"
                             "B\xD8",
                             t, t));
  EXPECT_FALSE(zeros == Drawn(artwork, "AOBO", t, t));
}

// GDI measures the caption for the core's fitting: 32 wide letters come out whole.
TEST(Win32Picture, ACaptionWiderThanThePictureIsDrawnSmallerToFit) {
  const PixelBuffer artwork = SyntheticArtwork();
  const TDaySeconds t = At(10, 8, 0);
  const PixelBuffer wide = Drawn(artwork, std::string(32, 'W'), t, t);
  Keep(wide, "win32_caption_wide");
  const Rect ink = CaptionInk(artwork, wide);
  ASSERT_FALSE(ink.IsEmpty()) << "no caption drawn";
  EXPECT_GE(ink.left, 8);
  EXPECT_LE(ink.Right(), PictureWidth - 8);
  EXPECT_GT(ink.width, PictureWidth / 2);
}

// Drawn at a screen's size, the caption is the same text in a font as much larger: its ink
// as much larger and centred, and whole, as one TextOut onto the whole picture draws it,
// not cut at its strip's edges. The hands there are the core's own, not GDI's.
TEST(Win32Picture, AtAScreensSizeTheCaptionIsTheTextScaledAndWhole) {
  const PixelBuffer artwork = SyntheticArtwork();
  const Size size{2880, 2160};
  const double s = 3.6;
  const PixelBuffer large = Upscaled(artwork, size);
  const TDaySeconds t = At(10, 8, 0);
  const PixelBuffer drawn = Drawn(large, "QX0RZV", t, t);
  Keep(drawn, "win32_picture_large");
  const Rect area{0, 0, size.width, FaceRect[LocalFace].top * size.height / PictureHeight};

  PixelBuffer whole = large;
  {
    const std::unique_ptr<Canvas> canvas = MakeCanvas(whole);
    canvas->SetFontName("Verdana");
    canvas->SetFontSize(40);
    canvas->SetFontScale(s);
    canvas->SetFontColor(0xFFFFFF);
    canvas->SetBrushStyle(BrushStyle::Clear);
    canvas->TextOut((size.width - canvas->TextWidth("QX\xD8RZV")) / 2,
                    static_cast<double>(std::lround(10 * s)), "QX\xD8RZV");
  }
  EXPECT_TRUE(drawn.Copy(area) == whole.Copy(area));

  const Rect ink1 = CaptionInk(artwork, Drawn(artwork, "QX0RZV", t, t));
  const Rect ink = DiffBox(large, drawn, area);
  ASSERT_FALSE(ink.IsEmpty()) << "no caption drawn";
  EXPECT_NEAR(ink.width, ink1.width * s, ink1.width * s * 0.05);
  EXPECT_NEAR(ink.height, ink1.height * s, ink1.height * s * 0.05);
  EXPECT_NEAR(ink.left + ink.width / 2.0, size.width / 2.0, 8 * s);
}

}  // namespace
