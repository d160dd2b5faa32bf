// What the X11 presentation makes of the server's monitors, pixels and key states.
#include "x11/x11_choices.h"

#include <gtest/gtest.h>

#include <QRegion>
#include <bit>
#include <vector>

namespace {

TEST(ChooseMonitors, TheClockGoesOnThePrimaryAndEveryOtherPixelIsCoveredBlack) {
  const struct {
    const char* name;
    std::vector<MonitorInfo> monitors;
    QRect clock;
    QRegion black;
    QSize screen = {3840, 1200};
  } cases[] = {
      {"no monitors: the whole screen", {}, {0, 0, 3840, 1200}, {}},
      {"one covering the screen", {{{0, 0, 3840, 1200}, true}}, {0, 0, 3840, 1200}, {}},
      {"one, the screen wider",
       {{{0, 0, 1920, 1200}, true}},
       {0, 0, 1920, 1200},
       QRegion(1920, 0, 1920, 1200)},
      {"primary on the right, the left one taller",
       {{{0, 0, 1920, 1200}, false}, {{1920, 0, 1920, 1080}, true}},
       {1920, 0, 1920, 1080},
       QRegion(0, 0, 1920, 1200) + QRegion(1920, 1080, 1920, 120)},
      {"no primary: the one at the origin",
       {{{1920, 0, 1920, 1200}, false}, {{0, 0, 1920, 1200}, false}},
       {0, 0, 1920, 1200},
       QRegion(1920, 0, 1920, 1200)},
      {"no primary and none at the origin: the first",
       {{{100, 0, 800, 600}, false}, {{900, 0, 800, 600}, false}},
       {100, 0, 800, 600},
       QRegion(0, 0, 3840, 1200) - QRegion(100, 0, 800, 600)},
      {"a clone of the primary",
       {{{0, 0, 1920, 1200}, true}, {{0, 0, 1920, 1200}, false}, {{1920, 0, 1920, 1200}, false}},
       {0, 0, 1920, 1200},
       QRegion(1920, 0, 1920, 1200)},
      {"others overlapping each other",
       {{{0, 0, 1920, 1200}, true}, {{1920, 0, 1000, 800}, false}, {{2400, 0, 1440, 900}, false}},
       {0, 0, 1920, 1200},
       QRegion(1920, 0, 1920, 1200)},
      {"one screen split in two, its own monitor still listed",
       {{{0, 0, 3840, 1200}, false}, {{0, 0, 1920, 1200}, true}, {{1920, 0, 1920, 1200}, false}},
       {0, 0, 1920, 1200},
       QRegion(1920, 0, 1920, 1200)},
      {"split in two, no primary",
       {{{0, 0, 3840, 1200}, false}, {{0, 0, 1920, 1200}, false}, {{1920, 0, 1920, 1200}, false}},
       {0, 0, 1920, 1200},
       QRegion(1920, 0, 1920, 1200)},
      {"empty monitors are ignored",
       {{{0, 0, 0, 0}, true}, {{0, 0, 1920, 1200}, false}},
       {0, 0, 1920, 1200},
       QRegion(1920, 0, 1920, 1200)},
      // The primary half gone, the output's own monitor is back around the other half.
      {"the output's own monitor around the one left",
       {{{0, 0, 1920, 1080}, true}, {{960, 0, 960, 1080}, false}},
       {960, 0, 960, 1080},
       QRegion(0, 0, 960, 1080),
       {1920, 1080}},
      {"another overlapping the clock's monitor",
       {{{0, 0, 1920, 1080}, true}, {{960, 0, 1920, 1080}, false}},
       {0, 0, 1920, 1080},
       QRegion(1920, 0, 960, 1080),
       {2880, 1080}},
      {"a monitor beyond the screen is covered too",
       {{{0, 0, 1920, 1080}, true}, {{1920, 0, 1920, 1080}, false}},
       {0, 0, 1920, 1080},
       QRegion(1920, 0, 1920, 1080),
       {1920, 1080}},
  };
  for (const auto& c : cases) {
    const MonitorChoice choice = ChooseMonitors(c.monitors, c.screen);
    EXPECT_EQ(choice.clock, c.clock) << c.name;
    QRegion black;
    for (const QRect& r : choice.others) {
      EXPECT_FALSE(r.intersects(choice.clock)) << c.name << ": black over the clock";
      EXPECT_FALSE(black.intersects(r)) << c.name << ": two black windows overlap";
      black += r;
    }
    EXPECT_EQ(black, c.black) << c.name;
  }
}

TEST(ChoosePixelLayout, OnlyTrueColourIn32BitsIsDrawn) {
  const bool lsb = std::endian::native == std::endian::little;
  EXPECT_EQ(ChoosePixelLayout(32, 0xFF0000, 0xFF00, 0xFF, lsb), PixelLayout::Direct);
  EXPECT_EQ(ChoosePixelLayout(32, 0xFF0000, 0xFF00, 0xFF, !lsb), PixelLayout::ByteSwapped);
  EXPECT_EQ(ChoosePixelLayout(16, 0xF800, 0x7E0, 0x1F, lsb), PixelLayout::Unsupported);
  EXPECT_EQ(ChoosePixelLayout(24, 0xFF0000, 0xFF00, 0xFF, lsb), PixelLayout::Unsupported);
  EXPECT_EQ(ChoosePixelLayout(32, 0xFF, 0xFF00, 0xFF0000, lsb), PixelLayout::Unsupported);
}

TEST(ModifiersFromState, ReadsShiftControlAltAndSuper) {
  EXPECT_EQ(ModifiersFromState(0), Qt::NoModifier);
  EXPECT_EQ(ModifiersFromState(0x01), Qt::ShiftModifier);
  EXPECT_EQ(ModifiersFromState(0x02), Qt::NoModifier);  // caps lock is no modifier
  EXPECT_EQ(ModifiersFromState(0x04 | 0x08), Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(ModifiersFromState(0x40 | 0x100), Qt::MetaModifier);  // a button held too
}

TEST(PointerMoved, OnlyADifferentPlaceCounts) {
  std::optional<QPoint> last;
  EXPECT_FALSE(PointerMoved(&last, {10, 10})) << "nothing seen before";
  EXPECT_FALSE(PointerMoved(&last, {10, 10})) << "the server's own motion at the same place";
  EXPECT_TRUE(PointerMoved(&last, {11, 10}));
  EXPECT_TRUE(PointerMoved(&last, {11, 9}));
  EXPECT_FALSE(PointerMoved(&last, {11, 9}));
  EXPECT_EQ(last, QPoint(11, 9));
}

TEST(DebugRequested, AnyValueButEmptyOrZero) {
  EXPECT_FALSE(DebugRequested(nullptr));
  EXPECT_FALSE(DebugRequested(""));
  EXPECT_FALSE(DebugRequested("0"));
  EXPECT_TRUE(DebugRequested("1"));
  EXPECT_TRUE(DebugRequested("yes"));
}

TEST(XErrorLog, SaysEachKindOnce) {
  XErrorLog log;
  EXPECT_EQ(log.Note(3, 12, 0), "X error BadWindow (3) from request 12");
  EXPECT_EQ(log.Note(3, 12, 0), std::nullopt);
  EXPECT_EQ(log.Note(3, 12, 7), std::nullopt) << "the minor code of a core request is no kind";
  EXPECT_EQ(log.Note(9, 12, 0), "X error BadDrawable (9) from request 12");
  EXPECT_EQ(log.Note(3, 72, 0), "X error BadWindow (3) from request 72");
  EXPECT_EQ(log.Note(147, 140, 42), "X error 147 from request 140.42");
  EXPECT_EQ(log.Note(0, 1, 0), "X error 0 from request 1");
}

}  // namespace
