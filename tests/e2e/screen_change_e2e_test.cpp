// The full-screen saver while the screen changes under it: the server's own pointer
// motion is nobody's, and every pixel stays covered whatever the monitors.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QStringList>
#include <QThread>
#include <vector>

#include "tests/support/xharness.h"

namespace {

using xharness::Child;
using xharness::XServer;

constexpr QRgb kDesktop = 0x13FE35;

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

// A desktop of a colour the picture does not hold (its second hands are red) must not
// show anywhere, however the monitors lie: set up before the
// saver starts, or changed while it runs.
TEST_F(ScreenChange, NoPixelOfTheDesktopShowsWhateverTheMonitors) {
  const struct {
    const char* name;
    QSize screen;
    std::vector<QStringList> before;  // xrandr arguments, each a call
    std::vector<QStringList> after;
  } cases[] = {
      {"the primary half deleted while it runs: the output's own monitor comes back",
       {1920, 1080},
       {{"--setmonitor", "*L", "960/254x1080/286+0+0", "screen"},
        {"--setmonitor", "R", "960/254x1080/286+960+0", "none"}},
       {{"--delmonitor", "L"}}},
      {"started with only the right half",
       {1920, 1080},
       {{"--setmonitor", "R", "960/254x1080/286+960+0", "none"}},
       {}},
      {"another monitor overlapping the clock's",
       {2880, 1080},
       {{"--setmonitor", "*A", "1920/508x1080/286+0+0", "screen"},
        {"--setmonitor", "B", "1920/508x1080/286+960+0", "none"}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.screen);
    ASSERT_TRUE(xharness::PaintRoot(x_, "#13FE35"));
    for (const QStringList& call : c.before) {
      ASSERT_TRUE(xharness::RunOn(x_, "xrandr", call).ok()) << call.join(' ').toStdString();
    }
    StartSaver();
    for (const QStringList& call : c.after) {
      ASSERT_TRUE(xharness::RunOn(x_, "xrandr", call).ok()) << call.join(' ').toStdString();
    }
    const QRect whole(QPoint(0, 0), c.screen);
    const QImage shot = xharness::ScreenshotWhere(
        x_, [&](const QImage& image) { return xharness::CountColour(image, whole, kDesktop) == 0; },
        5000);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(xharness::CountColour(shot, whole, kDesktop), 0);
    ASSERT_TRUE(saver_.Running()) << saver_.Output().toStdString();
    ASSERT_TRUE(xharness::Key(x_, "a"));
    ExpectEnded();
  }
}

}  // namespace
