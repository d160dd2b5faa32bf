// The saver's rules without a screen: a fake presentation stands in for the window and
// records what the saver asks of it.
#include "core/hauptwin.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/clock_picture.h"
#include "core/layout.h"
#include "core/opdate.h"
#include "core/settings_format.h"
#include "tests/core/hauptwin_fixture.h"
#include "tests/core/render_fixture.h"
#include "tests/support/test_canvas.h"

namespace {

class HauptwinTest : public SaverTest {
 protected:
  static void Arm(THauptwin& w) {
    while (w.TickCount() < 5) w.TimerUhrTimer();
  }

  FakePresentation screen_;
};

struct SettingsCase {
  const char* name;
  std::optional<std::string> file;  // none: no settings file
  std::string caption;
  int localOffset;
  int utcOffset;
};

void PrintTo(const SettingsCase& c, std::ostream* os) {
  *os << c.name;
}

class HauptwinSettings : public HauptwinTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(HauptwinSettings, CreationTakesTheCaptionAndOffsetsFromTheFile) {
  const SettingsCase& c = GetParam();
  THauptwin w(screen_, c.file ? ParseSettings(*c.file) : SettingsRecord{});
  EXPECT_EQ(w.CaptionText(), c.caption);
  EXPECT_EQ(w.Offsets().LocalOffsetHours, c.localOffset);
  EXPECT_EQ(w.Offsets().UtcOffsetHours, c.utcOffset);
}

INSTANTIATE_TEST_SUITE_P(
    Hauptwin, HauptwinSettings,
    ::testing::Values(SettingsCase{"NoFile", std::nullopt, "QX0RZV", 0, -1},
                      SettingsCase{"AllThreeLines", "DL0ABC\r\n2\r\n-3\r\n", "DL0ABC", 2, -3},
                      SettingsCase{"Windows1252Caption",
                                   "K\xC4"
                                   "0X\r\n",
                                   "K\xC4"
                                   "0X",
                                   0, -1},
                      SettingsCase{"EmptyFile", "", "QX0RZV", 0, -1},
                      SettingsCase{"EmptyOffsetLines", "A\r\n\r\n\r\n", "A", 0, -1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(HauptwinTest, CreationHandsOverThePictureAndStartsThe300msTimer) {
  {
    THauptwin w(screen_, SettingsRecord{});
    EXPECT_EQ(screen_.events, &w);
    ASSERT_NE(screen_.picture, nullptr);
    EXPECT_EQ(screen_.picture->GetSize(), (Size{800, 600}));
    EXPECT_EQ(screen_.timerInterval, 300);
    EXPECT_TRUE(screen_.timerEnabled);
    EXPECT_TRUE(w.TimerEnabled());
    EXPECT_EQ(w.TickCount(), 0);
  }
  // Gone with the saver, so that a late event or repaint cannot reach freed memory.
  EXPECT_EQ(screen_.events, nullptr);
  EXPECT_EQ(screen_.picture, nullptr);
}

// The layout's rules apply to the screen's own pixels, whatever its size.
TEST_F(HauptwinTest, ResizePlacesThePictureForTheScreensPixels) {
  const struct {
    Size screen;
    ImageRect place;
  } cases[] = {
      {{800, 600}, {0, 0, 800, 600}},
      {{1280, 1024}, {0, 32, 1280, 960}},
      {{1920, 1080}, {240, 0, 1440, 1080}},
      {{3200, 2400}, {0, 0, 3200, 2400}},
  };
  for (const auto& c : cases) {
    FakePresentation screen;
    screen.screen = c.screen;
    THauptwin w(screen, SettingsRecord{});
    screen.Show();
    ASSERT_TRUE(screen.place.has_value());
    EXPECT_EQ(screen.place->left, c.place.left) << c.screen.width;
    EXPECT_EQ(screen.place->top, c.place.top) << c.screen.width;
    EXPECT_EQ(screen.place->width, c.place.width) << c.screen.width;
    EXPECT_EQ(screen.place->height, c.place.height) << c.screen.width;
    EXPECT_TRUE(w.FacesCaptured());
    // The compiled-in artwork is 800 x 600 for every size: the screen stretches it.
    ASSERT_NE(screen.picture, nullptr);
    EXPECT_EQ(screen.picture->GetSize(), (Size{800, 600})) << c.screen.width;
  }
}

// Shown larger than 800 x 600, the picture is drawn at the size it is shown, from artwork
// asked for at that size once the old picture is gone, and handed over before it is placed;
// smaller, at 800 x 600. A new layout of the same size keeps the picture.
TEST_F(HauptwinTest, ThePictureIsDrawnAtTheSizeItIsShown) {
  std::vector<Size> asked;
  bool oldPictureKept = false;
  const PixelBuffer artwork = SyntheticArtwork();
  const auto artworkAt = [&](Size size) {
    return size == artwork.GetSize() ? artwork : Upscaled(artwork, size);
  };
  THauptwin w(screen_, SettingsRecord{"A0", "2", "-3"}, [&](Size size) {
    asked.push_back(size);
    if (screen_.picture != nullptr) oldPictureKept = true;
    return artworkAt(size);
  });
  EXPECT_EQ(asked, (std::vector<Size>{{800, 600}}));
  asked.clear();
  const struct {
    Size screen;
    Size picture;
    bool asks;
  } steps[] = {
      {{1920, 1080}, {1440, 1080}, true},
      {{1920, 1080}, {1440, 1080}, false},  // laid out again, the same size
      {{3840, 2160}, {2880, 2160}, true},
      {{640, 480}, {800, 600}, true},  // shown smaller: drawn at 800 x 600
      {{1024, 768}, {1024, 768}, true},
      {{1200, 600}, {800, 600}, true},  // a wide screen's height: 800 x 600 shown as it is
      {{800, 600}, {800, 600}, false},
  };
  bool shown = false;
  for (const auto& step : steps) {
    screen_.screen = step.screen;
    if (shown) {
      screen_.events->FormResize();
    } else {
      screen_.Show();
      shown = true;
    }
    const std::string at =
        std::to_string(step.screen.width) + " x " + std::to_string(step.screen.height);
    EXPECT_EQ(asked, step.asks ? std::vector<Size>{step.picture} : std::vector<Size>{}) << at;
    asked.clear();
    ASSERT_NE(screen_.picture, nullptr) << at;
    EXPECT_EQ(screen_.picture->GetSize(), step.picture) << at;
    EXPECT_EQ(screen_.pictureWhenPlaced, step.picture) << at;
    EXPECT_EQ(w.CaptionText(), "A0") << at;
    EXPECT_TRUE(w.FacesCaptured()) << at;

    w.TimerUhrTimer();
    const ClockParts reading = FixedClock().local;
    ClockPicture expected(MakeTestCanvas, artworkAt(step.picture), "A0");
    expected.CaptureFaces();
    expected.PaintBoxSekundePaint(ZoneTime(reading, 2), ZoneTime(reading, -3));
    EXPECT_TRUE(*screen_.picture == expected.Picture()) << at;
    EXPECT_TRUE(screen_.picture->Bounds().Contains(screen_.shown.back().BoundingRect())) << at;
  }
  EXPECT_FALSE(oldPictureKept);
}

// The first tick after the layout shows the faces and the caption; a tick at the same
// time shows nothing new; a second later only the faces change.
TEST_F(HauptwinTest, TicksShowWhatChanged) {
  THauptwin w(screen_, SettingsRecord{});
  screen_.Show();
  ASSERT_EQ(screen_.shown.size(), 1u);
  const Rect first = screen_.shown[0].BoundingRect();
  EXPECT_TRUE(first.Contains(Rect{416, 415, 145, 145}));
  EXPECT_TRUE(first.Contains(Rect{616, 415, 145, 145}));
  EXPECT_LT(first.top, 100) << "the caption was not shown";

  w.TimerUhrTimer();
  ASSERT_EQ(screen_.shown.size(), 2u);
  EXPECT_TRUE(screen_.shown[1].IsEmpty());

  ++g_clockSeconds;
  w.TimerUhrTimer();
  ASSERT_EQ(screen_.shown.size(), 3u);
  const Rect moved = screen_.shown[2].BoundingRect();
  EXPECT_FALSE(moved.IsEmpty());
  EXPECT_GE(moved.top, 415) << "the caption was shown again";
}

// A clock that moves on a second at every reading: both faces must still show the same
// reading, each shifted by its own offset, or at a second's boundary they disagree.
TEST_F(HauptwinTest, ATickReadsTheClockOnceForBothFaces) {
  SetClockSource(&AdvancingClock);
  const SettingsRecord settings{"A", "2", "-3"};
  THauptwin w(screen_, settings);
  screen_.Show();
  ASSERT_TRUE(w.FacesCaptured());
  ASSERT_NE(screen_.picture, nullptr);
  const ClockParts reading = FixedClock().local;  // the last reading taken

  ClockPicture expected(MakeTestCanvas, ClockPicture::LoadArtwork(), "A");
  expected.CaptureFaces();
  expected.PaintBoxSekundePaint(ZoneTime(reading, 2), ZoneTime(reading, -3));
  EXPECT_TRUE(*screen_.picture == expected.Picture());
}

// Without a UTC offset the right face shows UTC, not the computer's clock shifted.
TEST_F(HauptwinTest, WithoutAUtcOffsetTheUtcFaceShowsUtc) {
  THauptwin w(screen_, SettingsRecord{"A", "1", std::nullopt});
  screen_.Show();
  ASSERT_NE(screen_.picture, nullptr);
  const ClockReading reading = FixedClock();

  ClockPicture expected(MakeTestCanvas, ClockPicture::LoadArtwork(), "A");
  expected.CaptureFaces();
  expected.PaintBoxSekundePaint(ZoneTime(reading.local, 1), ClockSeconds(reading.utc));
  EXPECT_TRUE(*screen_.picture == expected.Picture());
}

TEST_F(HauptwinTest, TheKeyboardGrabIsRetriedOnTicksUntilItSucceeds) {
  screen_.grabFailures = 3;
  THauptwin w(screen_, SettingsRecord{});
  for (int i = 0; i < 10; ++i) w.TimerUhrTimer();
  EXPECT_EQ(screen_.grabRequests, 4);
}

// 2000 ticks are ten minutes: a keyboard held that long is still asked for, and the
// trouble is said once.
TEST_F(HauptwinTest, AKeyboardHeldElsewhereIsAskedForAsLongAsItRunsAndSaidOnce) {
  const struct {
    const char* name;
    int failures;
    bool unavailable;
    bool notNeeded;
    int requests;
    const char* said;
  } cases[] = {
      {"grabbed at once", 0, false, false, 1, ""},
      {"a display that gives keys to the focused window", 0, false, true, 1, ""},
      {"held for minutes", 1000, false, false, 1001,
       "dualclock: the keyboard could not be grabbed; until it is, keys may go to other "
       "windows\n"},
      {"a display that cannot grab", 0, true, false, 1,
       "dualclock: this display does not let the saver grab the keyboard\n"},
  };
  for (const auto& c : cases) {
    FakePresentation screen;
    screen.grabFailures = c.failures;
    screen.grabUnavailable = c.unavailable;
    screen.grabNotNeeded = c.notNeeded;
    THauptwin w(screen, SettingsRecord{});
    testing::internal::CaptureStderr();
    for (int i = 0; i < 20000 && screen.grabRequests <= c.failures; ++i) w.TimerUhrTimer();
    for (int i = 0; i < 100; ++i) w.TimerUhrTimer();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.name;
    EXPECT_EQ(screen.grabRequests, c.requests) << c.name;
  }
}

TEST_F(HauptwinTest, AnyKeyClosesItArmedOrNot) {
  const ShiftState modifiers[] = {ShiftState{}, ShiftState{.shift = true},
                                  ShiftState{.control = true}};
  for (const bool armed : {false, true}) {
    for (const ShiftState m : modifiers) {
      FakePresentation screen;
      THauptwin w(screen, SettingsRecord{});
      screen.Show();
      if (armed) Arm(w);
      w.FormKeyDown(38, m);
      EXPECT_EQ(screen.closes, 1) << armed << " " << m.shift << m.control;
    }
  }
}

TEST_F(HauptwinTest, MovementOverThePictureClosesItOnlyOnceArmed) {
  THauptwin w(screen_, SettingsRecord{});
  screen_.Show();
  while (w.TickCount() < 4) {
    w.bildMouseMove(ShiftState{}, 10 * w.TickCount(), 20);
    EXPECT_EQ(screen_.closes, 0) << "closed at tick " << int(w.TickCount());
    w.TimerUhrTimer();
  }
  w.TimerUhrTimer();
  ASSERT_EQ(w.TickCount(), 5);
  w.bildMouseMove(ShiftState{}, 300, 200);
  EXPECT_EQ(screen_.closes, 1);
  EXPECT_FALSE(screen_.timerEnabled);
  EXPECT_FALSE(w.TimerEnabled());
}

}  // namespace

namespace {

// Show, paint and timer events all count towards arming; the timer goes over to the
// wall-clock second exactly when movement starts to close the saver, and only once.
TEST_F(HauptwinTest, TheTimerFollowsTheSecondFromTheFifthTickOn) {
  THauptwin w(screen_, SettingsRecord{});
  screen_.Show();  // FormShow: the first tick
  w.FormPaint();
  w.TimerUhrTimer();
  w.FormPaint();
  ASSERT_EQ(w.TickCount(), 4);
  EXPECT_EQ(screen_.timerOnSecondRequests, 0);
  EXPECT_FALSE(w.TimerOnSecond());
  w.bildMouseMove(ShiftState{}, 5, 5);
  EXPECT_EQ(screen_.closes, 0);
  w.TimerUhrTimer();
  EXPECT_EQ(screen_.timerOnSecondRequests, 1);
  EXPECT_TRUE(w.TimerOnSecond());
  EXPECT_EQ(w.TimerInterval(), 300);  // what the 300 ms timer was is kept
  for (int i = 0; i < 10; ++i) w.TimerUhrTimer();
  w.FormPaint();
  EXPECT_EQ(screen_.timerOnSecondRequests, 1);
  w.bildMouseMove(ShiftState{}, 9, 9);
  EXPECT_EQ(screen_.closes, 1);
}

// The grab's retries are counted in ticks of 300 ms: while another client holds the
// keyboard, the ticks stay that frequent.
TEST_F(HauptwinTest, TheTimerStaysAt300msUntilTheKeyboardIsGrabbed) {
  screen_.grabFailures = 7;
  THauptwin w(screen_, SettingsRecord{});
  screen_.Show();
  Arm(w);
  while (screen_.grabRequests <= screen_.grabFailures) {
    EXPECT_EQ(screen_.timerOnSecondRequests, 0) << "after " << screen_.grabRequests << " asks";
    w.TimerUhrTimer();
  }
  EXPECT_EQ(screen_.timerOnSecondRequests, 1);
}

}  // namespace
