// The picture's logic, drawn by the test canvas whose pixels a test can reckon with: where
// the hands go, that stamps show what drawing afresh shows, and what each tick reports.
#include "core/clock_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/layout.h"
#include "core/opdate.h"
#include "tests/core/render_fixture.h"
#include "tests/support/test_canvas.h"

namespace {

constexpr Pixel Red = 0xFFFF0000;
constexpr Pixel Yellow = 0xFFFFFF00;
constexpr Pixel Grey = 0xFF808080;

Point Centre(Face face) {
  return Point{FaceRect[face].left + FaceSize / 2, FaceRect[face].top + FaceSize / 2};
}

Rect Square(Face face) {
  const PictureRect& r = FaceRect[face];
  return Rect::FromEdges(r.left, r.top, r.right, r.bottom);
}

// A picture drawn by the test canvas.
class TestPicture : public ClockPicture {
 public:
  TestPicture(const PixelBuffer& artwork, std::string caption)
      : ClockPicture(MakeTestCanvas, artwork, std::move(caption)) {}
};

class PictureTest : public ::testing::Test {
 protected:
  const PixelBuffer artwork = SyntheticArtwork();

  // A picture with its faces captured that has shown the given ticks.
  PixelBuffer Drawn(const std::vector<std::pair<TDaySeconds, TDaySeconds>>& ticks,
                    const std::string& caption = "QX0RZV") {
    TestPicture picture(artwork, caption);
    picture.CaptureFaces();
    for (const auto& [local, utc] : ticks) picture.PaintBoxSekundePaint(local, utc);
    return picture.Picture();
  }
};

class Hands : public ::testing::TestWithParam<std::tuple<HandsCase, Face>> {};

TEST_P(Hands, PointWhereTheTimeSays) {
  ExpectHands(MakeTestCanvas, std::get<0>(GetParam()), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Times, Hands,
    ::testing::Combine(
        ::testing::Values(
            // The test canvas's pen of width w covers (w - 1) / 2 before a point and w / 2
            // after it. Minute hand (2 wide) over the second hand, both to (0, -72); hour
            // hand (3 wide) to (0, -43).
            HandsCase{"Noon",
                      At(12, 0, 0),
                      {{0, -72, Yellow},
                       {1, -72, Yellow},
                       {-1, -60, Artwork},
                       {0, -73, Artwork},
                       {-1, -44, Yellow},
                       {-1, -45, Artwork},
                       {2, -43, Artwork},
                       {0, 0, Grey},
                       {-2, -1, Grey},
                       {-2, -2, Artwork},
                       {12, 0, Artwork},
                       {0, 2, Artwork}}},
            HandsCase{"Three",
                      At(3, 0, 0),
                      {{43, 0, Yellow},
                       {44, 1, Yellow},
                       {30, -1, Yellow},
                       {45, 0, Artwork},
                       {44, 2, Artwork},
                       {0, -72, Yellow},
                       {0, 0, Grey},
                       {-12, 0, Artwork},
                       {0, 12, Artwork}}},
            // Halfway between 3 and 4: the hour hand ends at (41, 11). The minute hand's
            // pen reaches a pixel past the square at 6 o'clock: nothing of it spills.
            HandsCase{"HalfPastFifteen",
                      At(15, 30, 0),
                      {{42, 12, Yellow},
                       {20, 5, Yellow},
                       {43, 11, Artwork},
                       {41, 13, Artwork},
                       {0, 72, Yellow},
                       {1, 72, Yellow},
                       {0, 73, Artwork},
                       {0, 50, Yellow},
                       {0, -72, Red},
                       {0, -40, Red},
                       {1, -40, Artwork},
                       {0, -73, Artwork},
                       {0, 0, Grey},
                       {-12, 0, Artwork}}},
            HandsCase{"SecondFortyFive",
                      At(0, 0, 45),
                      {{-72, 0, Red},
                       {-71, 0, Red},
                       {-40, 0, Red},
                       {-3, 0, Red},
                       {-73, 0, Artwork},
                       {-72, 1, Artwork},
                       {-50, -1, Artwork},
                       {0, -72, Yellow},
                       {0, 0, Grey}}},
            // The minute hand is two pixels wide and ends at the square's left edge.
            HandsCase{"MinuteFortyFive",
                      At(0, 45, 0),
                      {{-72, 0, Yellow},
                       {-72, 1, Yellow},
                       {-73, 0, Artwork},
                       {-72, 2, Artwork},
                       {0, 0, Grey}}},
            // The hub over all three hands where they meet, round: its corners are theirs.
            HandsCase{"HubOverHands",
                      At(6, 30, 30),
                      {{0, 0, Grey},
                       {-1, -1, Grey},
                       {1, 0, Grey},
                       {-2, 0, Grey},
                       {1, 1, Yellow},
                       {1, 2, Yellow},
                       {0, 72, Yellow}}}),
        ::testing::Values(LocalFace, UtcFace)),
    [](const auto& test) {
      return std::string(std::get<0>(test.param).name) +
             (std::get<1>(test.param) == LocalFace ? "_Local" : "_Utc");
    });

TEST_F(PictureTest, NothingIsDrawnBeforeTheFacesAreCaptured) {
  TestPicture picture(artwork, "QX0RZV");
  EXPECT_FALSE(picture.FacesCaptured());
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(picture.PaintBoxSekundePaint(At(3, 0, i), At(15, 30, i)).IsEmpty());
  }
  EXPECT_EQ(picture.Picture(), artwork);
  picture.CaptureFaces();
  EXPECT_TRUE(picture.FacesCaptured());
  EXPECT_FALSE(picture.PaintBoxSekundePaint(At(3, 0, 0), At(15, 30, 0)).IsEmpty());
  EXPECT_NE(picture.Picture(), artwork);
}

struct ChangeCase {
  const char* name;
  std::pair<TDaySeconds, TDaySeconds> before;
  std::pair<TDaySeconds, TDaySeconds> after;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class TimeChange : public PictureTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(TimeChange, LeavesNoTraceOfTheOldHands) {
  const ChangeCase& c = GetParam();
  EXPECT_EQ(Drawn({c.before, c.after}), Drawn({c.after}));
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, TimeChange,
    ::testing::Values(
        ChangeCase{"NextSecond", {At(10, 8, 0), At(9, 8, 0)}, {At(10, 8, 1), At(9, 8, 1)}},
        ChangeCase{"NextMinute", {At(10, 8, 59), At(9, 8, 59)}, {At(10, 9, 0), At(9, 9, 0)}},
        ChangeCase{"AcrossTheDial", {At(3, 0, 0), At(12, 0, 0)}, {At(15, 30, 0), At(0, 0, 45)}},
        // Hands at 12 and 9 o'clock touch the square's edges.
        ChangeCase{"FromTheEdges", {At(0, 45, 0), At(0, 0, 45)}, {At(6, 15, 15), At(6, 15, 15)}},
        ChangeCase{"OneFaceOnly", {At(3, 0, 0), At(12, 0, 0)}, {At(3, 0, 1), At(12, 0, 0)}}),
    [](const auto& test) { return std::string(test.param.name); });

// The saver's own times are always within the day; any other count is the same time of
// day, never a hand looked up outside the sixty.
TEST_F(PictureTest, TimesOutsideTheDayShowTheirTimeOfDay) {
  const std::vector<std::pair<TDaySeconds, TDaySeconds>> cases = {
      {-1, SecondsPerDay - 1},
      {-SecondsPerDay - 59, SecondsPerDay - 59},
      {SecondsPerDay + 61, 61},
      {3 * SecondsPerDay + At(13, 8, 7), At(13, 8, 7)},
      {std::numeric_limits<TDaySeconds>::min(),
       std::numeric_limits<TDaySeconds>::min() % SecondsPerDay + SecondsPerDay},
      {std::numeric_limits<TDaySeconds>::max(),
       std::numeric_limits<TDaySeconds>::max() % SecondsPerDay},
  };
  for (const auto& [outside, inside] : cases) {
    const PixelBuffer expected = Drawn({{inside, inside}});
    EXPECT_EQ(Drawn({{outside, outside}}), expected) << outside;
    // Reached from another second of the same minute.
    const TDaySeconds earlier = inside - inside % 60 + (inside % 60 + 30) % 60;
    EXPECT_EQ(Drawn({{earlier, earlier}, {outside, outside}}), expected) << outside;
  }
}

TEST_F(PictureTest, CapturingAgainAfterHandsWereDrawnLeavesNoGhostHands) {
  TestPicture picture(artwork, "QX0RZV");
  picture.CaptureFaces();
  picture.PaintBoxSekundePaint(At(3, 0, 0), At(15, 30, 0));
  picture.CaptureFaces();  // a resize while hands are showing
  picture.PaintBoxSekundePaint(At(9, 45, 30), At(21, 15, 45));
  EXPECT_EQ(picture.Picture(), Drawn({{At(9, 45, 30), At(21, 15, 45)}}));
}

TEST_F(PictureTest, CapturingAgainRedrawsHandsOfAnUnchangedTime) {
  TestPicture picture(artwork, "");
  picture.CaptureFaces();
  picture.PaintBoxSekundePaint(At(3, 0, 0), At(15, 30, 0));
  const PixelBuffer before = picture.Picture();
  picture.CaptureFaces();
  picture.PaintBoxSekundePaint(At(3, 0, 0), At(15, 30, 0));
  EXPECT_EQ(picture.Picture(), before);
}

// The window repaints only the returned region: every changed pixel must lie in it, and a
// tick that changes nothing must return nothing.
TEST_F(PictureTest, ReturnedRegionCoversEveryChangedPixel) {
  TestPicture picture(artwork, "QX0RZV");
  picture.CaptureFaces();
  PixelBuffer before = picture.Picture();

  struct Step {
    const char* what;
    std::function<void()> change;
    std::pair<TDaySeconds, TDaySeconds> times;
    enum { Changes, Same, Either } pixels;
  };
  const std::vector<Step> steps = {
      {"first tick", [] {}, {At(3, 0, 0), At(15, 30, 0)}, Step::Changes},
      {"same times", [] {}, {At(3, 0, 0), At(15, 30, 0)}, Step::Same},
      {"local moves", [] {}, {At(3, 0, 1), At(15, 30, 0)}, Step::Changes},
      {"utc moves", [] {}, {At(3, 0, 1), At(15, 30, 1)}, Step::Changes},
      {"same again", [] {}, {At(3, 0, 1), At(15, 30, 1)}, Step::Same},
      {"next second", [] {}, {At(3, 0, 2), At(15, 30, 2)}, Step::Changes},
      {"next minute", [] {}, {At(3, 1, 0), At(15, 31, 0)}, Step::Changes},
      {"set back", [] {}, {At(3, 0, 59), At(15, 30, 58)}, Step::Changes},
      {"hours on", [] {}, {At(8, 0, 59), At(11, 30, 58)}, Step::Changes},
      {"second on", [] {}, {At(8, 0, 2), At(11, 30, 2)}, Step::Changes},
      // Redrawn, but to the very same pixels.
      {"recaptured", [&] { picture.CaptureFaces(); }, {At(3, 0, 2), At(15, 30, 2)}, Step::Either},
      {"still", [] {}, {At(3, 0, 2), At(15, 30, 2)}, Step::Same},
  };
  for (const Step& step : steps) {
    step.change();
    const Region region = picture.PaintBoxSekundePaint(step.times.first, step.times.second);
    const PixelBuffer after = picture.Picture();
    EXPECT_TRUE(ChangesWithin(before, after, region)) << step.what;
    EXPECT_TRUE(after.Bounds().Contains(region.BoundingRect())) << step.what;
    if (step.pixels == Step::Changes) {
      EXPECT_NE(before, after) << step.what;
    }
    if (step.pixels == Step::Same) {
      EXPECT_TRUE(region.IsEmpty()) << step.what;
      EXPECT_EQ(before, after) << step.what;
    }
    before = after;
  }
}

// Where the second hand from the centre to this second can ink, its round end included.
Rect SecondHandBox(Face face, int second) {
  const Point c = Centre(face);
  const double angle = (second - 15) * std::numbers::pi / 30;
  const int r = FaceSize / 2;
  const Point tip{c.x + static_cast<int>(std::trunc(std::cos(angle) * r)),
                  c.y + static_cast<int>(std::trunc(std::sin(angle) * r))};
  return Rect::FromEdges(std::min(c.x, tip.x) - 2, std::min(c.y, tip.y) - 2,
                         std::max(c.x, tip.x) + 3, std::max(c.y, tip.y) + 3) &
         Square(face);
}

struct SecondOnlyCase {
  const char* name;
  std::pair<TDaySeconds, TDaySeconds> before;
  std::pair<TDaySeconds, TDaySeconds> after;
};

void PrintTo(const SecondOnlyCase& c, std::ostream* os) {
  *os << c.name;
}

class SecondOnly : public PictureTest, public ::testing::WithParamInterface<SecondOnlyCase> {};

// The minute hand, hour hand and hub stay put within a minute: the screen is told of the
// second hand's old and new places alone, and still of every pixel that changed.
TEST_P(SecondOnly, ReportsOnlyTheSecondHandsOldAndNewBoxes) {
  const SecondOnlyCase& c = GetParam();
  TestPicture picture(artwork, "QX0RZV");
  picture.CaptureFaces();
  picture.PaintBoxSekundePaint(c.before.first, c.before.second);
  const PixelBuffer before = picture.Picture();
  const Region region = picture.PaintBoxSekundePaint(c.after.first, c.after.second);

  PixelSet allowed;
  for (const auto& [face, was, is] : {std::tuple(LocalFace, c.before.first, c.after.first),
                                      std::tuple(UtcFace, c.before.second, c.after.second)}) {
    if (was == is) continue;
    allowed.Add(SecondHandBox(face, was % 60));
    allowed.Add(SecondHandBox(face, is % 60));
  }
  EXPECT_FALSE(region.IsEmpty());
  const Rect beyond = PixelSet(region).Minus(allowed).BoundingRect();
  EXPECT_TRUE(beyond.IsEmpty()) << "reported beyond the second hand: " << beyond.left << ","
                                << beyond.top << " " << beyond.width << "x" << beyond.height;
  EXPECT_TRUE(ChangesWithin(before, picture.Picture(), region));
  EXPECT_EQ(picture.Picture(), Drawn({c.after}));
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, SecondOnly,
    ::testing::Values(
        // At 10:08 the minute hand points to second 8, the hour hand to about second 50.
        SecondOnlyCase{
            "ClearOfTheHands", {At(10, 8, 20), At(4, 8, 20)}, {At(10, 8, 21), At(4, 8, 21)}},
        SecondOnlyCase{
            "OntoTheMinuteHand", {At(10, 8, 7), At(4, 8, 7)}, {At(10, 8, 8), At(4, 8, 8)}},
        SecondOnlyCase{
            "OffTheHourHand", {At(10, 8, 50), At(4, 8, 50)}, {At(10, 8, 51), At(4, 8, 51)}},
        SecondOnlyCase{
            "SetBackInTheMinute", {At(10, 8, 40), At(4, 8, 40)}, {At(10, 8, 5), At(4, 8, 5)}},
        SecondOnlyCase{
            "OneFaceOnly", {At(10, 8, 30), At(4, 8, 30)}, {At(10, 8, 31), At(4, 8, 30)}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PictureTest, HandsStayInsideTheirSquares) {
  // Every minute and second position, each hour: nothing outside both squares changes.
  TestPicture picture(artwork, "");
  picture.CaptureFaces();
  const Region squares = Region(Square(LocalFace)) + Square(UtcFace);
  for (int i = 0; i < 60; ++i) {
    picture.PaintBoxSekundePaint(At(i % 24, i, i), At((i + 7) % 24, 59 - i, (i + 30) % 60));
    ASSERT_TRUE(ChangesWithin(artwork, picture.Picture(), squares)) << "position " << i;
  }
}

// Pixels with any alpha byte, as a toolkit may hand them over: drawn on as opaque, kept.
TEST_F(PictureTest, ArtworkIsKeptAndThePictureIsAnOpaqueCopy) {
  PixelBuffer translucent = artwork;
  for (int y = 0; y < translucent.Height(); ++y) {
    for (int x = 0; x < translucent.Width(); ++x) translucent.At(x, y) &= 0x00FFFFFF;
  }
  const PixelBuffer given = translucent;
  TestPicture picture(translucent, "");
  EXPECT_EQ(picture.Picture(), artwork);
  picture.CaptureFaces();
  picture.PaintBoxSekundePaint(At(3, 0, 0), At(15, 30, 0));
  EXPECT_EQ(translucent, given);
  EXPECT_NE(picture.Picture(), artwork);
}

TEST(ClockPictureArtwork, NoArtworkGivesABlackPicture) {
  TestPicture picture(PixelBuffer(), "");
  EXPECT_EQ(picture.Picture(), PixelBuffer(800, 600, 0xFF000000));
}

TEST(LoadArtwork, IsAnOpaque800By600Picture) {
  const PixelBuffer artwork = ClockPicture::LoadArtwork();
  ASSERT_EQ(artwork.GetSize(), (Size{800, 600}));
  bool opaque = true;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) opaque = opaque && (artwork.At(x, y) >> 24) == 0xFF;
  }
  EXPECT_TRUE(opaque);
}

}  // namespace

namespace {

// Each face as it is meant to look, drawn straight onto the artwork with the canvas, every
// hand and the hub in their order: second, minute, hour, hub.
void DrawFacesOneByOne(PixelBuffer& picture, const PixelBuffer& artwork, TDaySeconds localTime,
                       TDaySeconds utcTime) {
  TestCanvas canvas(picture);
  for (const Face face : {LocalFace, UtcFace}) {
    canvas.CopyRect(Square(face), artwork, Square(face));
    std::uint8_t h = 0, m = 0, s = 0;
    UnpackDaySeconds(face == LocalFace ? localTime : utcTime, h, m, s);
    const Point c = Centre(face);
    const int r = FaceSize / 2;
    const auto hand = [&](double length, double angle) {
      canvas.MoveTo(c.x, c.y);
      canvas.LineTo(c.x + static_cast<int>(std::trunc(std::cos(angle) * length)),
                    c.y + static_cast<int>(std::trunc(std::sin(angle) * length)));
    };
    constexpr double pi = std::numbers::pi;
    canvas.SetClipRect(Square(face));
    canvas.SetPenStyle(PenStyle::Solid);
    canvas.SetBrushStyle(BrushStyle::Solid);
    canvas.SetPenWidth(1);
    canvas.SetPenColor(0x0000FF);
    hand(r, (s - 15) * pi / 30);
    canvas.SetPenColor(0x00FFFF);
    canvas.SetPenWidth(2);
    hand(r, (m - 15) * pi / 30);
    canvas.SetPenWidth(3);
    hand(r * 0.6, (h + m / 60.0 - 3) * pi / 6);
    canvas.SetBrushColor(0x808080);
    canvas.SetPenColor(0x808080);
    canvas.Ellipse(c.x - 2, c.y - 2, c.x + 2, c.y + 2);
    canvas.ClearClipRect();
  }
}

// The picture keeps the upper hands from minute to minute, made in a copy of the face
// square, and stamps them rather than drawing them: at every minute of the dial, and tick
// after tick across minutes and hours, it must show exactly what drawing every hand afresh
// in the picture shows.
TEST_F(PictureTest, FacesMatchEveryHandDrawnAfresh) {
  TestPicture picture(artwork, "QX0RZV");
  picture.CaptureFaces();
  PixelBuffer expected = artwork;
  const auto at = [](int t) { return At(t / 3600, t / 60 % 60, t % 60); };
  const auto check = [&](int local, int utc) {
    picture.PaintBoxSekundePaint(at(local), at(utc));
    DrawFacesOneByOne(expected, artwork, at(local), at(utc));
    for (const Face face : {LocalFace, UtcFace}) {
      if (picture.Picture().Copy(Square(face)) != expected.Copy(Square(face))) {
        ADD_FAILURE() << "face " << face << " at " << local << " / " << utc;
        return false;
      }
    }
    return true;
  };
  // Every minute of twelve hours on both faces, the second hand elsewhere.
  for (int minute = 0; minute < 12 * 60; ++minute) {
    if (!check(minute * 60 + 20, (minute * 60 + 7 * 3600 + 40) % 86400)) return;
  }
  // Every second of a minute on both faces.
  for (int second = 0; second < 60; ++second) {
    if (!check(5 * 3600 + 17 * 60 + second, (9 * 3600 + 44 * 60 + 59 - second) % 86400)) return;
  }
  // Consecutive ticks, through minute and hour changes and midnight.
  for (const int start : {0, 59, 3 * 3600 + 14 * 60 + 50, 11 * 3600 + 59 * 60 + 45,
                          17 * 3600 + 29 * 60 + 58, 23 * 3600 + 59 * 60 + 50}) {
    for (int step = 0; step < 25; ++step) {
      if (!check((start + step) % 86400, (start + 7 * 3600 + 3 * step) % 86400)) return;
    }
  }
  // Whole minutes second by second, the second hand sweeping over the minute hand, the
  // hour hand and the hub wherever they point, into the next minute.
  for (const int minute : {0, 3 * 60 + 15, 6 * 60 + 30, 9 * 60 + 45, 10 * 60 + 8, 12 * 60 - 1}) {
    for (int second = 0; second <= 60; ++second) {
      if (!check(minute * 60 + second, (minute * 60 + 7 * 3600 + 60 - second) % 86400)) return;
    }
  }
  // A clock that is set: back within the minute, by hours to the same minute and second,
  // back a minute, over midnight either way, and one face alone (its offset changed).
  const int t = 10 * 3600 + 8 * 60;
  const std::vector<std::pair<int, int>> jumps = {
      {t + 40, t + 40},
      {t + 5, t + 41},
      {t + 3 * 3600 + 5, t + 42},
      {t + 3 * 3600 + 6, t - 5 * 3600 + 42},
      {t - 8 * 3600 + 6, t - 5 * 3600 + 43},
      {t - 8 * 3600 - 1, t - 5 * 3600 - 17},
      {86399, 0},
      {0, 86399},
      {t + 59, t + 59},
      {t + 59, t + 3600 + 59},
      {t + 7200 + 59, t + 3600 + 59},
      {t + 7200, t + 3600},
  };
  for (const auto& [local, utc] : jumps) {
    if (!check(local, utc)) return;
  }
}

}  // namespace
