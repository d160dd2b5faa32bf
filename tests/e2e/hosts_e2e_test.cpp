// The saver started by a real idle daemon, with the line the README gives for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <csignal>
#include <vector>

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

// xautolock -time 1 -locker "dualclock /S", then xautolock -locknow: the saver comes up and
// shows the clocks, and a key ends it with the lock file gone. The locker runs with
// libfaketime in front so that the hands stand at a known time. xautolock starts it with
// standard error closed.
TEST(Xautolock, LocksNowWithTheSaverAndAKeyEndsIt) {
  const QProcessEnvironment frozen = xharness::FrozenClock("2026-01-01 00:30:00");
  ASSERT_FALSE(frozen.isEmpty()) << "libfaketime is missing";
  xharness::XServer x;
  QString error;
  ASSERT_TRUE(x.Start({800, 600}, &error)) << error.toStdString();
  xharness::ProgramCopy copy(DUALCLOCK_EXE);
  ASSERT_TRUE(copy.ok());
  ASSERT_TRUE(copy.WriteSettings("XAUTOLOCK\r\n3\r\n-5\r\n"));
  // The X server's own blanking would cover the saver once its time comes.
  ASSERT_TRUE(xharness::RunOn(x, "xset", {"s", "noblank", "s", "noexpose"}).ok());

  QStringList locker{"env"};
  // xautolock hands the line to the shell; FAKETIME holds a space.
  for (const QString& key : frozen.keys()) locker << key + "='" + frozen.value(key) + "'";
  locker << copy.Executable() << "/S";
  xharness::Child daemon;
  ASSERT_TRUE(daemon.Start("xautolock", {"-time", "1", "-locker", locker.join(QChar(32))},
                           x.Environment(), copy.Dir()));
  // -locknow talks to the running daemon, which must have announced itself first.
  QDeadlineTimer deadline(10000);
  while (!xharness::RunOn(x, "xautolock", {"-locknow"}).ok() && !deadline.hasExpired()) {
    QThread::msleep(200);
  }
  const QString window = xharness::FindWindow(x, "Hauptwin", 20000);
  ASSERT_FALSE(window.isEmpty()) << "no saver; xautolock said: " << daemon.Output().toStdString();
  Adopted saver;
  const xharness::CommandResult pid = xharness::RunOn(x, "xdotool", {"getwindowpid", window});
  ASSERT_TRUE(pid.ok());
  saver.Set(static_cast<pid_t>(pid.out.trimmed().toLongLong()));
  EXPECT_TRUE(QFile::exists(copy.LockFile()));

  // 03:30:00 on the LOCAL face, 19:30:00 on the UTC face.
  const QRgb yellow = qRgb(255, 255, 0);
  const std::vector<QPoint> hourHands = {QPoint(488, 487) + QPoint(29, 8),
                                         QPoint(688, 487) + QPoint(-21, 21)};
  const auto handsThere = [&](const QImage& shot) {
    for (const QPoint& p : hourHands) {
      if (!xharness::ColourNear(shot, p, yellow, 1)) return false;
    }
    return true;
  };
  EXPECT_TRUE(handsThere(xharness::ScreenshotWhere(x, handsThere, 10000)))
      << "the screen does not show the clocks";

  ASSERT_TRUE(xharness::Key(x, "a"));
  QDeadlineTimer ended(5000);
  while (saver.Alive() && !ended.hasExpired()) QThread::msleep(50);
  EXPECT_FALSE(saver.Alive()) << "a key did not end the saver";
  EXPECT_FALSE(QFile::exists(copy.LockFile()));
  EXPECT_TRUE(daemon.Running()) << "xautolock ended with its locker";
}

}  // namespace
