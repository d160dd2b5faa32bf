// The saver on a desktop as users have one: openbox managing the windows and a panel that
// asks to stay above them. The saver stays on top of both, also of a window that opens
// while it runs, and a key still reaches it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "tests/e2e/clock_check.h"
#include "tests/support/saver_fixture.h"
#include "tests/support/xharness.h"

namespace {

using xharness::Child;
using xharness::XServer;

constexpr QRgb PanelColour = qRgb(255, 0, 255);  // nowhere in the saver's picture
constexpr QRgb WindowColour = qRgb(0, 255, 0);   // nor this

// A panel along the bottom edge, all of one colour, in the layer above normal windows.
constexpr char PanelConfig[] = R"(rounded = 0
border_width = 0
background_color = #ff00ff 100
border_color = #ff00ff 100
panel_items = T
panel_size = 100% 40
panel_margin = 0 0
panel_padding = 0 0 0
panel_position = bottom center horizontal
panel_background_id = 1
panel_layer = top
panel_dock = 0
wm_menu = 0
strut_policy = follow_size
autohide = 0
taskbar_mode = single_desktop
task_background_id = 1
task_active_background_id = 1
task_text = 0
task_icon = 0
)";

// Polls `xprop -root` until the window manager has announced itself.
bool WaitForWindowManager(const XServer& x, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 100) {
    const auto found = xharness::RunOn(x, "xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
    if (found.ok() && found.out.contains("window id")) return true;
    QThread::msleep(100);
  }
  return false;
}

// Polls until a window of this size is mapped and viewable anywhere in the tree; override-
// redirect windows of Xt programs carry no name or class to search by.
bool WaitForViewableWindow(const XServer& x, QSize size, int timeoutMs) {
  const QRegularExpression line(
      QString("^\\s*(0x[0-9a-f]+) .* %1x%2\\+").arg(size.width()).arg(size.height()),
      QRegularExpression::MultilineOption);
  for (int waited = 0; waited < timeoutMs; waited += 100) {
    const auto tree = xharness::RunOn(x, "xwininfo", {"-root", "-tree"});
    for (auto it = line.globalMatch(QString::fromLatin1(tree.out)); it.hasNext();) {
      const auto info = xharness::RunOn(x, "xwininfo", {"-id", it.next().captured(1)});
      if (info.out.contains("Map State: IsViewable")) return true;
    }
    QThread::msleep(100);
  }
  return false;
}

// Windows that come up while the saver runs, as users meet them: one the window manager
// maps and its program then activates (a chat window, say), and one that bypasses the
// window manager (a notification or a menu).
struct LaterWindow {
  const char* name;
  QStringList arguments;  // to xclock
  bool activate;          // asks the window manager to raise and focus it once mapped
};

void PrintTo(const LaterWindow& w, std::ostream* out) {
  *out << w.name;
}

class WindowManager : public xharness::SaverFixture,
                      public ::testing::WithParamInterface<LaterWindow> {};

TEST_P(WindowManager, StaysAboveThePanelAndAWindowOpenedLaterAndAKeyStillEndsIt) {
  StartServer({800, 600});
  FreezeClock(clockcheck::FrozenMoment, clockcheck::FrozenSettings);

  // The desktop's programs keep their files out of the caller's home.
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QProcessEnvironment desktop = x_.Environment();
  desktop.insert("HOME", home.path());
  desktop.insert("XDG_CONFIG_HOME", home.filePath(".config"));
  desktop.insert("XDG_CACHE_HOME", home.filePath(".cache"));

  Child wm;
  ASSERT_TRUE(wm.Start("openbox", {"--sm-disable"}, desktop, home.path()));
  ASSERT_TRUE(WaitForWindowManager(x_, 10000)) << wm.Output().toStdString();

  QFile panelConfig(home.filePath("tint2rc"));
  ASSERT_TRUE(panelConfig.open(QIODevice::WriteOnly));
  panelConfig.write(PanelConfig);
  panelConfig.close();
  Child panel;
  ASSERT_TRUE(panel.Start("tint2", {"-c", panelConfig.fileName()}, desktop, home.path()));
  const QRect panelArea(0, 560, 800, 40);
  const QImage before = xharness::ScreenshotWhere(
      x_, [&](const QImage& s) { return xharness::CountColour(s, panelArea, PanelColour) > 0; });
  ASSERT_GT(xharness::CountColour(before, panelArea, PanelColour), 0)
      << "the panel did not show: " << panel.Output().toStdString();

  StartSaver();

  // A window that opens once the saver has been running a while.
  QThread::msleep(2000);
  Child window;
  ASSERT_TRUE(window.Start(
      "xclock",
      QStringList{"-analog", "-update", "1", "-bg", "green", "-geometry", "300x300+100+100"} +
          GetParam().arguments,
      desktop, home.path()));
  ASSERT_TRUE(WaitForViewableWindow(x_, {300, 300}, 10000)) << window.Output().toStdString();
  if (GetParam().activate) {
    const auto activated = xharness::RunOn(
        x_, "xdotool", {"search", "--onlyvisible", "--class", "XClock", "windowactivate"});
    EXPECT_TRUE(activated.finished) << activated.err.toStdString();
  }

  const std::vector<clockcheck::HandPoint> hands = clockcheck::FrozenHands();
  const auto covered = [&](const QImage& s) {
    return clockcheck::Missing(s, hands).empty() &&
           xharness::CountColour(s, s.rect(), PanelColour) == 0 &&
           xharness::CountColour(s, s.rect(), WindowColour) == 0;
  };
  // The first moments after the window maps may show it, until the saver raises itself.
  QThread::msleep(1000);
  const QImage shot = xharness::ScreenshotWhere(x_, covered);
  ASSERT_FALSE(shot.isNull()) << "no screenshot";
  EXPECT_EQ(xharness::CountColour(shot, shot.rect(), WindowColour), 0)
      << "the window opened later shows above the saver";
  EXPECT_EQ(xharness::CountColour(shot, shot.rect(), PanelColour), 0)
      << "the panel shows above the saver";
  EXPECT_TRUE(clockcheck::Missing(shot, hands).empty())
      << "hands missing: " << clockcheck::Describe(clockcheck::Missing(shot, hands));
  if (HasFailure()) {
    shot.save(QDir::temp().filePath(QString("window_manager_e2e_%1.png").arg(GetParam().name)));
  }

  ASSERT_TRUE(xharness::Key(x_, "a"));
  ExpectEndedCleanly();

  // The window was really there, under the saver.
  const QImage after = xharness::ScreenshotWhere(
      x_, [](const QImage& s) { return xharness::CountColour(s, s.rect(), WindowColour) > 0; });
  EXPECT_GT(xharness::CountColour(after, after.rect(), WindowColour), 0)
      << "the later window never showed, so the test proves nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Saver, WindowManager,
    ::testing::Values(LaterWindow{"Activated", {}, true},
                      LaterWindow{"OverrideRedirect", {"-xrm", "*overrideRedirect: true"}, false}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
