// The saver and the dialog as a Wayland user meets them: the built program as a client of
// a real weston, nested in a virtual X server so that real key presses, pointer movement
// and screenshots reach it.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QThread>
#include <csignal>
#include <ostream>
#include <vector>

#include "tests/e2e/clock_check.h"
#include "tests/e2e/weston.h"
#include "tests/support/xharness.h"

namespace {

using xharness::Child;
using xharness::ProgramCopy;
using xharness::Weston;
using xharness::XServer;

// Also covers a shutdown the toolkit holds up: the program's own deadline is 4 seconds.
constexpr int ExitWithinMs = 8000;

constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb Yellow = qRgb(255, 255, 0);
constexpr QRgb Black = qRgb(0, 0, 0);

bool Same(QRgb a, QRgb b) {
  return (a & 0xFFFFFF) == (b & 0xFFFFFF);
}

class WaylandE2E : public ::testing::Test {
 protected:
  void StartCompositor(QSize size) {
    QString error;
    ASSERT_TRUE(x_.Start(size, &error)) << error.toStdString();
    ASSERT_TRUE(weston_.Start(x_, &error)) << error.toStdString();
    ASSERT_TRUE(copy_.ok());
  }

  void StartProgram(const QString& argument, const QProcessEnvironment& extra = {}) {
    QProcessEnvironment environment = weston_.ClientEnvironment();
    for (const QString& key : extra.keys()) environment.insert(key, extra.value(key));
    ASSERT_TRUE(program_.Start(copy_.Executable(), {argument}, environment, copy_.Dir()));
  }

  // Runs the saver and waits until it covers the whole output: no desktop colour in any
  // corner or inside.
  void StartSaver(const QProcessEnvironment& extra = {}) {
    ASSERT_NO_FATAL_FAILURE(StartProgram("/S", extra));
    const QSize size = x_.Size();
    const std::vector<QPoint> probes = {{0, 0},
                                        {size.width() - 1, 0},
                                        {0, size.height() - 1},
                                        {size.width() - 1, size.height() - 1},
                                        {size.width() / 4, size.height() / 4}};
    const auto covered = [&](const QImage& shot) {
      for (const QPoint& p : probes) {
        if (Same(shot.pixel(p), Weston::Background)) return false;
      }
      return true;
    };
    const QImage shot = xharness::ScreenshotWhere(x_, covered, 15000);
    ASSERT_TRUE(!shot.isNull() && covered(shot))
        << "the saver does not cover the output; it said: " << program_.Output().toStdString();
  }

  // The program ended within the time and took its lock file along. The toolkit's Wayland
  // shutdown now and then stalls (seen after the output came back, and about once in 25
  // runs of the sanitizer build without that): the program's own deadline then ends it,
  // with status 1 and a line saying so.
  void ExpectEnded() {
    ASSERT_TRUE(program_.WaitForExit(ExitWithinMs)) << "still running";
    EXPECT_FALSE(program_.Crashed());
    const QByteArray output = program_.Output();
    if (program_.ExitCode() == 1) {
      EXPECT_TRUE(output.contains("did not let the program end in time")) << output.toStdString();
    } else {
      EXPECT_EQ(program_.ExitCode(), 0) << output.toStdString();
    }
    EXPECT_FALSE(QFile::exists(copy_.LockFile()));
  }

  XServer x_;
  Weston weston_;
  ProgramCopy copy_{DUALCLOCK_EXE};
  Child program_;
};

// 1280 x 1024 is taller than 4:3: the picture is 1280 x 960 between black bands of 32 rows.
TEST_F(WaylandE2E, FullScreenWithThePictureBetweenBlackBands) {
  ASSERT_NO_FATAL_FAILURE(StartCompositor({1280, 1024}));
  ASSERT_NO_FATAL_FAILURE(StartSaver());
  // Weston may draw its pointer over a band: at most a pointer's worth of pixels may be lit
  // there, where a picture that spills over would light whole rows.
  const auto rowsBlack = [](const QImage& shot, int from, int to) {
    int lit = 0;
    for (int y = from; y < to; ++y) {
      for (int x = 0; x < shot.width(); ++x) lit += Same(shot.pixel(x, y), Black) ? 0 : 1;
    }
    return lit <= 32 * 32;
  };
  const QImage shot = xharness::ScreenshotWhere(x_, [&](const QImage& s) {
    return clockcheck::RowHasPicture(s, 32) && clockcheck::RowHasPicture(s, 991);
  });
  ASSERT_EQ(shot.size(), QSize(1280, 1024));
  EXPECT_TRUE(clockcheck::RowHasPicture(shot, 32)) << "the picture does not start at row 32";
  EXPECT_TRUE(clockcheck::RowHasPicture(shot, 991)) << "the picture does not end at row 991";
  EXPECT_TRUE(rowsBlack(shot, 0, 32)) << "the top band is not black";
  EXPECT_TRUE(rowsBlack(shot, 992, 1024)) << "the bottom band is not black";
}

// At 00:30:00 the LOCAL face, 3 hours on, shows 03:30:00 and the UTC face, 5 hours back,
// 19:30:00: the hands land where they do under X11, one to one on an 800 x 600 output.
TEST_F(WaylandE2E, HandsOfBothFacesShowTheOffsetTimes) {
  const QProcessEnvironment frozen = xharness::FrozenClock("2026-01-01 00:30:00");
  ASSERT_FALSE(frozen.isEmpty()) << "libfaketime is missing";
  ASSERT_NO_FATAL_FAILURE(StartCompositor({800, 600}));
  ASSERT_TRUE(copy_.WriteSettings("WAYLAND\r\n3\r\n-5\r\n"));
  ASSERT_NO_FATAL_FAILURE(StartSaver(frozen));
  struct Point {
    const char* what;
    QPoint at;
    QRgb colour;
    int reach;
  };
  const QPoint local(488, 487), utc(688, 487);
  const std::vector<Point> points = {
      {"LOCAL second", local + QPoint(0, -50), Red, 0},
      {"LOCAL minute", local + QPoint(0, 50), Yellow, 1},
      {"LOCAL hour", local + QPoint(29, 8), Yellow, 1},
      {"UTC second", utc + QPoint(0, -50), Red, 0},
      {"UTC minute", utc + QPoint(0, 50), Yellow, 1},
      {"UTC hour", utc + QPoint(-21, 21), Yellow, 1},
  };
  const auto allThere = [&](const QImage& shot) {
    for (const Point& p : points) {
      if (!xharness::ColourNear(shot, p.at, p.colour, p.reach)) return false;
    }
    return true;
  };
  const QImage shot = xharness::ScreenshotWhere(x_, allThere);
  for (const Point& p : points) {
    EXPECT_TRUE(xharness::ColourNear(shot, p.at, p.colour, p.reach)) << p.what << " hand missing";
  }
}

// The ways a user or a host ends the saver; each must take the lock file along. Before the
// end, the output may have gone away and come back (weston's window unmapped and mapped
// again, as a monitor unplugged and plugged in).
enum class End { Key, Pointer, Sigterm };
struct EndCase {
  const char* name;
  End end;
  bool outputReplugged;
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class Ending : public WaylandE2E, public ::testing::WithParamInterface<EndCase> {};

TEST_P(Ending, EndsItAndRemovesTheLock) {
  const EndCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartCompositor({800, 600}));
  ASSERT_NO_FATAL_FAILURE(StartSaver());
  ASSERT_TRUE(QFile::exists(copy_.LockFile()));
  // The first moments' movement is ignored.
  ASSERT_TRUE(xharness::MouseMove(x_, {300, 300}));
  ASSERT_TRUE(xharness::MouseMove(x_, {500, 400}));
  QThread::msleep(2000);
  ASSERT_TRUE(program_.Running()) << "closed by pointer movement in its first moments";
  if (c.outputReplugged) {
    ASSERT_TRUE(xharness::RunOn(x_, "xdotool", {"windowunmap", "--sync", weston_.Window()}).ok());
    QThread::msleep(1000);
    ASSERT_TRUE(xharness::RunOn(x_, "xdotool", {"windowmap", "--sync", weston_.Window()}).ok());
    ASSERT_TRUE(weston_.Focus(x_));
    QThread::msleep(1000);
  }
  switch (c.end) {
    case End::Key:
      ASSERT_TRUE(xharness::Key(x_, "a"));
      break;
    case End::Pointer:
      ASSERT_TRUE(xharness::MouseMove(x_, {200, 200}));
      ASSERT_TRUE(xharness::MouseMove(x_, {400, 300}));
      break;
    case End::Sigterm:
      program_.Signal(SIGTERM);
      break;
  }
  ExpectEnded();
}

// A key after the output came back is not among them: weston 10's X11 backend passes no key
// to its clients after its window was mapped again (no wl_keyboard.key in WAYLAND_DEBUG).
INSTANTIATE_TEST_SUITE_P(Wayland, Ending,
                         ::testing::Values(EndCase{"Key", End::Key, false},
                                           EndCase{"Pointer", End::Pointer, false},
                                           EndCase{"Sigterm", End::Sigterm, false},
                                           EndCase{"PointerAfterReplug", End::Pointer, true},
                                           EndCase{"SigtermAfterReplug", End::Sigterm, true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A compositor that stops answering (stopped, hung) must not keep the saver and its lock
// alive: a termination signal ends it within a few seconds.
TEST_F(WaylandE2E, ACompositorThatStopsAnsweringDoesNotHoldTheSaver) {
  ASSERT_NO_FATAL_FAILURE(StartCompositor({800, 600}));
  ASSERT_NO_FATAL_FAILURE(StartSaver());
  weston_.Signal(SIGSTOP);
  program_.Signal(SIGTERM);
  ExpectEnded();
  weston_.Signal(SIGCONT);
}

// A compositor that dies takes the toolkit down with _exit(1), past every handler of the
// program's own: the lock file must go all the same, for the saver and the dialog.
TEST_F(WaylandE2E, ACompositorThatDiesLeavesNoLockFile) {
  ASSERT_NO_FATAL_FAILURE(StartCompositor({800, 600}));
  for (const char* mode : {"/S", "/c"}) {
    SCOPED_TRACE(mode);
    if (mode[1] == 'c') {
      QString error;
      ASSERT_TRUE(weston_.Start(x_, &error)) << error.toStdString();
      ASSERT_NO_FATAL_FAILURE(StartProgram(mode));
    } else {
      ASSERT_NO_FATAL_FAILURE(StartSaver());
    }
    QDeadlineTimer locked(10000);
    while (!QFile::exists(copy_.LockFile()) && !locked.hasExpired()) QThread::msleep(50);
    QThread::msleep(1000);  // connected, the window up
    ASSERT_TRUE(program_.Running()) << program_.Output().toStdString();
    weston_.Signal(SIGKILL);
    ASSERT_TRUE(program_.WaitForExit(ExitWithinMs)) << "still running";
    EXPECT_EQ(program_.ExitCode(), 1) << program_.Output().toStdString();
    QDeadlineTimer gone(2000);
    while (QFile::exists(copy_.LockFile()) && !gone.hasExpired()) QThread::msleep(20);
    EXPECT_FALSE(QFile::exists(copy_.LockFile()));
    weston_.Stop();
  }
}

// The dialog opens on the desktop, takes typed text, and Enter saves and closes it.
TEST_F(WaylandE2E, TheDialogSavesOnEnter) {
  ASSERT_NO_FATAL_FAILURE(StartCompositor({800, 600}));
  ASSERT_NO_FATAL_FAILURE(StartProgram("/c"));
  const auto dialogShown = [](const QImage& shot) {
    // Its light face, somewhere on the dark desktop: a field of light, more than weston's
    // pointer sprite can light (a 24-pixel arrow touches at most nine of these samples).
    int light = 0;
    for (int y = 0; y < shot.height(); y += 8) {
      for (int x = 0; x < shot.width(); x += 8) {
        if (qGray(shot.pixel(x, y)) > 200) ++light;
      }
    }
    return light > 100;
  };
  ASSERT_TRUE(dialogShown(xharness::ScreenshotWhere(x_, dialogShown, 15000)))
      << "no dialog; it said: " << program_.Output().toStdString();
  EXPECT_TRUE(QFile::exists(copy_.LockFile()));
  QThread::msleep(500);  // activated by the shell once shown
  ASSERT_TRUE(xharness::Key(x_, "ctrl+a"));
  ASSERT_TRUE(xharness::Type(x_, "WAYLAND"));
  ASSERT_TRUE(xharness::Key(x_, "Tab"));
  ASSERT_TRUE(xharness::Key(x_, "ctrl+a"));
  ASSERT_TRUE(xharness::Type(x_, "3"));
  ASSERT_TRUE(xharness::Key(x_, "Return"));
  ExpectEnded();
  QFile settings(copy_.SettingsFile());
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << "nothing saved";
  // No file before: the UTC field was left empty, as the face follows UTC.
  EXPECT_EQ(settings.readAll(), QByteArray("WAYLAND\r\n3\r\n\r\n"));
}

}  // namespace
