// The picture as the Qt canvas draws it on Linux: its wide pens and round ends put the hands
// where the time says, every pixel they change is reported, and the artwork the program
// carries is the one in the sources.
#include <gtest/gtest.h>

#include <QImage>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/clock_picture.h"
#include "core/layout.h"
#include "core/opdate.h"
#include "qt/qt_canvas.h"
#include "qt/qt_convert.h"
#include "tests/core/render_fixture.h"

namespace {

constexpr Pixel Red = 0xFFFF0000;
constexpr Pixel Yellow = 0xFFFFFF00;
constexpr Pixel Grey = 0xFF808080;

class QtHands : public ::testing::TestWithParam<std::tuple<HandsCase, Face>> {};

TEST_P(QtHands, PointWhereTheTimeSays) {
  ExpectHands(MakeCanvas, std::get<0>(GetParam()), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Times, QtHands,
    ::testing::Combine(
        ::testing::Values(
            // Minute hand over second hand, both to (0, -72); hour hand to (0, -43).
            HandsCase{"Noon",
                      At(12, 0, 0),
                      {{0, -72, Yellow},
                       {0, -60, Yellow},
                       {1, -43, Yellow},
                       {1, -44, Artwork},
                       {0, -73, Artwork},
                       {0, 0, Grey},
                       {12, 0, Artwork},
                       {0, 12, Artwork}}},
            HandsCase{"Three",
                      At(3, 0, 0),
                      {{43, 0, Yellow},
                       {30, 0, Yellow},
                       {44, 0, Artwork},
                       {0, -72, Yellow},
                       {0, 0, Grey},
                       {-12, 0, Artwork},
                       {0, 12, Artwork}}},
            // Halfway between 3 and 4: the hour hand ends at (41, 11).
            HandsCase{"HalfPastFifteen",
                      At(15, 30, 0),
                      {{41, 11, Yellow},
                       {20, 5, Yellow},
                       {42, 11, Artwork},
                       {41, 12, Artwork},
                       {0, 72, Yellow},
                       {0, 50, Yellow},
                       {0, -72, Red},
                       {0, -40, Red},
                       {0, 0, Grey},
                       {-12, 0, Artwork}}},
            HandsCase{"SecondFortyFive",
                      At(0, 0, 45),
                      {{-72, 0, Red},
                       {-71, 0, Red},
                       {-40, 0, Red},
                       {-73, 0, Artwork},
                       {-72, 1, Artwork},
                       {-50, -1, Artwork},
                       {0, -72, Yellow},
                       {0, 0, Grey}}},
            // The minute hand is two pixels wide; nothing of it spills out of the square.
            HandsCase{"MinuteFortyFive",
                      At(0, 45, 0),
                      {{-72, 0, Yellow}, {-73, 0, Artwork}, {-73, 1, Artwork}, {0, 0, Grey}}},
            // Hub ring over all three hands where they meet.
            HandsCase{"HubOverHands",
                      At(6, 30, 30),
                      {{0, 0, Grey}, {1, 1, Grey}, {-1, -1, Grey}, {0, 72, Yellow}}}),
        ::testing::Values(LocalFace, UtcFace)),
    [](const auto& test) {
      return std::string(std::get<0>(test.param).name) +
             (std::get<1>(test.param) == LocalFace ? "_Local" : "_Utc");
    });

// Qt's pens reach further than a line's end points: tick after tick, through minutes, hours
// and set clocks, every pixel that changes must still lie in the region reported.
TEST(QtPicture, EveryChangedPixelIsReported) {
  ClockPicture picture(MakeCanvas, SyntheticArtwork(), "QX0RZV");
  picture.CaptureFaces();
  PixelBuffer before = picture.Picture();
  const std::vector<std::pair<int, int>> ticks = {{0, 0},
                                                  {1, 1},
                                                  {59, 59},
                                                  {60, 60},
                                                  {10 * 3600 + 8 * 60 + 7, 0},
                                                  {10 * 3600 + 8 * 60 + 8, 1},
                                                  {45 * 60, 45},
                                                  {6 * 3600 + 30 * 60 + 30, 15 * 60 + 15},
                                                  {86399, 43200},
                                                  {12 * 3600, 86399},
                                                  {3 * 3600 + 45 * 60 + 45, 9 * 3600}};
  for (const auto& [local, utc] : ticks) {
    const Region region = picture.PaintBoxSekundePaint(local, utc);
    EXPECT_TRUE(ChangesWithin(before, picture.Picture(), region)) << local << " / " << utc;
    before = picture.Picture();
  }
}

TEST(LoadArtwork, IsTheArtworkInTheSources) {
  const QImage artwork = ToQImage(ClockPicture::LoadArtwork());
  EXPECT_EQ(artwork.format(), QImage::Format_RGB32);
  const QImage file(QStringLiteral(DUALCLOCK_SOURCE_DIR "/core/assets/bild.png"));
  if (file.isNull()) GTEST_SKIP() << "no artwork in this checkout";
  EXPECT_EQ(artwork, file.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
