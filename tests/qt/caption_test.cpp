// The caption in Qt's glyphs: real fonts have side bearings, kerning and advances between
// pixels, which the core's layout must cope with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/clock_picture.h"
#include "core/layout.h"
#include "core/opdate.h"
#include "core/settings_format.h"
#include "qt/qt_canvas.h"
#include "tests/core/render_fixture.h"

namespace {

// Everything above the faces, where the caption goes.
const Rect CaptionArea{0, 0, PictureWidth, FaceRect[LocalFace].top};

class QtCaption : public ::testing::Test {
 protected:
  const PixelBuffer artwork = SyntheticArtwork();

  PixelBuffer CaptionPicture(std::string caption, int ticks = 1) {
    ClockPicture picture(MakeCanvas, artwork, std::move(caption));
    picture.CaptureFaces();
    for (int i = 0; i < ticks; ++i) picture.PaintBoxSekundePaint(At(10, 8, i % 60), At(9, 8, 0));
    return picture.Picture().Copy(CaptionArea);
  }

  Rect Ink(const PixelBuffer& captionArea) {
    return DiffBox(artwork.Copy(CaptionArea), captionArea, captionArea.Bounds());
  }
};

TEST_F(QtCaption, ZerosAreShownSlashedAndTheStoredTextKeepsThem) {
  ClockPicture picture(MakeCanvas, artwork, "A0B0");
  EXPECT_EQ(picture.CaptionText(), "A0B0");
  picture.CaptureFaces();
  picture.PaintBoxSekundePaint(At(1, 2, 3), At(0, 2, 3));
  EXPECT_EQ(picture.CaptionText(), "A0B0");

  const PixelBuffer zeros = picture.Picture().Copy(CaptionArea);
  EXPECT_TRUE(zeros == CaptionPicture("A\xD8"
                                      "B\xD8"));
  EXPECT_FALSE(zeros == CaptionPicture("AOBO"));
  EXPECT_FALSE(Ink(zeros).IsEmpty());
}

TEST_F(QtCaption, ACaptionWithoutZerosIsDrawnAsItIs) {
  // Only the digit zero is replaced: "O", "o" and other digits stay.
  EXPECT_FALSE(CaptionPicture("O1o") == CaptionPicture("\xD8"
                                                       "1o"));
  EXPECT_FALSE(CaptionPicture("O1o") == CaptionPicture("O1\xD8"));
}

TEST_F(QtCaption, AnEmptyCaptionDrawsNothing) {
  EXPECT_TRUE(CaptionPicture("", 3) == artwork.Copy(CaptionArea));
}

TEST_F(QtCaption, IsCentredOnThePictureAndHangsFromTenPixelsDown) {
  for (const std::string& caption :
       std::vector<std::string>{"QX0RZV", "W", "DL1ABC/P", std::string(30, 'M')}) {
    const Rect ink = Ink(CaptionPicture(caption));
    ASSERT_FALSE(ink.IsEmpty()) << caption;
    // Side bearings differ by a few pixels at most.
    const int middle = (ink.left + ink.Right()) / 2;
    EXPECT_NEAR(middle, PictureWidth / 2, 4) << caption;
    EXPECT_GE(ink.top, 10) << caption;
    EXPECT_LE(ink.top, 30) << caption;
    EXPECT_LE(ink.Bottom() - 1, 10 + 70) << caption;
  }
}

TEST_F(QtCaption, TheCaptionLooksTheSameAfterOneAndAThousandTicks) {
  for (const std::string& caption : std::vector<std::string>{"QX0RZV", std::string(40, 'W')}) {
    EXPECT_TRUE(CaptionPicture(caption, 1) == CaptionPicture(caption, 1000)) << caption;
  }
}

// Too wide even at the smallest size the caption is drawn in.
TEST_F(QtCaption, ACaptionWiderThanThePictureAtAnySizeIsCutAtBothEdges) {
  const Rect ink = Ink(CaptionPicture(std::string(200, 'H')));
  // Letters run off both edges; a gap between two letters' ink is under 12 pixels.
  EXPECT_LE(ink.left, 12);
  EXPECT_GE(ink.Right() - 1, PictureWidth - 13);
}

// A caption too wide at 40 points is drawn smaller, whole and clear of the edges.
TEST_F(QtCaption, ACaptionWiderThanThePictureIsDrawnSmallerToFit) {
  for (const std::string& caption : {std::string(32, 'W'), std::string("DL1ABC/P Zeit\xFC"
                                                                       "berblick 0123Wjg|_")}) {
    ASSERT_EQ(caption.size(), 32u);
    const Rect ink = Ink(CaptionPicture(caption));
    ASSERT_FALSE(ink.IsEmpty()) << caption;
    EXPECT_GE(ink.left, 8) << caption;
    EXPECT_LE(ink.Right() - 1, PictureWidth - 9) << caption;
    EXPECT_GE(ink.top, 10) << caption;
    // Not shrunk further than fitting asks: it still spans most of the width.
    EXPECT_GE(ink.width, PictureWidth / 2) << caption;
  }
}

// A caption that fits is drawn at 40 points exactly as the canvas draws it alone: centred,
// its cell's top 10 pixels down.
TEST_F(QtCaption, ACaptionThatFitsIsDrawnAtFortyPoints) {
  for (const std::string& caption : {std::string(DefaultCaption), std::string(12, 'W')}) {
    PixelBuffer expected = artwork;
    {
      const std::unique_ptr<Canvas> canvas = MakeCanvas(expected);
      canvas->SetFontName("Verdana");
      canvas->SetFontSize(40);
      canvas->SetFontColor(0xFFFFFF);
      canvas->SetBrushStyle(BrushStyle::Clear);
      std::string shown = caption;
      std::replace(shown.begin(), shown.end(), '0', '\xD8');
      canvas->TextOut((PictureWidth - canvas->TextWidth(shown)) / 2, 10, shown);
    }
    EXPECT_TRUE(CaptionPicture(caption) == expected.Copy(CaptionArea)) << caption;
  }
}

// 50 MiB of "H" and 128 of them are both an even number of letters whose total width is an
// even number of pixels, so both put a letter boundary exactly at the picture's middle and the
// visible letters must match pixel for pixel.
TEST_F(QtCaption, AHugeCaptionShowsItsMiddleExactlyAsAWholeDrawingWould) {
  constexpr std::size_t huge = std::size_t{50} << 20;
  static_assert(huge % 128 == 0);
  ClockPicture picture(MakeCanvas, artwork, std::string(huge, 'H'));
  EXPECT_EQ(picture.CaptionText().size(), huge);
  picture.CaptureFaces();

  const Region first = picture.PaintBoxSekundePaint(At(1, 2, 3), At(0, 2, 3));
  EXPECT_TRUE(picture.Picture().Bounds().Contains(first.BoundingRect()));
  const PixelBuffer shown = picture.Picture().Copy(CaptionArea);
  EXPECT_TRUE(shown == CaptionPicture(std::string(128, 'H')));
  const Rect ink = Ink(shown);
  // Letters run off both edges; a gap between two letters' ink is under 12 pixels.
  EXPECT_LE(ink.left, 12);
  EXPECT_GE(ink.Right() - 1, PictureWidth - 13);

  // Later ticks leave the caption alone: only the faces are redrawn.
  const Region next = picture.PaintBoxSekundePaint(At(1, 2, 4), At(0, 2, 4));
  EXPECT_TRUE((next & CaptionArea).IsEmpty());
  EXPECT_TRUE(picture.Picture().Copy(CaptionArea) == shown);
}

// Drawn at a screen's size, the caption is the same text in a font as much larger, its ink
// as much larger, centred, hung as much further down, and whole: what one TextOut onto
// the whole picture draws, not cut at its strip's edges.
TEST_F(QtCaption, AtTheScreensSizeItIsTheTextScaledAndWhole) {
  const Size size{2880, 2160};
  const double s = 3.6;
  const PixelBuffer large = Upscaled(artwork, size);
  const Rect area{0, 0, size.width, FaceRect[LocalFace].top * size.height / PictureHeight};
  for (const std::string shown : {"QX\xD8RZV", "AVATAR Wolfgang \xE9t\xE9 \x80", "Wj"}) {
    ClockPicture picture(MakeCanvas, large, shown);
    picture.CaptureFaces();
    picture.PaintBoxSekundePaint(At(1, 2, 3), At(0, 2, 3));

    PixelBuffer expected = large;
    {
      QtCanvas canvas(expected);
      canvas.SetFontName("Verdana");
      canvas.SetFontSize(40);
      canvas.SetFontScale(s);
      canvas.SetFontColor(0xFFFFFF);
      canvas.SetBrushStyle(BrushStyle::Clear);
      canvas.TextOut((size.width - canvas.TextWidth(shown)) / 2,
                     static_cast<double>(std::lround(10 * s)), shown);
    }
    EXPECT_TRUE(picture.Picture().Copy(area) == expected.Copy(area)) << shown;

    const Rect ink1 = Ink(CaptionPicture(shown));
    const Rect ink = DiffBox(large, picture.Picture(), area);
    EXPECT_NEAR(ink.width, ink1.width * s, ink1.width * s * 0.04) << shown;
    EXPECT_NEAR(ink.height, ink1.height * s, ink1.height * s * 0.04) << shown;
    EXPECT_NEAR(ink.top, ink1.top * s, 2 * s) << shown;
    EXPECT_NEAR(ink.left + ink.width / 2.0, size.width / 2.0, 4 * s) << shown;
  }
}

TEST_F(QtCaption, AHugeCaptionOfMixedBytesFillsThePictureWidth) {
  std::string caption;
  caption.reserve(std::size_t{8} << 20);
  while (caption.size() < (std::size_t{8} << 20)) caption += "QX0RZV il1 WM\xC4\xD6\xDC ";
  const Rect ink = Ink(CaptionPicture(std::move(caption)));
  EXPECT_LE(ink.left, 30);
  EXPECT_GE(ink.Right() - 1, PictureWidth - 31);
  EXPECT_GE(ink.top, 10);
}

}  // namespace
