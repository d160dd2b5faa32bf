// The saver as a display mode of a host such as xscreensaver: drawn into the window the
// host names (the root window, as a hack run with -root draws, or a window of the host's
// own, following its size), by switch or by XSCREENSAVER_WINDOW, in hex or in decimal;
// taking no lock and no input, ended only by a signal, with status 0.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QThread>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "tests/e2e/clock_check.h"
#include "tests/support/saver_fixture.h"
#include "tests/support/xharness.h"

namespace {

using xharness::XServer;

constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb White = qRgb(255, 255, 255);

// A plain white window of the test's own, standing in for the host's; or, made with
// `root`, the server's root window.
class HostWindow {
 public:
  HostWindow(const XServer& x, bool root) {
    const QByteArray display = x.Display().toLocal8Bit();
    connection_ = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection_) != 0) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (root) {
      window_ = screen->root;
      return;
    }
    window_ = xcb_generate_id(connection_);
    const std::uint32_t values[] = {screen->white_pixel};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, Origin.x(),
                      Origin.y(), 400, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, values);
    xcb_map_window(connection_, window_);
    Sync();
  }
  ~HostWindow() { xcb_disconnect(connection_); }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  bool ok() const { return window_ != 0; }
  QString Hex() const { return "0x" + QString::number(window_, 16); }
  QString Decimal() const { return QString::number(window_); }

  void Resize(int width, int height) {
    const std::uint32_t size[] = {static_cast<std::uint32_t>(width),
                                  static_cast<std::uint32_t>(height)};
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    Sync();
  }

  static constexpr QPoint Origin{100, 100};

 private:
  // The requests are carried out before the test goes on.
  void Sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
};

// Screen column x from row top to row bottom (exclusive) of the host window.
bool ColumnIs(const QImage& shot, int x, int top, int bottom,
              const std::function<bool(QRgb)>& test) {
  for (int y = top; y < bottom; ++y) {
    if (!test(shot.pixel(x, y) & 0xFFFFFF)) return false;
  }
  return true;
}

bool IsBlack(QRgb c) {
  return c == (Black & 0xFFFFFF);
}

// Picture: nowhere the host's white, and not all black.
bool ColumnHasPicture(const QImage& shot, int x, int top, int bottom) {
  return ColumnIs(shot, x, top, bottom, [](QRgb c) { return c != (White & 0xFFFFFF); }) &&
         !ColumnIs(shot, x, top, bottom, IsBlack);
}

enum class Target {
  Root,        // the root window of the 800 x 600 screen
  HostWindow,  // a 400 x 300 window of the host's at (100, 100), later widened
};

struct HostCase {
  const char* name;
  Target target;
  QStringList arguments;       // "HEX" and "DEC" stand for the target window's id
  const char* windowVariable;  // XSCREENSAVER_WINDOW: "HEX", "DEC" or null
  int endingSignal;
};

void PrintTo(const HostCase& c, std::ostream* out) {
  *out << c.name;
}

class HostMode : public xharness::SaverFixture, public ::testing::WithParamInterface<HostCase> {};

TEST_P(HostMode, DrawsIntoTheHostsWindowAndEndsOnlyBySignal) {
  const HostCase& c = GetParam();
  StartServer({800, 600});
  FreezeClock(clockcheck::FrozenMoment, clockcheck::FrozenSettings);
  HostWindow host(x_, c.target == Target::Root);
  ASSERT_TRUE(host.ok());
  const auto id = [&](const QString& placeholder) {
    return placeholder == "HEX" ? host.Hex() : placeholder == "DEC" ? host.Decimal() : placeholder;
  };
  QStringList arguments;
  for (const QString& a : c.arguments) arguments << id(a);
  QProcessEnvironment extra;
  if (c.windowVariable != nullptr) extra.insert("XSCREENSAVER_WINDOW", id(c.windowVariable));
  StartInHost(arguments, extra);

  if (c.target == Target::Root) {
    const std::vector<clockcheck::HandPoint> hands = clockcheck::FrozenHands();
    const QImage shot = xharness::ScreenshotWhere(
        x_,
        [&](const QImage& s) { return !saver_.Running() || clockcheck::Missing(s, hands).empty(); },
        15000);
    EXPECT_TRUE(clockcheck::Missing(shot, hands).empty())
        << "hands missing: " << clockcheck::Describe(clockcheck::Missing(shot, hands));
  } else {
    // 400 x 300 is 4:3: the picture fills the window.
    const int left = HostWindow::Origin.x();
    const int top = HostWindow::Origin.y();
    QImage shot = xharness::ScreenshotWhere(x_, [&](const QImage& s) {
      return ColumnHasPicture(s, left, top, top + 300) &&
             ColumnHasPicture(s, left + 399, top, top + 300);
    });
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(ColumnHasPicture(shot, left, top, top + 300))
        << "not drawn into the window; it said: " << saver_.Output().toStdString();
    EXPECT_TRUE(ColumnHasPicture(shot, left + 399, top, top + 300));

    // Wider: the picture stays 400 x 300 in the middle, with black bands where it was.
    host.Resize(640, 300);
    shot = xharness::ScreenshotWhere(x_, [&](const QImage& s) {
      return ColumnIs(s, left, top, top + 300, IsBlack) &&
             ColumnIs(s, left + 119, top, top + 300, IsBlack) &&
             ColumnHasPicture(s, left + 120, top, top + 300) &&
             ColumnIs(s, left + 639, top, top + 300, IsBlack);
    });
    EXPECT_TRUE(ColumnIs(shot, left, top, top + 300, IsBlack)) << "left band";
    EXPECT_TRUE(ColumnIs(shot, left + 119, top, top + 300, IsBlack)) << "left band's edge";
    EXPECT_TRUE(ColumnHasPicture(shot, left + 120, top, top + 300)) << "picture's left edge";
    EXPECT_TRUE(ColumnHasPicture(shot, left + 519, top, top + 300)) << "picture's right edge";
    EXPECT_TRUE(ColumnIs(shot, left + 639, top, top + 300, IsBlack)) << "right band";
  }
  ASSERT_TRUE(saver_.Running()) << "ended by itself: " << saver_.Output().toStdString();
  EXPECT_FALSE(QFile::exists(copy_.LockFile())) << "a host's hack takes no lock";

  // The host decides when it ends: no input closes it, once the full-screen saver would be
  // armed. The pointer moves within the host's window, whichever it is.
  QThread::msleep(2000);
  ASSERT_TRUE(xharness::Key(x_, "a"));
  ASSERT_TRUE(xharness::MouseMove(x_, {400, 300}));
  ASSERT_TRUE(xharness::MouseMove(x_, {450, 350}));
  QThread::msleep(500);
  ASSERT_TRUE(saver_.Running()) << "ended by input";

  saver_.Signal(c.endingSignal);
  ExpectEndedBySignal(c.endingSignal);
}

INSTANTIATE_TEST_SUITE_P(
    Saver, HostMode,
    ::testing::Values(
        HostCase{"RootAlone", Target::Root, {"--root"}, nullptr, SIGTERM},
        HostCase{"RootWithHexVariable", Target::Root, {"--root"}, "HEX", SIGTERM},
        HostCase{"ShortRootWithDecimalVariable", Target::Root, {"-root"}, "DEC", SIGINT},
        HostCase{"WindowIdHex", Target::Root, {"--window-id", "HEX"}, nullptr, SIGHUP},
        HostCase{"ShortWindowIdDecimal", Target::Root, {"-window-id", "DEC"}, nullptr, SIGTERM},
        HostCase{"HostWindowById", Target::HostWindow, {"--window-id", "HEX"}, nullptr, SIGTERM},
        HostCase{"HostWindowByVariable", Target::HostWindow, {"--root"}, "HEX", SIGTERM}),
    [](const auto& param) { return std::string(param.param.name); });

// The caption's strip above the faces.
QImage CaptionStrip(const QImage& shot) {
  return shot.copy(0, 0, 800, 415);
}

class HostSwitches : public xharness::SaverFixture {
 protected:
  // Started on the root window; the screen once the hands show the times given.
  QImage RunUntilHands(const QStringList& arguments, int localSeconds, int utcSeconds) {
    StartInHost(arguments);
    const std::vector<clockcheck::HandPoint> hands = clockcheck::HandsAt(localSeconds, utcSeconds);
    const QImage shot = xharness::ScreenshotWhere(
        x_,
        [&](const QImage& s) { return !saver_.Running() || clockcheck::Missing(s, hands).empty(); },
        15000);
    EXPECT_TRUE(clockcheck::Missing(shot, hands).empty())
        << "LOCAL " << clockcheck::TimeText(localSeconds) << ", UTC "
        << clockcheck::TimeText(utcSeconds)
        << " expected; hands missing: " << clockcheck::Describe(clockcheck::Missing(shot, hands))
        << "; it said: " << saver_.Output().toStdString();
    saver_.Signal(SIGTERM);
    ExpectEndedBySignal(SIGTERM);
    return shot;
  }
};

// The file says "E2E TEST", +3 and -5; the switches win for the run and leave the file as
// it was. Their caption, typed in UTF-8, is drawn as the same caption saved by the dialog.
TEST_F(HostSwitches, CaptionAndOffsetsAreDrawnAndTheFileIsNotTouched) {
  StartServer({800, 600});
  FreezeClock(clockcheck::FrozenMoment, clockcheck::FrozenSettings);  // 00:30:00 UTC
  const QFileInfo before(copy_.SettingsFile());
  const QDateTime modified = before.lastModified();
  QThread::msleep(1100);  // a rewrite would show in the time stamp

  const QImage switched = RunUntilHands(
      {"--root", "--caption", "Grüße 0", "--local-offset", "+7", "--utc-offset", "auto"},
      7 * 3600 + 1800, 1800);
  QFile file(copy_.SettingsFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray(clockcheck::FrozenSettings));
  EXPECT_EQ(QFileInfo(copy_.SettingsFile()).lastModified(), modified);
  file.close();

  // The UTC offset as a number, the caption from the file, in Windows-1252.
  ASSERT_TRUE(
      copy_.WriteSettings("Gr\xFC\xDF"
                          "e 0\r\n-2\r\n\r\n"));
  const QImage fromFile =
      RunUntilHands({"--root", "-utc-offset", "4"}, 22 * 3600 + 1800, 4 * 3600 + 1800);
  ASSERT_FALSE(switched.isNull());
  ASSERT_FALSE(fromFile.isNull());
  EXPECT_TRUE(CaptionStrip(switched) == CaptionStrip(fromFile))
      << "the caption from the command line is not the one the file gives";
  ASSERT_TRUE(copy_.WriteSettings(clockcheck::FrozenSettings));
  const QImage other = RunUntilHands({"--root"}, 3 * 3600 + 1800, 19 * 3600 + 1800);
  EXPECT_FALSE(CaptionStrip(other) == CaptionStrip(fromFile)) << "the caption shows nowhere";
}

TEST_F(HostSwitches, AWrongValueIsSaidAndNothingIsDrawn) {
  StartServer({800, 600});
  FreezeClock(clockcheck::FrozenMoment, clockcheck::FrozenSettings);
  StartInHost({"--root", "--utc-offset", "UTC+1"});
  ASSERT_TRUE(saver_.WaitForExit(5000));
  EXPECT_EQ(saver_.ExitCode(), 1);
  EXPECT_EQ(saver_.Output().trimmed(),
            "dualclock: --utc-offset needs a whole number of hours or auto, not \"UTC+1\"");
}

}  // namespace
