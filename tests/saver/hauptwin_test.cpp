// The saver's rules without a screen: a fake presentation stands in for the window and
// records what the saver asks of it.
#include "saver/hauptwin.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "saver/layout.h"
#include "saver/presentation.h"
#include "tests/saver/saver_fixture.h"
#include "time/opdate.h"

namespace {

// Stands in for the window. Every call the saver makes is recorded in a public field, and
// GrabKeyboard answers as the test sets grabFailures and grabUnavailable.
class FakePresentation : public Presentation {
 public:
  void SetEvents(PresentationEvents* e) override { events = e; }
  QSize ScreenSize() const override { return screen; }
  void PlaceImage(const ImageRect& p) override { place = p; }
  void SetPicture(const QImage* p) override { picture = p; }
  void ShowChanged(const QRegion& region) override { shown.push_back(region); }
  void SetTimer(int interval, bool enabled) override {
    timerInterval = interval;
    timerEnabled = enabled;
  }
  Grab GrabKeyboard() override {
    ++grabRequests;
    if (grabUnavailable) return Grab::Unavailable;
    // The first grabFailures requests answer NotYet and every later one Grabbed; with grabFailures
    // = 3, the fourth request succeeds.
    return grabRequests > grabFailures ? Grab::Grabbed : Grab::NotYet;
  }
  // Resize comes before show, so the layout exists when the show tick draws. events is
  // dereferenced, so a saver must already have been created on this presentation.
  void Show() override {
    events->FormResize();
    events->FormShow();
  }
  // Only counts: nothing is hidden, so tests read closes instead of visibility.
  void Close() override { ++closes; }

  PresentationEvents* events = nullptr;
  QSize screen{800, 600};
  std::optional<ImageRect> place;
  const QImage* picture = nullptr;
  std::vector<QRegion> shown;
  int timerInterval = 0;
  bool timerEnabled = false;
  int grabRequests = 0;
  int grabFailures = 0;
  bool grabUnavailable = false;
  int closes = 0;
};

class HauptwinTest : public SaverTest {
 protected:
  // Replaces the settings file's contents; the file is closed when file leaves scope.
  void WriteSettings(const QByteArray& content) {
    QFile file(QString::fromStdString(SettingsFile()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  // Calls the timer handler until the count reaches five, which these tests treat as armed.
  static void Arm(THauptwin& w) {
    while (w.TickCount() < 5) w.TimerUhrTimer();
  }

  QTemporaryDir dir_;
  FakePresentation screen_;
};

struct SettingsCase {
  const char* name;
  std::optional<QByteArray> file;
  std::string caption;
  int localOffset;
  int utcOffset;
};

void PrintTo(const SettingsCase& c, std::ostream* os) {
  *os << c.name;
}

class HauptwinSettings : public HauptwinTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(HauptwinSettings, CreationLoadsTheCaptionAndOffsets) {
  const SettingsCase& c = GetParam();
  if (c.file) WriteSettings(*c.file);
  THauptwin w(screen_, SettingsFile());
  EXPECT_EQ(w.CaptionText(), c.caption);
  // The offsets are read back from globals that the saver sets while loading the file.
  EXPECT_EQ(LocalOffsetHours, c.localOffset);
  // NoFile and EmptyFile give the same defaults. The Windows-1252 case expects the caption's bytes
  // kept exactly as in the file.
  EXPECT_EQ(UtcOffsetHours, c.utcOffset);
}

INSTANTIATE_TEST_SUITE_P(
    Hauptwin, HauptwinSettings,
    ::testing::Values(SettingsCase{"NoFile", std::nullopt, "QX0RZV", 0, -1},
                      SettingsCase{"AllThreeLines", QByteArray("DL0ABC\r\n2\r\n-3\r\n"), "DL0ABC",
                                   2, -3},
                      SettingsCase{"Windows1252Caption",
                                   QByteArray("K\xC4"
                                              "0X\r\n"),
                                   "K\xC4"
                                   "0X",
                                   0, -1},
                      SettingsCase{"EmptyFile", QByteArray(), "QX0RZV", 0, -1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(HauptwinTest, CreationHandsOverThePictureAndStartsThe300msTimer) {
  {
    THauptwin w(screen_, SettingsFile());
    // The saver registers itself for events and hands over a picture the size of the 800 x 600
    // screen.
    EXPECT_EQ(screen_.events, &w);
    ASSERT_NE(screen_.picture, nullptr);
    EXPECT_EQ(screen_.picture->size(), QSize(800, 600));
    EXPECT_EQ(screen_.timerInterval, 300);
    EXPECT_TRUE(screen_.timerEnabled);
    EXPECT_TRUE(w.TimerEnabled());
    EXPECT_EQ(w.TickCount(), 0);
  }
  // Gone with the saver, so that a late event or repaint cannot reach freed memory.
  EXPECT_EQ(screen_.events, nullptr);
  EXPECT_EQ(screen_.picture, nullptr);
}

// Show and paint events tick exactly like the timer; the count stops at five.
TEST_F(HauptwinTest, ShowAndPaintTickAndTheCountStopsAtFive) {
  THauptwin w(screen_, SettingsFile());
  // Called directly: screen_.Show was not, so nothing has been laid out.
  w.FormShow();
  EXPECT_EQ(w.TickCount(), 1);
  w.FormPaint();
  EXPECT_EQ(w.TickCount(), 2);
  // Not yet laid out, so nothing was drawn; the ticks counted all the same.
  EXPECT_FALSE(w.FacesCaptured());
  // Nothing was drawn, so no region was shown despite two ticks.
  EXPECT_TRUE(screen_.shown.empty());
  // Sends 300 timer ticks once the count is at 2; it stops at 5.
  for (int i = 0; i < 300; ++i) w.TimerUhrTimer();
  EXPECT_EQ(w.TickCount(), 5);
}

// The layout's rules apply to the screen's own pixels, whatever its size.
TEST_F(HauptwinTest, ResizePlacesThePictureForTheScreensPixels) {
  // Placement per screen keeps 4:3 and centres the picture. 1920 x 1080 gives 1080 × 4 / 3 = 1440
  // wide at (1920 - 1440) / 2 = 240, and 1280 x 1024 gives 1280 × 3 / 4 = 960 high at (1024 - 960)
  // / 2 = 32; 800 x 600 and 3200 x 2400 fill the screen.
  const struct {
    QSize screen;
    ImageRect place;
  } cases[] = {
      {{800, 600}, {0, 0, 800, 600}},
      {{1280, 1024}, {0, 32, 1280, 960}},
      {{1920, 1080}, {240, 0, 1440, 1080}},
      {{3200, 2400}, {0, 0, 3200, 2400}},
  };
  for (const auto& c : cases) {
    // A fresh presentation per case, since the saver is created on its screen size.
    FakePresentation screen;
    screen.screen = c.screen;
    THauptwin w(screen, SettingsFile());
    // Show runs resize and then show, which lays out the picture and captures the faces.
    screen.Show();
    ASSERT_TRUE(screen.place.has_value());
    EXPECT_EQ(screen.place->left, c.place.left) << c.screen.width();
    EXPECT_EQ(screen.place->top, c.place.top) << c.screen.width();
    EXPECT_EQ(screen.place->width, c.place.width) << c.screen.width();
    EXPECT_EQ(screen.place->height, c.place.height) << c.screen.width();
    EXPECT_TRUE(w.FacesCaptured());
  }
}

// The first tick after the layout shows the faces and the caption; a tick at the same
// time shows nothing new; a second later only the faces change.
TEST_F(HauptwinTest, TicksShowWhatChanged) {
  THauptwin w(screen_, SettingsFile());
  screen_.Show();
  // The tick from Show's own show event produces the first shown region.
  ASSERT_EQ(screen_.shown.size(), 1u);
  const QRect first = screen_.shown[0].boundingRect();
  // Both 145-pixel squares at y 415 must lie in the first region, and the region must reach above
  // y 100, where the caption is.
  EXPECT_TRUE(first.contains(QRect(416, 415, 145, 145)));
  EXPECT_TRUE(first.contains(QRect(616, 415, 145, 145)));
  EXPECT_LT(first.top(), 100) << "the caption was not shown";

  // Within the same clock second the tick still reports a region, but an empty one.
  w.TimerUhrTimer();
  ASSERT_EQ(screen_.shown.size(), 2u);
  EXPECT_TRUE(screen_.shown[1].isEmpty());

  // Advances the saver's clock by one second.
  ++g_clockSeconds;
  w.TimerUhrTimer();
  ASSERT_EQ(screen_.shown.size(), 3u);
  const QRect moved = screen_.shown[2].boundingRect();
  EXPECT_FALSE(moved.isEmpty());
  EXPECT_GE(moved.top(), 415) << "the caption was shown again";
}

TEST_F(HauptwinTest, TheKeyboardGrabIsRetriedOnTicksUntilItSucceeds) {
  screen_.grabFailures = 3;
  THauptwin w(screen_, SettingsFile());
  for (int i = 0; i < 10; ++i) w.TimerUhrTimer();
  // Four requests in all: three answered NotYet, then one Grabbed, and none in the remaining six
  // ticks.
  EXPECT_EQ(screen_.grabRequests, 4);
}

// 2000 ticks are ten minutes: a keyboard held that long is still asked for, and the
// trouble is said once.
TEST_F(HauptwinTest, AKeyboardHeldElsewhereIsAskedForAsLongAsItRunsAndSaidOnce) {
  const struct {
    const char* name;
    int failures;
    bool unavailable;
    int requests;
    const char* said;
  } cases[] = {
      {"grabbed at once", 0, false, 1, ""},
      {"held for minutes", 1000, false, 1001,
       "dualclock: the keyboard could not be grabbed; until it is, keys may go to other "
       "windows\n"},
      {"a display that cannot grab", 0, true, 1,
       "dualclock: this display does not let the saver grab the keyboard\n"},
  };
  for (const auto& c : cases) {
    FakePresentation screen;
    screen.grabFailures = c.failures;
    screen.grabUnavailable = c.unavailable;
    THauptwin w(screen, SettingsFile());
    // Capture starts only around the ticks, so only what they print is compared.
    testing::internal::CaptureStderr();
    // Ticks until there has been one request more than the failures, capped at 20000; with 1000
    // failures that is 1001 requests.
    for (int i = 0; i < 20000 && screen.grabRequests <= c.failures; ++i) w.TimerUhrTimer();
    // 100 more ticks check that no further request or message follows.
    for (int i = 0; i < 100; ++i) w.TimerUhrTimer();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.name;
    EXPECT_EQ(screen.grabRequests, c.requests) << c.name;
  }
}

TEST_F(HauptwinTest, AnyKeyClosesItArmedOrNot) {
  const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier,
                                             Qt::ControlModifier};
  for (const bool armed : {false, true}) {
    for (const Qt::KeyboardModifiers m : modifiers) {
      FakePresentation screen;
      THauptwin w(screen, SettingsFile());
      screen.Show();
      if (armed) Arm(w);
      // One key with each modifier, before and after arming, must close it exactly once.
      w.FormKeyDown(38, m);
      EXPECT_EQ(screen.closes, 1) << armed << " " << m.toInt();
    }
  }
}

TEST_F(HauptwinTest, MovementOverThePictureClosesItOnlyOnceArmed) {
  THauptwin w(screen_, SettingsFile());
  screen_.Show();
  // Show gave tick 1, so moves at ticks 1, 2 and 3 must not close it.
  while (w.TickCount() < 4) {
    w.bildMouseMove(Qt::NoModifier, 10 * w.TickCount(), 20);
    EXPECT_EQ(screen_.closes, 0) << "closed at tick " << int(w.TickCount());
    w.TimerUhrTimer();
  }
  // The fifth tick arms it.
  w.TimerUhrTimer();
  ASSERT_EQ(w.TickCount(), 5);
  w.bildMouseMove(Qt::NoModifier, 300, 200);
  EXPECT_EQ(screen_.closes, 1);
  // Closing also turns the timer off, both in the presentation and in the saver's own state.
  EXPECT_FALSE(screen_.timerEnabled);
  EXPECT_FALSE(w.TimerEnabled());
}

}  // namespace
