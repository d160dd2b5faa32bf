// The saver started by a real idle daemon, with the line the README gives for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <csignal>

#include "tests/support/saver_fixture.h"
#include "tests/support/xharness.h"

namespace {

// A process the test did not start itself (the daemon's locker), ended by PID when the test
// ends, whatever happened.
class Adopted {
 public:
  ~Adopted() {
    if (pid_ <= 0 || ::kill(pid_, 0) != 0) return;
    ::kill(pid_, SIGTERM);
    QDeadlineTimer deadline(3000);
    while (::kill(pid_, 0) == 0 && !deadline.hasExpired()) QThread::msleep(50);
    if (::kill(pid_, 0) == 0) ::kill(pid_, SIGKILL);
  }
  void Set(pid_t pid) { pid_ = pid; }
  bool Alive() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }

 private:
  pid_t pid_ = 0;
};

// The share of pixels in which two screenshots of the same size differ.
double Differing(const QImage& a, const QImage& b) {
  if (a.isNull() || a.size() != b.size()) return 1.0;
  qint64 differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return static_cast<double>(differing) / (a.width() * a.height());
}

// xautolock -time 1 -locker "dualclock /S", then xautolock -locknow: the saver comes up and
// shows the clocks (the screen as the saver started directly shows it, give or take the
// moving hands), and a key ends it with the lock file gone. xautolock starts its locker
// with standard error closed.
class Xautolock : public xharness::SaverFixture {};

TEST_F(Xautolock, LocksNowWithTheSaverAndAKeyEndsIt) {
  StartServer({800, 600});
  ASSERT_TRUE(copy_.WriteSettings("XAUTOLOCK\r\n3\r\n-5\r\n"));

  QImage reference;
  {
    StartSaver();
    // Drawn once at most a tenth of it is black (the bands and dark picture parts).
    QImage black(x_.Size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    const auto drawn = [&](const QImage& shot) { return Differing(shot, black) > 0.9; };
    reference = xharness::ScreenshotWhere(x_, drawn, 10000);
    ASSERT_TRUE(drawn(reference)) << "the saver started directly shows no picture";
    ASSERT_TRUE(xharness::Key(x_, "a"));
    ASSERT_TRUE(saver_.WaitForExit(5000));
  }
  ASSERT_FALSE(reference.isNull());

  // The X server's own blanking would cover the saver once its time comes.
  ASSERT_TRUE(xharness::RunOn(x_, "xset", {"s", "noblank", "s", "noexpose"}).ok());
  xharness::Child daemon;
  ASSERT_TRUE(daemon.Start("xautolock", {"-time", "1", "-locker", copy_.Executable() + " /S"},
                           x_.Environment(), copy_.Dir()));
  // -locknow talks to the running daemon, which must have announced itself first.
  QDeadlineTimer deadline(10000);
  while (!xharness::RunOn(x_, "xautolock", {"-locknow"}).ok() && !deadline.hasExpired()) {
    QThread::msleep(200);
  }
  const QString window = xharness::FindWindow(x_, "Hauptwin", 20000);
  ASSERT_FALSE(window.isEmpty()) << "no saver; xautolock said: " << daemon.Output().toStdString();
  Adopted saver;
  const xharness::CommandResult pid = xharness::RunOn(x_, "xdotool", {"getwindowpid", window});
  ASSERT_TRUE(pid.ok());
  saver.Set(static_cast<pid_t>(pid.out.trimmed().toLongLong()));
  EXPECT_TRUE(QFile::exists(copy_.LockFile()));

  const auto likeReference = [&](const QImage& shot) { return Differing(shot, reference) < 0.01; };
  const QImage shot = xharness::ScreenshotWhere(x_, likeReference, 10000);
  EXPECT_TRUE(likeReference(shot))
      << "the screen does not show the clocks: " << Differing(shot, reference) * 100
      << " % of it differs";

  ASSERT_TRUE(xharness::Key(x_, "a"));
  QDeadlineTimer ended(5000);
  while (saver.Alive() && !ended.hasExpired()) QThread::msleep(50);
  EXPECT_FALSE(saver.Alive()) << "a key did not end the saver";
  EXPECT_FALSE(QFile::exists(copy_.LockFile()));
  EXPECT_TRUE(daemon.Running()) << "xautolock ended with its locker";
}

}  // namespace
