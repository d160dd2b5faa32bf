// The full-screen saver while the screen changes under it: the server's own pointer
// motion is nobody's, and every pixel stays covered whatever the monitors.
#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include "tests/support/xharness.h"

namespace {

using xharness::Child;
using xharness::XServer;

class ScreenChange : public ::testing::Test {
 protected:
  void Start(QSize size) {
    QString error;
    ASSERT_TRUE(x_.Start(size, &error)) << error.toStdString();
  }
  void StartSaver() {
    ASSERT_TRUE(copy_.ok());
    ASSERT_TRUE(copy_.Start(saver_, x_, {"/S"}));
    ASSERT_FALSE(xharness::FindWindow(x_, "Hauptwin", 15000).isEmpty())
        << saver_.Output().toStdString();
  }
  void ExpectEnded() {
    ASSERT_TRUE(saver_.WaitForExit(5000)) << "still running";
    EXPECT_EQ(saver_.ExitCode(), 0) << saver_.Output().toStdString();
    EXPECT_FALSE(QFile::exists(copy_.LockFile()));
  }

  XServer x_;
  xharness::ProgramCopy copy_{DUALCLOCK_EXE};
  Child saver_;
};

// Shrinking the screen moves a pointer that lies beyond the new size; a refused size
// reports motion too, without moving it.
TEST_F(ScreenChange, ANewScreenSizeIsNoPersonMovingThePointer) {
  for (const char* size : {"1280x720", "5000x5000"}) {
    SCOPED_TRACE(size);
    Start({3840, 2160});
    ASSERT_TRUE(xharness::MouseMove(x_, {1920, 1080}));
    StartSaver();
    QThread::msleep(2500);  // past the moments when movement does not count yet
    ASSERT_TRUE(saver_.Running()) << saver_.Output().toStdString();
    xharness::RunOn(x_, "xrandr", {"--fb", size});  // fails in part, or whole, on purpose
    QThread::msleep(1500);
    ASSERT_TRUE(saver_.Running()) << "closed by the server's own pointer motion: "
                                  << saver_.Output().toStdString();
    // A person's movement still ends it.
    ASSERT_TRUE(xharness::MouseMove(x_, {600, 350}));  // over the picture at either size
    ASSERT_TRUE(xharness::MouseMove(x_, {610, 360}));
    ExpectEnded();
  }
}

}  // namespace
