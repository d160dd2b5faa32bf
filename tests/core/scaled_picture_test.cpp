// The picture drawn at the size a screen shows it: faces, hands and caption where the
// 800 x 600 layout puts them, scaled; the hands smooth, as wide as their pens scaled; and
// tick after tick the same pixels a fresh drawing gives, every change reported.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/clock_picture.h"
#include "core/layout.h"
#include "core/opdate.h"
#include "tests/core/render_fixture.h"
#include "tests/support/test_canvas.h"

namespace {

constexpr Pixel Red = 0xFFFF0000;
constexpr Pixel Yellow = 0xFFFFFF00;
constexpr Pixel Grey = 0xFF808080;

// The layout on a 3840 x 2160 screen (3.6 times) and on a 1920 x 1080 one (1.8 times).
constexpr Size Screen4K{2880, 2160};
constexpr Size ScreenHD{1440, 1080};

struct Spot {
  double x;
  double y;
};

// The middle of the dial's centre pixel, in the picture's pixels.
Spot DialCentre(Face face, Size size) {
  return {(FaceRect[face].left + FaceSize / 2 + 0.5) * size.width / PictureWidth,
          (FaceRect[face].top + FaceSize / 2 + 0.5) * size.height / PictureHeight};
}

// A face square of the layout at this size, rounded outward.
Rect ScaledSquare(Face face, Size size) {
  const PictureRect& r = FaceRect[face];
  const auto down = [](int v, int n, int d) { return v * n / d; };
  const auto up = [](int v, int n, int d) { return (v * n + d - 1) / d; };
  return Rect::FromEdges(
      down(r.left, size.width, PictureWidth), down(r.top, size.height, PictureHeight),
      up(r.right, size.width, PictureWidth), up(r.bottom, size.height, PictureHeight));
}

class ScaledPicture : public ::testing::Test {
 protected:
  const PixelBuffer artwork = SyntheticArtwork();

  // Made once per size: tests draw at one size many times.
  const PixelBuffer& ArtworkAt(Size size) const {
    if (size == artwork.GetSize()) return artwork;
    auto [at, made] = upscaled_.try_emplace({size.width, size.height});
    if (made) at->second = Upscaled(artwork, size);
    return at->second;
  }

  // The picture at this size drawn once, at these times.
  PixelBuffer Fresh(Size size, TDaySeconds local, TDaySeconds utc,
                    const std::string& caption = "QX0RZV") const {
    ClockPicture picture(MakeTestCanvas, ArtworkAt(size), caption);
    picture.CaptureFaces();
    picture.PaintBoxSekundePaint(local, utc);
    return picture.Picture();
  }

 private:
  mutable std::map<std::pair<int, int>, PixelBuffer> upscaled_;
};

TEST_F(ScaledPicture, IsAsLargeAsItsArtwork) {
  for (const Size size : {ScreenHD, Screen4K, Size{1024, 768}}) {
    ClockPicture picture(MakeTestCanvas, ArtworkAt(size), "QX0RZV");
    EXPECT_EQ(picture.Picture().GetSize(), size);
    EXPECT_TRUE(picture.Picture() == ArtworkAt(size)) << size.width;
  }
}

// How much of a pixel a red or yellow hand covers: both have no blue, and the artwork's
// blue is never below 140.
double Coverage(const PixelBuffer& drawn, const PixelBuffer& artwork, int x, int y) {
  const double under = artwork.At(x, y) & 0xFF;
  const double now = drawn.At(x, y) & 0xFF;
  return (under - now) / under;
}

struct HandCase {
  const char* name;
  TDaySeconds time;
  int dx;  // the hand's direction, along an axis
  int dy;
  int length;  // where the canvas ends it, in the layout's pixels
  int pen;     // the canvas's pen width
  Pixel colour;
};

void PrintTo(const HandCase& c, std::ostream* os) {
  *os << c.name;
}

class SmoothHand : public ScaledPicture,
                   public ::testing::WithParamInterface<std::tuple<HandCase, Face>> {};

// A hand from the scaled centre to its scaled end, as wide as its pen scaled, its core in
// its own colour, nothing of it past the end but its round cap.
TEST_P(SmoothHand, LiesWhereTheLayoutPutsItScaled) {
  const auto& [c, face] = GetParam();
  const Size size = Screen4K;
  const double s = 3.6;
  const TDaySeconds other = At(7, 37, 37);
  const PixelBuffer drawn =
      Fresh(size, face == LocalFace ? c.time : other, face == LocalFace ? other : c.time);
  const PixelBuffer& under = ArtworkAt(size);
  const Spot centre = DialCentre(face, size);
  const bool across = c.dx != 0;  // the hand runs across, its profile is a column
  const int px = FaceRect[face].left + FaceSize / 2 + c.dx * c.length;
  const int py = FaceRect[face].top + FaceSize / 2 + c.dy * c.length;
  const Spot tip{(px + 0.5) * s, (py + 0.5) * s};
  const double radius = c.pen * s / 2;

  // Across the middle of the hand.
  const Spot middle{(centre.x + tip.x) / 2, (centre.y + tip.y) / 2};
  double weight = 0;
  double moment = 0;
  for (int i = -12; i <= 12; ++i) {
    const int x = across ? static_cast<int>(middle.x) : static_cast<int>(centre.x) + i;
    const int y = across ? static_cast<int>(centre.y) + i : static_cast<int>(middle.y);
    const double coverage = Coverage(drawn, under, x, y);
    weight += coverage;
    moment += coverage * ((across ? y : x) + 0.5);
  }
  EXPECT_NEAR(weight, c.pen * s, 0.25) << "width";
  EXPECT_NEAR(moment / weight, across ? centre.y : centre.x, 0.25) << "middle line";
  EXPECT_EQ(drawn.At(static_cast<int>(middle.x), static_cast<int>(middle.y)), c.colour);

  // Along the middle line: its own colour to just short of the end, the artwork once past
  // the round cap.
  const auto along = [&](double past) {
    const double x = across ? tip.x + c.dx * past : centre.x;
    const double y = across ? centre.y : tip.y + c.dy * past;
    return Point{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
  };
  const Point inside = along(-1.5);
  EXPECT_EQ(drawn.At(inside.x, inside.y), c.colour) << "short of the end";
  const Point beyond = along(radius + 1.5);
  EXPECT_EQ(drawn.At(beyond.x, beyond.y), under.At(beyond.x, beyond.y)) << "past the end";
}

INSTANTIATE_TEST_SUITE_P(
    Hands, SmoothHand,
    ::testing::Combine(
        ::testing::Values(
            // Each hand alone in its direction; the hour hand is 0.6 of 72 long, cut to 43.
            HandCase{"SecondRight", At(0, 0, 15), 1, 0, 72, 1, Red},
            HandCase{"SecondLeft", At(0, 0, 45), -1, 0, 72, 1, Red},
            HandCase{"MinuteRight", At(6, 15, 40), 1, 0, 72, 2, Yellow},
            HandCase{"MinuteDown", At(3, 30, 10), 0, 1, 72, 2, Yellow},
            HandCase{"HourRight", At(3, 0, 45), 1, 0, 43, 3, Yellow},
            HandCase{"HourDown", At(6, 0, 15), 0, 1, 43, 3, Yellow}),
        ::testing::Values(LocalFace, UtcFace)),
    [](const auto& test) {
      return std::string(std::get<0>(test.param).name) +
             (std::get<1>(test.param) == LocalFace ? "_Local" : "_Utc");
    });

// The hub: grey over the hands where they meet, 6 pixels across scaled, on the dial centre.
TEST_F(ScaledPicture, TheHubIsADiscOnTheScaledCentre) {
  const Size size = Screen4K;
  const double radius = 3 * 3.6;
  // The second hand points right, the others up: left and down only the hub.
  const PixelBuffer drawn = Fresh(size, At(0, 0, 15), At(0, 0, 15));
  const PixelBuffer& under = ArtworkAt(size);
  for (const Face face : {LocalFace, UtcFace}) {
    const Spot c = DialCentre(face, size);
    const auto pixel = [&](double x, double y) {
      return Point{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
    };
    for (const Point p : {pixel(c.x, c.y), pixel(c.x - radius + 1.5, c.y),
                          pixel(c.x, c.y + radius - 1.5), pixel(c.x + 2, c.y - 2)}) {
      EXPECT_EQ(drawn.At(p.x, p.y), Grey) << face << " at " << p.x << "," << p.y;
    }
    for (const Point p : {pixel(c.x - radius - 1.5, c.y), pixel(c.x, c.y + radius + 1.5),
                          pixel(c.x - radius, c.y + radius)}) {
      EXPECT_EQ(drawn.At(p.x, p.y), under.At(p.x, p.y)) << face << " at " << p.x << "," << p.y;
    }
  }
}

// Hands are laid over what lies under them, so one laid twice would darken its edges. The
// second hand sweeps over the minute hand at second 8, the hour hand near second 50 and the
// hub each minute; every tick must leave what drawing that time once leaves.
TEST_F(ScaledPicture, TicksAcrossMinutesLeaveWhatOneFreshDrawingLeaves) {
  for (const Size size : {ScreenHD, Screen4K}) {
    ClockPicture picture(MakeTestCanvas, ArtworkAt(size), "QX0RZV");
    picture.CaptureFaces();
    const int start = 10 * 3600 + 7 * 60;
    const int ticks = size == ScreenHD ? 130 : 75;
    for (int i = 0; i <= ticks; ++i) {
      const TDaySeconds local = start + i;
      const TDaySeconds utc = start - 5 * 3600 + 2 * i;  // some seconds twice as fast
      picture.PaintBoxSekundePaint(local, utc);
      if (size == Screen4K && i % 15 != 0) continue;
      if (!(picture.Picture() == Fresh(size, local, utc))) {
        ADD_FAILURE() << size.width << " x " << size.height << " after " << i << " ticks";
        break;
      }
    }
  }
}

// The screen shows only what a tick reports: at the screen's size too, every changed pixel
// must lie in it, a tick that changes nothing reports nothing, and a tick within a minute
// reports little more than what the second hand changed: a slanted hand's box is mostly
// empty, and all of it would be compared and sent each second.
TEST_F(ScaledPicture, EveryTickReportsEveryPixelItChanged) {
  const Size size = Screen4K;
  ClockPicture picture(MakeTestCanvas, ArtworkAt(size), "QX0RZV");
  picture.CaptureFaces();
  PixelBuffer before = picture.Picture();
  const struct {
    const char* what;
    TDaySeconds local;
    TDaySeconds utc;
    bool same;
    bool withinAMinute;
  } steps[] = {
      {"first tick", At(3, 0, 0), At(15, 30, 0), false, false},
      {"same times", At(3, 0, 0), At(15, 30, 0), true, false},
      {"local moves", At(3, 0, 1), At(15, 30, 0), false, true},
      {"both move", At(3, 0, 2), At(15, 30, 1), false, true},
      {"slanted", At(3, 0, 8), At(15, 30, 22), false, true},
      {"over the minute hand", At(3, 0, 59), At(15, 30, 31), false, true},
      {"next minute", At(3, 1, 0), At(15, 31, 0), false, false},
      {"set back", At(3, 0, 58), At(15, 30, 57), false, false},
      {"hours on", At(8, 0, 58), At(11, 30, 57), false, false},
      {"still", At(8, 0, 58), At(11, 30, 57), true, false},
  };
  const Rect squares[] = {ScaledSquare(LocalFace, size), ScaledSquare(UtcFace, size)};
  for (const auto& step : steps) {
    const Region region = picture.PaintBoxSekundePaint(step.local, step.utc);
    const PixelBuffer& after = picture.Picture();
    EXPECT_TRUE(ChangesWithin(before, after, region)) << step.what;
    EXPECT_TRUE(after.Bounds().Contains(region.BoundingRect())) << step.what;
    if (step.same) {
      EXPECT_TRUE(region.IsEmpty()) << step.what;
      EXPECT_TRUE(before == after) << step.what;
    } else {
      EXPECT_FALSE(before == after) << step.what;
    }
    if (step.withinAMinute) {
      Region outside = region;
      for (const Rect& square : squares) outside -= square;
      EXPECT_TRUE(outside.IsEmpty()) << step.what;
      long long changed = 0;
      for (int y = 0; y < after.Height(); ++y) {
        for (int x = 0; x < after.Width(); ++x) changed += before.Row(y)[x] != after.Row(y)[x];
      }
      EXPECT_LE(region.Area(), 10 * changed) << step.what;
    }
    before = after;
  }
}

// Outside the face squares, scaled and rounded outward, only the caption above them may
// differ from the artwork, whatever the hands show.
TEST_F(ScaledPicture, HandsStayInTheirSquaresAndTheCaptionAboveThem) {
  for (const Size size : {ScreenHD, Size{1000, 750}}) {
    ClockPicture picture(MakeTestCanvas, ArtworkAt(size), "QX0RZV");
    picture.CaptureFaces();
    const Rect local = ScaledSquare(LocalFace, size);
    const Region allowed =
        Region(local) + ScaledSquare(UtcFace, size) + Rect{0, 0, size.width, local.top};
    for (int i = 0; i < 60; ++i) {
      picture.PaintBoxSekundePaint(At(i % 24, i, i), At((i + 7) % 24, 59 - i, (i + 30) % 60));
      ASSERT_TRUE(ChangesWithin(ArtworkAt(size), picture.Picture(), allowed))
          << size.width << " position " << i;
    }
  }
}

// Laid out as at 800 x 600 (size, slices of a long caption, place) and drawn with the font
// scaled: its ink about as much larger as the picture, in the same place scaled.
TEST_F(ScaledPicture, TheCaptionIsDrawnScaledWhereTheLayoutPutsIt) {
  const double s = 3.6;
  const struct {
    const char* name;
    std::string caption;
  } cases[] = {
      {"callsign", "QX0RZV"},
      {"made smaller to fit", std::string(60, 'H')},
      {"sliced", std::string(std::size_t{50} << 20, 'H')},
  };
  for (const auto& c : cases) {
    const Rect area1{0, 0, PictureWidth, FaceRect[LocalFace].top};
    const Rect ink1 =
        DiffBox(artwork, Fresh(Size{800, 600}, At(1, 2, 3), At(0, 2, 3), c.caption), area1);
    const Rect areaS{0, 0, Screen4K.width, ScaledSquare(LocalFace, Screen4K).top};
    const Rect inkS =
        DiffBox(ArtworkAt(Screen4K), Fresh(Screen4K, At(1, 2, 3), At(0, 2, 3), c.caption), areaS);
    ASSERT_FALSE(ink1.IsEmpty()) << c.name;
    EXPECT_NEAR(inkS.width, ink1.width * s, ink1.width * s * 0.05) << c.name;
    // The test canvas's ink is never less than 10 pixels tall, as it is at 8 points.
    if (ink1.height > 10) {
      EXPECT_NEAR(inkS.height, ink1.height * s, ink1.height * s * 0.05) << c.name;
    }
    EXPECT_NEAR(inkS.left + inkS.width / 2.0, (ink1.left + ink1.width / 2.0) * s, 2 * s) << c.name;
    EXPECT_NEAR(inkS.top, ink1.top * s, 2 * s) << c.name;
  }
}

}  // namespace
