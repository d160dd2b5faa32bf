#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/clock_picture.h"
#include "core/layout.h"
#include "core/opdate.h"
#include "core/settings_format.h"
#include "tests/core/render_fixture.h"

namespace {

// Everything above the faces, where the caption goes.
const QRect CaptionArea(0, 0, PictureWidth, FaceRect[LocalFace].top);

TDaySeconds At(int h, int m, int s) {
  return PackDaySeconds(static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(m),
                        static_cast<std::uint8_t>(s));
}

class CaptionTest : public ::testing::Test {
 protected:
  const QImage artwork = SyntheticArtwork();

  QImage CaptionPicture(std::string caption, int ticks = 1) {
    QtPicture picture(artwork, std::move(caption));
    picture.CaptureFaces();
    for (int i = 0; i < ticks; ++i) picture.PaintBoxSekundePaint(At(10, 8, i % 60), At(9, 8, 0));
    return picture.Picture().copy(CaptionArea);
  }

  QRect Ink(const QImage& captionArea) {
    return DiffBox(artwork.copy(CaptionArea), captionArea, captionArea.rect());
  }
};

TEST_F(CaptionTest, ZerosAreShownSlashedAndTheStoredTextKeepsThem) {
  QtPicture picture(artwork, "A0B0");
  EXPECT_EQ(picture.CaptionText(), "A0B0");
  picture.CaptureFaces();
  picture.PaintBoxSekundePaint(At(1, 2, 3), At(0, 2, 3));
  EXPECT_EQ(picture.CaptionText(), "A0B0");

  const QImage zeros = picture.Picture().copy(CaptionArea);
  EXPECT_EQ(zeros, CaptionPicture("A\xD8"
                                  "B\xD8"));
  EXPECT_NE(zeros, CaptionPicture("AOBO"));
  EXPECT_FALSE(Ink(zeros).isEmpty());
}

TEST_F(CaptionTest, ACaptionWithoutZerosIsDrawnAsItIs) {
  // Only the digit zero is replaced: "O", "o" and other digits stay.
  EXPECT_NE(CaptionPicture("O1o"), CaptionPicture("\xD8"
                                                  "1o"));
  EXPECT_NE(CaptionPicture("O1o"), CaptionPicture("O1\xD8"));
}

TEST_F(CaptionTest, AnEmptyCaptionDrawsNothing) {
  EXPECT_EQ(CaptionPicture("", 3), artwork.copy(CaptionArea));
}

TEST_F(CaptionTest, IsCentredOnThePictureAndHangsFromTenPixelsDown) {
  for (const std::string& caption :
       std::vector<std::string>{"QX0RZV", "W", "DL1ABC/P", std::string(30, 'M')}) {
    const QRect ink = Ink(CaptionPicture(caption));
    ASSERT_FALSE(ink.isEmpty()) << caption;
    // Side bearings differ by a few pixels at most.
    const int middle = (ink.left() + ink.right() + 1) / 2;
    EXPECT_NEAR(middle, PictureWidth / 2, 4) << caption;
    EXPECT_GE(ink.top(), 10) << caption;
    EXPECT_LE(ink.top(), 30) << caption;
    EXPECT_LE(ink.bottom(), 10 + 70) << caption;
  }
}

TEST_F(CaptionTest, TheCaptionLooksTheSameAfterOneAndAThousandTicks) {
  for (const std::string& caption : std::vector<std::string>{"QX0RZV", std::string(40, 'W')}) {
    EXPECT_EQ(CaptionPicture(caption, 1), CaptionPicture(caption, 1000)) << caption;
  }
}

// Too wide even at the smallest size the caption is drawn in.
TEST_F(CaptionTest, ACaptionWiderThanThePictureAtAnySizeIsCutAtBothEdges) {
  const QRect ink = Ink(CaptionPicture(std::string(200, 'H')));
  // Letters run off both edges; a gap between two letters' ink is under 12 pixels.
  EXPECT_LE(ink.left(), 12);
  EXPECT_GE(ink.right(), PictureWidth - 13);
}

// A caption too wide at 40 points is drawn smaller, whole and clear of the edges.
TEST_F(CaptionTest, ACaptionWiderThanThePictureIsDrawnSmallerToFit) {
  for (const std::string& caption : {std::string(32, 'W'), std::string("DL1ABC/P Zeit\xFC"
                                                                       "berblick 0123Wjg|_")}) {
    ASSERT_EQ(caption.size(), 32u);
    const QRect ink = Ink(CaptionPicture(caption));
    ASSERT_FALSE(ink.isEmpty()) << caption;
    EXPECT_GE(ink.left(), 8) << caption;
    EXPECT_LE(ink.right(), PictureWidth - 9) << caption;
    EXPECT_GE(ink.top(), 10) << caption;
    // Not shrunk further than fitting asks: it still spans most of the width.
    EXPECT_GE(ink.width(), PictureWidth / 2) << caption;
  }
}

// A caption that fits is drawn at 40 points exactly as the canvas draws it alone: centred,
// its cell's top 10 pixels down.
TEST_F(CaptionTest, ACaptionThatFitsIsDrawnAtFortyPoints) {
  for (const std::string& caption : {std::string(DefaultCaption), std::string(12, 'W')}) {
    PixelBuffer expected = ToPixelBuffer(artwork);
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
    EXPECT_EQ(CaptionPicture(caption), WrapPixels(expected).copy(CaptionArea)) << caption;
  }
}

// 50 MiB of "H" and 128 of them are both an even number of letters whose total width is an
// even number of pixels, so both put a letter boundary exactly at the picture's middle and the
// visible letters must match pixel for pixel.
TEST_F(CaptionTest, AHugeCaptionShowsItsMiddleExactlyAsAWholeDrawingWould) {
  constexpr std::size_t huge = std::size_t{50} << 20;
  static_assert(huge % 128 == 0);
  QtPicture picture(artwork, std::string(huge, 'H'));
  EXPECT_EQ(picture.CaptionText().size(), huge);
  picture.CaptureFaces();

  const QRegion first = picture.PaintBoxSekundePaint(At(1, 2, 3), At(0, 2, 3));
  EXPECT_TRUE((first - picture.Picture().rect()).isEmpty());
  const QImage shown = picture.Picture().copy(CaptionArea);
  EXPECT_EQ(shown, CaptionPicture(std::string(128, 'H')));
  const QRect ink = Ink(shown);
  // Letters run off both edges; a gap between two letters' ink is under 12 pixels.
  EXPECT_LE(ink.left(), 12);
  EXPECT_GE(ink.right(), PictureWidth - 13);

  // Later ticks leave the caption alone: only the faces are redrawn.
  const QRegion next = picture.PaintBoxSekundePaint(At(1, 2, 4), At(0, 2, 4));
  EXPECT_FALSE(next.intersects(CaptionArea));
  EXPECT_EQ(picture.Picture().copy(CaptionArea), shown);
}

TEST_F(CaptionTest, AHugeCaptionOfMixedBytesFillsThePictureWidth) {
  std::string caption;
  caption.reserve(std::size_t{8} << 20);
  while (caption.size() < (std::size_t{8} << 20)) caption += "QX0RZV il1 WM\xC4\xD6\xDC ";
  const QRect ink = Ink(CaptionPicture(std::move(caption)));
  EXPECT_LE(ink.left(), 30);
  EXPECT_GE(ink.right(), PictureWidth - 31);
  EXPECT_GE(ink.top(), 10);
}

}  // namespace
