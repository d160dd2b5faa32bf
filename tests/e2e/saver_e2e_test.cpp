// The saver as a user meets it: the built program on a virtual X server, with a frozen
// clock where the hands matter, driven by real key presses and pointer movement.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QThread>
#include <csignal>
#include <vector>

#include "tests/e2e/clock_check.h"
#include "tests/support/saver_fixture.h"
#include "tests/support/xharness.h"

namespace {

using xharness::Child;

constexpr int ExitWithinMs = 5000;

using clockcheck::Black;
using clockcheck::Yellow;

class SaverE2E : public xharness::SaverFixture {};

// The clock stands at 00:30:00 with offsets 3 and -5 (see clock_check.h for where the
// hands then lie).
TEST_F(SaverE2E, HandsOfBothFacesShowTheOffsetTimes) {
  StartServer({800, 600});
  FreezeClock(clockcheck::FrozenMoment, clockcheck::FrozenSettings);
  StartSaver();

  // The picture fills the 800 x 600 screen one to one, so picture points are screen points.
  const std::vector<clockcheck::HandPoint> points = clockcheck::FrozenHands();
  const QImage shot = xharness::ScreenshotWhere(
      x_, [&](const QImage& s) { return clockcheck::Missing(s, points).empty(); });
  ASSERT_FALSE(shot.isNull()) << "no screenshot";
  ASSERT_EQ(shot.size(), QSize(800, 600));
  EXPECT_TRUE(clockcheck::Missing(shot, points).empty())
      << "hands missing: " << clockcheck::Describe(clockcheck::Missing(shot, points));
  // Where the hands of the unshifted time would lie there is no hand: the offsets count.
  const QPoint local(488, 487);
  EXPECT_FALSE(
      xharness::ColourNear(shot, local + QPoint(qRound(11 * 0.7), qRound(-41 * 0.7)), Yellow, 0));
}

// 1280 x 1024 is taller than 4:3: the picture is 1280 x 960 with black bands of 32 rows
// above and below it.
TEST_F(SaverE2E, BandsAboveAndBelowThePictureAreBlack) {
  StartServer({1280, 1024});
  StartSaver();
  const auto rowsBlack = [](const QImage& shot, int from, int to) {
    for (int y = from; y < to; ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        if ((shot.pixel(x, y) & 0xFFFFFF) != (Black & 0xFFFFFF)) return false;
      }
    }
    return true;
  };
  // Drawn once the picture's own top and bottom rows show.
  const QImage shot = xharness::ScreenshotWhere(x_, [&](const QImage& s) {
    return clockcheck::RowHasPicture(s, 32) && clockcheck::RowHasPicture(s, 991);
  });
  ASSERT_EQ(shot.size(), QSize(1280, 1024));
  EXPECT_TRUE(clockcheck::RowHasPicture(shot, 32)) << "the picture does not start at row 32";
  EXPECT_TRUE(clockcheck::RowHasPicture(shot, 991)) << "the picture does not end at row 991";
  EXPECT_TRUE(rowsBlack(shot, 0, 32)) << "the top band is not black";
  EXPECT_TRUE(rowsBlack(shot, 992, 1024)) << "the bottom band is not black";
}

TEST_F(SaverE2E, AKeyPressClosesItAndRemovesTheLock) {
  StartServer({800, 600});
  StartSaver();
  ASSERT_TRUE(QFile::exists(copy_.LockFile()));
  ASSERT_TRUE(xharness::Key(x_, "a"));
  ExpectEndedCleanly();
}

// The pointer is moved right away, which is ignored, and again after two seconds, which
// closes the saver. Movement over the bands never does.
TEST_F(SaverE2E, PointerMovementClosesItOnlyOverThePictureAfterTheFirstMoments) {
  StartServer({1280, 1024});
  StartSaver();
  for (const QPoint p : {QPoint(300, 300), QPoint(700, 500), QPoint(400, 600)}) {
    ASSERT_TRUE(xharness::MouseMove(x_, p));
  }
  QThread::msleep(2000);
  EXPECT_TRUE(saver_.Running()) << "closed by pointer movement in its first moments";

  for (const QPoint p : {QPoint(100, 10), QPoint(900, 20), QPoint(600, 1010)}) {
    ASSERT_TRUE(xharness::MouseMove(x_, p));
  }
  QThread::msleep(500);
  EXPECT_TRUE(saver_.Running()) << "closed by pointer movement over a band";

  ASSERT_TRUE(xharness::MouseMove(x_, {640, 512}));
  ExpectEndedCleanly();
}

TEST_F(SaverE2E, MouseButtonsAloneDoNotCloseIt) {
  StartServer({800, 600});
  StartSaver();
  ASSERT_TRUE(xharness::MouseMove(x_, {300, 200}));
  QThread::msleep(2000);  // armed by now: moving now would close it
  for (const int button : {1, 2, 3}) ASSERT_TRUE(xharness::Click(x_, button));
  QThread::msleep(500);
  EXPECT_TRUE(saver_.Running()) << "closed by a mouse button";
}

TEST_F(SaverE2E, SigtermClosesItCleanly) {
  StartServer({800, 600});
  StartSaver();
  saver_.Signal(SIGTERM);
  ExpectEndedCleanly();
}

// The X server dies under the saver (a session ending, a crash): the saver ends with
// status 1, says so in one line, and leaves no lock file to block the next start.
TEST_F(SaverE2E, ADyingXServerEndsItWithStatusOneAndNoLockFile) {
  StartServer({800, 600});
  StartSaver();
  ::kill(static_cast<pid_t>(x_.Pid()), SIGKILL);
  ASSERT_TRUE(saver_.WaitForExit(10000)) << "the saver is still running";
  EXPECT_FALSE(saver_.Crashed());
  EXPECT_EQ(saver_.ExitCode(), 1);
  EXPECT_FALSE(QFile::exists(copy_.LockFile()));
  const QByteArray said = saver_.Output();
  EXPECT_TRUE(said.startsWith("dualclock: ") || said.contains("\ndualclock: "))
      << said.toStdString();
}

class SecondStart : public SaverE2E, public ::testing::WithParamInterface<const char*> {};

TEST_P(SecondStart, EndsAtOnceAndLeavesTheFirstRunning) {
  StartServer({800, 600});
  StartSaver();
  Child second;
  ASSERT_TRUE(copy_.Start(second, x_, {GetParam()}));
  ASSERT_TRUE(second.WaitForExit(ExitWithinMs)) << "the second start is still running";
  EXPECT_FALSE(second.Crashed());
  EXPECT_EQ(second.ExitCode(), 0);
  EXPECT_TRUE(saver_.Running());
  EXPECT_TRUE(QFile::exists(copy_.LockFile()));
  EXPECT_EQ(xharness::CountWindows(x_, xharness::SaverWindow), 1);

  ASSERT_TRUE(xharness::Key(x_, "Escape"));  // the first still answers, and cleans up
  ExpectEndedCleanly();
}

INSTANTIATE_TEST_SUITE_P(Saver, SecondStart, ::testing::Values("/S", "/c"), [](const auto& test) {
  return std::string(test.param[1] == 'S' ? "Saver" : "Settings");
});

}  // namespace
