// The saver's own Wayland window under a real weston (nested in Xvfb): what a tick sends
// the compositor, how often the armed saver wakes, and how it ends when the compositor dies.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <csignal>
#include <vector>

#include "tests/e2e/weston.h"
#include "tests/support/xharness.h"

namespace {

using xharness::Child;
using xharness::ProgramCopy;
using xharness::Weston;
using xharness::XServer;

// Five ticks of 300 ms arm the saver; a second more for the first wait on the clock.
constexpr int kArmedAfterMs = 3000;

// One wl_surface.commit that attached a buffer, as WAYLAND_DEBUG=client logs the requests.
struct Commit {
  QString buffer;
  long long damaged = 0;  // pixels, summed over the damage requests before it
  int rects = 0;
};

struct Requests {
  std::vector<Commit> commits;
  int poolsMade = 0;
};

Requests ParseRequests(const QByteArray& log) {
  static const QRegularExpression damage(
      R"(-> wl_surface@\d+\.damage(?:_buffer)?\((-?\d+), (-?\d+), (\d+), (\d+)\))");
  static const QRegularExpression attach(R"(-> wl_surface@\d+\.attach\((wl_buffer@\d+))");
  static const QRegularExpression commit(R"(-> wl_surface@\d+\.commit\(\))");
  Requests requests;
  Commit pending;
  bool attached = false;
  for (const QString& line : QString::fromLatin1(log).split('\n')) {
    if (const auto m = damage.match(line); m.hasMatch()) {
      pending.damaged += m.captured(3).toLongLong() * m.captured(4).toLongLong();
      ++pending.rects;
    } else if (const auto a = attach.match(line); a.hasMatch()) {
      pending.buffer = a.captured(1);
      attached = true;
    } else if (commit.match(line).hasMatch()) {
      if (attached) requests.commits.push_back(pending);
      pending = {};
      attached = false;
    } else if (line.contains("-> wl_shm@") && line.contains(".create_pool(")) {
      ++requests.poolsMade;
    }
  }
  return requests;
}

class WaylandSaverE2E : public ::testing::Test {
 protected:
  // With a log file, standard error goes there: the test reads it while the saver runs.
  void StartSaver(QSize size, const QProcessEnvironment& extra = {}, const QString& log = {}) {
    QString error;
    ASSERT_TRUE(x_.Start(size, &error)) << error.toStdString();
    ASSERT_TRUE(weston_.Start(x_, &error)) << error.toStdString();
    ASSERT_TRUE(copy_.ok());
    QProcessEnvironment environment = weston_.ClientEnvironment();
    for (const QString& key : extra.keys()) environment.insert(key, extra.value(key));
    if (log.isEmpty()) {
      ASSERT_TRUE(saver_.Start(copy_.Executable(), {"/S"}, environment, copy_.Dir()));
    } else {
      ASSERT_TRUE(saver_.Start("/bin/sh", {"-c", R"(exec "$0" /S 2>"$1")", copy_.Executable(), log},
                               environment, copy_.Dir()));
    }
    // Covered: no desktop colour in a corner.
    const auto covered = [](const QImage& shot) {
      return (shot.pixel(0, 0) & 0xFFFFFF) != Weston::Background &&
             (shot.pixel(shot.width() - 1, shot.height() - 1) & 0xFFFFFF) != Weston::Background;
    };
    const QImage shot = xharness::ScreenshotWhere(x_, covered, 15000);
    ASSERT_TRUE(!shot.isNull() && covered(shot))
        << "the saver does not cover the output; it said: " << saver_.Output().toStdString();
  }

  void ExpectEndedCleanly() {
    ASSERT_TRUE(saver_.WaitForExit(8000)) << "still running";
    EXPECT_EQ(saver_.ExitCode(), 0) << saver_.Output().toStdString();
    EXPECT_FALSE(QFile::exists(copy_.LockFile()));
  }

  XServer x_;
  Weston weston_;
  ProgramCopy copy_{DUALCLOCK_EXE};
  Child saver_;
};

// Once armed, a tick shows the hands that moved: one commit a second, damaging the
// rectangles they cover, nowhere near the whole screen, in one of two buffers made at the
// start, never new ones.
TEST_F(WaylandSaverE2E, ATickDamagesOnlyTheChangedRectangles) {
  QProcessEnvironment debug;
  debug.insert("WAYLAND_DEBUG", "client");
  QFile log(copy_.Dir() + "/wayland.log");
  ASSERT_NO_FATAL_FAILURE(StartSaver({1920, 1080}, debug, log.fileName()));
  QThread::msleep(kArmedAfterMs);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  log.readAll();  // start-up and arming
  constexpr int kSeconds = 4;
  QThread::msleep(kSeconds * 1000);
  const Requests after = ParseRequests(log.readAll());
  ASSERT_TRUE(xharness::Key(x_, "a"));
  ExpectEndedCleanly();

  // The second hands move each second, so every tick commits.
  EXPECT_GE(after.commits.size(), static_cast<std::size_t>(kSeconds - 1));
  EXPECT_LE(after.commits.size(), static_cast<std::size_t>(kSeconds + 1));
  const long long screen = 1920LL * 1080;
  QSet<QString> buffers;
  for (const Commit& c : after.commits) {
    buffers.insert(c.buffer);
    EXPECT_GT(c.damaged, 0) << "a commit that damages nothing";
    // Both second hands, an old and a new position each, and a minute hand at most:
    // well under 3 % of the screen.
    EXPECT_LT(c.damaged, screen * 3 / 100) << c.rects << " rectangles";
  }
  EXPECT_LE(buffers.size(), 2) << "more than two buffers in turn";
  EXPECT_EQ(after.poolsMade, 0) << "buffers made anew once armed";
}

// Each tick's commit is answered by the compositor giving the other buffer back: two
// wake-ups a second, where the toolkit's window woke 14 times.
TEST_F(WaylandSaverE2E, TheArmedSaverWakesAtMostTwiceASecond) {
  ASSERT_NO_FATAL_FAILURE(StartSaver({1920, 1080}));
  QThread::msleep(kArmedAfterMs);
  const long long before = xharness::WakeUps(saver_.Pid());
  ASSERT_GT(before, 0) << "no such process";
  constexpr int kSeconds = 5;
  QThread::msleep(kSeconds * 1000);
  const long long woken = xharness::WakeUps(saver_.Pid()) - before;
  EXPECT_LE(woken, 2 * kSeconds + 3);
  EXPECT_GE(woken, kSeconds - 2);
  ASSERT_TRUE(xharness::Key(x_, "a"));
  ExpectEndedCleanly();
}

// A compositor that dies ends the saver with status 1 and a line that says so; the lock
// file goes with it.
TEST_F(WaylandSaverE2E, ACompositorThatDiesEndsItWithALine) {
  ASSERT_NO_FATAL_FAILURE(StartSaver({800, 600}));
  QThread::msleep(1000);
  ASSERT_TRUE(saver_.Running());
  weston_.Signal(SIGKILL);
  ASSERT_TRUE(saver_.WaitForExit(8000)) << "still running";
  EXPECT_FALSE(saver_.Crashed());
  EXPECT_EQ(saver_.ExitCode(), 1);
  const QByteArray output = saver_.Output();
  EXPECT_EQ(output, "dualclock: the connection to the Wayland compositor was lost\n")
      << output.toStdString();
  QDeadlineTimer gone(2000);
  while (QFile::exists(copy_.LockFile()) && !gone.hasExpired()) QThread::msleep(20);
  EXPECT_FALSE(QFile::exists(copy_.LockFile()));
}

}  // namespace
