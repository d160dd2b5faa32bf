// Where the caption goes, reckoned pixel for pixel with the test canvas's fixed advance:
// centred, hanging from ten pixels down, zeros slashed, and a caption of any length showing
// the very glyphs a whole drawing would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clock_picture.h"
#include "core/layout.h"
#include "core/opdate.h"
#include "tests/core/render_fixture.h"
#include "tests/support/test_canvas.h"

namespace {

// Everything above the faces, where the caption goes.
const Rect CaptionArea{0, 0, PictureWidth, FaceRect[LocalFace].top};

class CaptionTest : public ::testing::Test {
 protected:
  const PixelBuffer artwork = SyntheticArtwork();

  PixelBuffer CaptionPicture(std::string caption, int ticks = 1) {
    ClockPicture picture(MakeTestCanvas, artwork, std::move(caption));
    picture.CaptureFaces();
    for (int i = 0; i < ticks; ++i) picture.PaintBoxSekundePaint(At(10, 8, i % 60), At(9, 8, 0));
    return picture.Picture().Copy(CaptionArea);
  }

  // The caption area with the shown bytes drawn as one text, centred on the picture ten
  // pixels down: glyph i at the left edge plus i advances. Only the glyphs that reach into
  // the picture are drawn, so that a caption of megabytes costs nothing. Without a size, the
  // largest from 40 points down whose ink stays 16 pixels clear of both edges, found by
  // drawing each; 8 points when none does, and for captions too long to measure whole.
  PixelBuffer Expected(const std::string& shown, int points = 0) {
    if (points == 0) {
      points = 8;
      for (int size = 40; size > 8 && shown.size() <= 1024; --size) {
        const Rect ink = DiffBox(artwork.Copy(CaptionArea), Expected(shown, size),
                                 Rect{0, 0, PictureWidth, CaptionArea.height});
        if (ink.IsEmpty() || (ink.left >= 16 && ink.Right() <= PictureWidth - 16)) {
          points = size;
          break;
        }
      }
    }
    PixelBuffer area = artwork.Copy(CaptionArea);
    TestCanvas canvas(area);
    canvas.SetFontSize(points);
    canvas.SetFontColor(0xFFFFFF);
    canvas.SetBrushStyle(BrushStyle::Clear);
    const long long advance = canvas.Advance();
    const long long left = (PictureWidth - advance * static_cast<long long>(shown.size())) / 2;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const long long x = left + advance * static_cast<long long>(i);
      if (x + advance <= 0) continue;
      if (x >= PictureWidth) break;
      canvas.TextOut(static_cast<double>(x), 10, std::string_view(shown).substr(i, 1));
    }
    return area;
  }
};

std::string Repeated(const std::string& piece, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + piece.size());
  while (text.size() < bytes) text += piece;
  return text;
}

std::string Slashed(std::string text) {
  for (char& c : text) {
    if (c == '0') c = '\xD8';
  }
  return text;
}

TEST_F(CaptionTest, EachGlyphIsWhereTheWholeCentredTextPutsIt) {
  constexpr std::size_t huge = std::size_t{50} << 20;
  const struct {
    const char* name;
    std::string caption;
  } cases[] = {
      {"callsign", "QX0RZV"},
      {"one letter", "W"},
      {"only zeros", "000"},
      {"no zeros but look-alikes", "O1o\xD8"},
      {"empty", ""},
      {"wider than the picture", std::string(60, 'H')},
      // The longest caption drawn as one text, and the shortest placed from advances.
      {"1024 bytes", Repeated("QX0RZV il1 ", 1024).substr(0, 1024)},
      {"1025 bytes", Repeated("QX0RZV il1 ", 1025).substr(0, 1025)},
      {"odd length over the limit", std::string(4097, 'M')},
      {"50 MiB", std::string(huge, 'H')},
      {"8 MiB of mixed bytes", Repeated("QX0RZV il1 WM\xC4\xD6\xDC ", std::size_t{8} << 20)},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(CaptionPicture(c.caption) == Expected(Slashed(c.caption))) << c.name;
  }
}

TEST_F(CaptionTest, ZerosAreShownSlashedAndTheStoredTextKeepsThem) {
  ClockPicture picture(MakeTestCanvas, artwork, "A0B0");
  EXPECT_EQ(picture.CaptionText(), "A0B0");
  picture.CaptureFaces();
  picture.PaintBoxSekundePaint(At(1, 2, 3), At(0, 2, 3));
  EXPECT_EQ(picture.CaptionText(), "A0B0");
  const PixelBuffer zeros = picture.Picture().Copy(CaptionArea);
  EXPECT_TRUE(zeros == CaptionPicture("A\xD8"
                                      "B\xD8"));
  EXPECT_FALSE(zeros == CaptionPicture("AOBO"));
  EXPECT_FALSE(zeros == artwork.Copy(CaptionArea));
}

// The caption is shown once after the faces are captured; later ticks report only the faces.
TEST_F(CaptionTest, OnlyTheFirstTickAfterCapturingShowsTheCaption) {
  for (const std::string& caption :
       std::vector<std::string>{"QX0RZV", std::string(std::size_t{50} << 20, 'H')}) {
    ClockPicture picture(MakeTestCanvas, artwork, caption);
    picture.CaptureFaces();
    const Region first = picture.PaintBoxSekundePaint(At(1, 2, 3), At(0, 2, 3));
    EXPECT_TRUE(picture.Picture().Bounds().Contains(first.BoundingRect()));
    EXPECT_TRUE(PixelSet(first).Intersects(CaptionArea));
    const PixelBuffer shown = picture.Picture().Copy(CaptionArea);
    const Region next = picture.PaintBoxSekundePaint(At(1, 2, 4), At(0, 2, 4));
    EXPECT_FALSE(PixelSet(next).Intersects(CaptionArea)) << caption.size();
    EXPECT_TRUE(picture.Picture().Copy(CaptionArea) == shown);
    picture.CaptureFaces();
    EXPECT_TRUE(
        PixelSet(picture.PaintBoxSekundePaint(At(1, 2, 5), At(0, 2, 5))).Intersects(CaptionArea));
  }
}

}  // namespace
