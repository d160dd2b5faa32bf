// The saver in a Qt window, as on Wayland: the window, its timer, what closes it, and that
// it stays idle.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/hauptwin.h"
#include "core/opdate.h"
#include "core/second_schedule.h"
#include "qt/image_control.h"
#include "qt/qt_presentation.h"
#include "tests/core/hauptwin_fixture.h"

namespace {

// Counts the events of one type that reach each object it is installed on, without consuming them;
// the repaint test installs one on the window and one on the picture.
class EventCounter : public QObject {
 public:
  explicit EventCounter(QEvent::Type type) : type_(type) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) ++count;
    // Returning false lets every event, counted or not, go on to its target, so the counter does
    // not change what it measures.
    return false;
  }
  int count = 0;

 private:
  QEvent::Type type_;
};

// A paint event, which ticks the saver as its timer does.
void PaintTick(QtPresentation& w) {
  // A 1 x 1 rectangle is enough, because these tests watch the tick count and not the area
  // painted.
  QPaintEvent paint(QRect(0, 0, 1, 1));
  // sendEvent delivers synchronously, so the tick has already happened when this returns.
  QCoreApplication::sendEvent(&w, &paint);
}

// Drives a real QtPresentation by hand. Show sizes it and stops its timer, Arm brings the count to
// five, and Bild finds the picture by its object name.
class QtPresentationTest : public SaverTest {
 protected:
  // Shown at the given size, with the timer stopped so that only the test makes ticks.
  void Show(QtPresentation& w, QSize size) {
    // Stopped before showing, so the 300 ms timer cannot add ticks between the test's own steps.
    w.findChild<QTimer*>("TimerUhr")->stop();
    // Leaves the full-screen state the window is created in, so the size set next applies instead
    // of the screen's.
    w.setWindowState(Qt::WindowNoState);
    w.setGeometry(QRect(QPoint(0, 0), size));
    w.show();
    // Waits until the platform has exposed the window, so its show and first paint have been
    // delivered before any test step.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Drains the events the show queued, so their ticks are counted before the test begins.
    QCoreApplication::processEvents();
  }

  // Sends paint events until the saver reports five ticks, the count these tests treat as armed.
  // With the timer stopped, each paint adds exactly one tick.
  static void Arm(QtPresentation& w, const THauptwin& saver) {
    while (saver.TickCount() < 5) PaintTick(w);
  }

  // Returns null if no child has this object name.
  static ImageControl* Bild(QtPresentation& w) { return w.findChild<ImageControl*>("bild"); }
};

TEST_F(QtPresentationTest, TakesThePrimaryScreenWithoutAFrame) {
  QtPresentation w;
  THauptwin saver(w, SettingsRecord{});
  // This is checked straight after construction, with nothing shown. The window takes the primary
  // screen's geometry, is frameless and full-screen on black, and its 300 ms timer is already
  // running.
  EXPECT_EQ(w.geometry(), QGuiApplication::primaryScreen()->geometry());
  EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(w.windowState() & Qt::WindowFullScreen);
  EXPECT_EQ(w.windowTitle(), "Hauptwin");
  EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::black));
  const QTimer* timer = w.findChild<QTimer*>("TimerUhr");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 300);
  EXPECT_TRUE(timer->isActive());
}

// Show and paint events tick exactly like the timer, in the Qt window and through any
// presentation that passes them on; the count stops at five.
struct TickRoute {
  const char* name;
  // Builds the presentation under test; the saver is then created on it.
  std::function<std::unique_ptr<Presentation>()> make;
  // Each of these delivers one event of its kind to the presentation that make built.
  std::function<void(Presentation&)> show, paint, timer;
};

// GoogleTest prints parameters through PrintTo; printing only the name keeps failure messages
// short.
void PrintTo(const TickRoute& c, std::ostream* os) {
  *os << c.name;
}

class TickRoutes : public QtPresentationTest, public ::testing::WithParamInterface<TickRoute> {};

TEST_P(TickRoutes, ShowPaintAndTimerTickAndTheCountStopsAtFive) {
  const TickRoute& route = GetParam();
  const std::unique_ptr<Presentation> screen = route.make();
  THauptwin saver(*screen, SettingsRecord{});
  ASSERT_EQ(saver.TickCount(), 0);

  // Show, paint and timer each add one tick, giving 1, 2 and 3.
  route.show(*screen);
  EXPECT_EQ(saver.TickCount(), 1);
  route.paint(*screen);
  EXPECT_EQ(saver.TickCount(), 2);
  // Not yet laid out, so nothing was drawn; the ticks counted all the same.
  EXPECT_FALSE(saver.FacesCaptured());
  route.timer(*screen);
  EXPECT_EQ(saver.TickCount(), 3);

  // Sends 300 more events of the three kinds once the count is at 3; the count must end at 5 and
  // go no further.
  for (int i = 0; i < 100; ++i) {
    route.show(*screen);
    route.paint(*screen);
    route.timer(*screen);
  }
  EXPECT_EQ(saver.TickCount(), 5);
}

// This downcast is unchecked and is valid only because the QtWindow route's make built a
// QtPresentation.
QtPresentation& AsQt(Presentation& screen) {
  return static_cast<QtPresentation&>(screen);
}

// Does the same for the AnyPresentation route, whose make builds a FakePresentation.
FakePresentation& AsFake(Presentation& screen) {
  return static_cast<FakePresentation&>(screen);
}

INSTANTIATE_TEST_SUITE_P(
    Saver, TickRoutes,
    ::testing::Values(TickRoute{"QtWindow",
                                [] {
                                  auto w = std::make_unique<QtPresentation>();
                                  // Stopped, so that only the test makes ticks.
                                  w->findChild<QTimer*>("TimerUhr")->stop();
                                  return std::unique_ptr<Presentation>(std::move(w));
                                },
                                [](Presentation& s) {
                                  // A synthetic show event sent directly, so the window need not
                                  // be mapped for it to tick.
                                  QShowEvent show;
                                  QCoreApplication::sendEvent(&AsQt(s), &show);
                                },
                                [](Presentation& s) { PaintTick(AsQt(s)); },
                                [](Presentation& s) {
                                  // Invokes the timer's timeout signal by name, so whatever is
                                  // connected to it runs as on a real timeout while the timer
                                  // itself stays stopped.
                                  QMetaObject::invokeMethod(AsQt(s).findChild<QTimer*>("TimerUhr"),
                                                            "timeout");
                                }},
                      TickRoute{"AnyPresentation",
                                [] { return std::unique_ptr<Presentation>(new FakePresentation); },
                                [](Presentation& s) { AsFake(s).events->FormShow(); },
                                [](Presentation& s) { AsFake(s).events->FormPaint(); },
                                [](Presentation& s) { AsFake(s).events->TimerUhrTimer(); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(QtPresentationTest, TheTimerAloneArmsItWithinTwoSeconds) {
  QtPresentation w;  // never shown: no show or paint event counts here
  THauptwin saver(w, SettingsRecord{});
  EXPECT_EQ(saver.TickCount(), 0);
  // At a 300 ms interval, ticks fall at about 300 and 600 ms; the bounds 1 to 3 leave room on
  // either side.
  QTest::qWait(700);
  EXPECT_GE(saver.TickCount(), 1);
  EXPECT_LE(saver.TickCount(), 3);
  // Five ticks need about 1.5 s from the start. qWaitFor keeps the event loop running for up to
  // 2.5 s more and returns true as soon as the count is five.
  EXPECT_TRUE(QTest::qWaitFor([&] { return saver.TickCount() == 5; }, 2500));
}

struct KeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class QtPresentationKeys : public QtPresentationTest,
                           public ::testing::WithParamInterface<KeyCase> {};

TEST_P(QtPresentationKeys, AnyKeyClosesItBeforeItIsArmed) {
  QtPresentation w;
  THauptwin saver(w, SettingsRecord{});
  Show(w, {800, 600});
  ASSERT_TRUE(w.isVisible());
  ASSERT_LT(saver.TickCount(), 5);
  // keyClick sends a press and a release to the QWindow, the path that platform key events take.
  QTest::keyClick(w.windowHandle(), GetParam().key, GetParam().modifiers);
  EXPECT_FALSE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(QtPresentation, QtPresentationKeys,
                         ::testing::Values(KeyCase{"Letter", Qt::Key_A, Qt::NoModifier},
                                           KeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier},
                                           KeyCase{"Space", Qt::Key_Space, Qt::NoModifier},
                                           KeyCase{"Tab", Qt::Key_Tab, Qt::NoModifier},
                                           KeyCase{"Backtab", Qt::Key_Backtab, Qt::ShiftModifier},
                                           KeyCase{"ShiftAlone", Qt::Key_Shift, Qt::NoModifier},
                                           KeyCase{"ControlC", Qt::Key_C, Qt::ControlModifier},
                                           KeyCase{"F1", Qt::Key_F1, Qt::NoModifier}),
                         [](const auto& test) { return std::string(test.param.name); });

struct MouseCase {
  const char* name;
  QSize screen;
  // When armed is true, Arm brings the tick count to five before the second pointer action.
  bool armed;
  QPoint from;
  QPoint to;  // equal to from: a click without movement
  // When click is true, the test does a left and a right click at to instead of a move there.
  bool click;
  // Holds whether the window is expected to be hidden afterwards.
  bool closes;
};

void PrintTo(const MouseCase& c, std::ostream* os) {
  *os << c.name;
}

class QtPresentationMouse : public QtPresentationTest,
                            public ::testing::WithParamInterface<MouseCase> {};

TEST_P(QtPresentationMouse, OnlyMovementOverTheArmedPictureClosesIt) {
  const MouseCase& c = GetParam();
  QtPresentation w;
  THauptwin saver(w, SettingsRecord{});
  Show(w, c.screen);
  QWindow* window = w.windowHandle();
  // This first move only places the pointer at from; before arming it must not close the window.
  QTest::mouseMove(window, c.from);
  ASSERT_TRUE(w.isVisible()) << "a move before arming closed it";
  if (c.armed) Arm(w, saver);
  if (c.click) {
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, c.to);
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, c.to);
  } else {
    QTest::mouseMove(window, c.to);
  }
  // At 1280 x 1024 the bands cover rows 0 to 31 and 992 to 1023. Moves that stay inside one band
  // leave the window open, while a move ending at (640, 40) lies inside the picture and closes it.
  EXPECT_EQ(!w.isVisible(), c.closes);
  if (c.closes) {
    // A window that closes must also have stopped its timer, so no further tick reaches the saver.
    EXPECT_FALSE(w.findChild<QTimer*>("TimerUhr")->isActive());
  }
}

// At 1280 x 1024 the picture is 1280 x 960 with bands of 32 above and below.
INSTANTIATE_TEST_SUITE_P(
    QtPresentation, QtPresentationMouse,
    ::testing::Values(
        MouseCase{"NotArmed", {800, 600}, false, {100, 100}, {400, 300}, false, false},
        MouseCase{"Armed", {800, 600}, true, {100, 100}, {400, 300}, false, true},
        MouseCase{"ArmedOverTheTopBand", {1280, 1024}, true, {10, 5}, {900, 20}, false, false},
        MouseCase{
            "ArmedOverTheBottomBand", {1280, 1024}, true, {10, 1000}, {900, 1010}, false, false},
        MouseCase{"ArmedFromBandIntoPicture", {1280, 1024}, true, {10, 5}, {640, 40}, false, true},
        MouseCase{
            "ArmedClicksWithoutMoving", {800, 600}, true, {400, 300}, {400, 300}, true, false}),
    [](const auto& test) { return std::string(test.param.name); });

// The picture spans rows 32 to 991 at this size. (640, 33) is just inside its top edge, while
// (640, 10) and (640, 1010) lie in the bands, where the window's arrow remains.
TEST_F(QtPresentationTest, ThePointerIsHiddenOverThePictureOnly) {
  QtPresentation w;
  THauptwin saver(w, SettingsRecord{});
  Show(w, {1280, 1024});
  // childAt gives the deepest child widget under the point; where there is none, the window's own
  // cursor applies.
  const auto shapeAt = [&](QPoint p) {
    QWidget* under = w.childAt(p);
    return (under != nullptr ? under : &w)->cursor().shape();
  };
  EXPECT_EQ(shapeAt({640, 512}), Qt::BlankCursor);
  EXPECT_EQ(shapeAt({640, 33}), Qt::BlankCursor);
  EXPECT_EQ(shapeAt({640, 10}), Qt::ArrowCursor);
  EXPECT_EQ(shapeAt({640, 1010}), Qt::ArrowCursor);
}

// The window's paint handler draws into the picture; were the picture's repaint to reach
// the window, the handler would run again and again on an idle event loop.
TEST_F(QtPresentationTest, ChangingThePictureDoesNotRepaintTheWindow) {
  // An advancing clock makes each tick see a new time, so the hands move and the picture really
  // repaints.
  SetClockSource(&AdvancingClock);
  QtPresentation w;
  THauptwin saver(w, SettingsRecord{});
  Show(w, {1280, 1024});
  // Show stopped the timer; it is started again so that ticks here come from the timer and not
  // from the test.
  w.findChild<QTimer*>("TimerUhr")->start();
  // Lets the first ticks and the paints queued by showing pass before counting begins.
  QTest::qWait(100);

  EventCounter windowPaints(QEvent::Paint);
  EventCounter picturePaints(QEvent::Paint);
  w.installEventFilter(&windowPaints);
  Bild(w)->installEventFilter(&picturePaints);
  // About five 300 ms ticks fall in 1.5 s, and each one moves the hands and repaints the picture.
  QTest::qWait(1500);
  w.removeEventFilter(&windowPaints);
  Bild(w)->removeEventFilter(&picturePaints);

  // Allows two window paints; the repaint loop described above would produce far more than that.
  EXPECT_LE(windowPaints.count, 2);
  EXPECT_GE(picturePaints.count, 3) << "the hands did not move, so nothing was tested";
}

}  // namespace

namespace {

// Records the real-time clock at each timer tick and ignores every other event, so the test can
// check when ticks fall.
class TickTimes : public PresentationEvents {
 public:
  void FormResize() override {}
  void FormShow() override {}
  void FormPaint() override {}
  void TimerUhrTimer() override { at.push_back(RealtimeNowNs()); }
  void FormKeyDown(int, ShiftState) override {}
  void bildMouseMove(ShiftState, int, int) override {}

  std::vector<std::int64_t> at;  // the real-time clock at each tick
};

// Armed, the Qt window's timer too comes round once a second, just after the second; the
// saver turning it off still stops it.
TEST_F(QtPresentationTest, OnTheSecondTheTimerComesRoundJustAfterEachSecond) {
  QtPresentation w;
  TickTimes ticks;
  // The events object is set before the timer is armed, so that every tick is recorded.
  w.SetEvents(&ticks);
  w.SetTimer(300, true);
  w.SetTimerOnSecond();
  // 3.4 s spans at least three whole seconds. At one tick a second that gives three or four ticks,
  // plus room for one early 300 ms tick.
  QTest::qWait(3400);
  // Every 300 ms would be eleven; the first may still be one of those.
  EXPECT_GE(ticks.at.size(), 3u);
  EXPECT_LE(ticks.at.size(), 5u);
  int nearTheSecond = 0;
  for (std::size_t i = 1; i < ticks.at.size(); ++i) {
    // Checks the nanoseconds past the whole second: anything under 200 ms counts as just after it.
    // Index 0 is skipped because the first tick may still come from the 300 ms schedule.
    if (ticks.at[i] % 1'000'000'000 < 200'000'000) ++nearTheSecond;
  }
  // Up to two ticks may fall outside the 200 ms window.
  EXPECT_GE(nearTheSecond, static_cast<int>(ticks.at.size()) - 2);
  // The timer is turned off while on-second mode is set; 1.3 s later no tick must have been added.
  w.SetTimer(300, false);
  const std::size_t stoppedAt = ticks.at.size();
  QTest::qWait(1300);
  EXPECT_EQ(ticks.at.size(), stoppedAt);
  // w was declared before ticks and so outlives it; clearing the pointer keeps a later event from
  // reaching ticks after it is gone.
  w.SetEvents(nullptr);
}

}  // namespace
