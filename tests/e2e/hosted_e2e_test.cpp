// The saver as a display mode of a host such as xscreensaver: drawn into a window the host
// owns, following its size, taking no lock and no input, ended only by a signal.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QFile>
#include <QImage>
#include <QThread>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "tests/support/xharness.h"

namespace {

using xharness::Child;
using xharness::ProgramCopy;
using xharness::XServer;

constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb White = qRgb(255, 255, 255);

// A plain white window of the test's own, standing in for the host's.
class HostWindow {
 public:
  explicit HostWindow(const XServer& x) {
    const QByteArray display = x.Display().toLocal8Bit();
    connection_ = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection_) != 0) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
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
  QString Id() const { return "0x" + QString::number(window_, 16); }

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

struct HostCase {
  const char* name;
  bool byEnvironment;  // XSCREENSAVER_WINDOW with --root, else --window-id
};

void PrintTo(const HostCase& c, std::ostream* os) {
  *os << c.name;
}

class Hosted : public ::testing::TestWithParam<HostCase> {};

TEST_P(Hosted, DrawsIntoTheHostsWindowFollowingItsSizeAndEndsOnlyBySignal) {
  XServer x;
  QString error;
  ASSERT_TRUE(x.Start({800, 600}, &error)) << error.toStdString();
  HostWindow host(x);
  ASSERT_TRUE(host.ok());
  ProgramCopy copy(DUALCLOCK_EXE);
  ASSERT_TRUE(copy.ok());
  Child saver;
  QProcessEnvironment extra;
  QStringList arguments{"--window-id", host.Id()};
  if (GetParam().byEnvironment) {
    extra.insert("XSCREENSAVER_WINDOW", host.Id());
    arguments = {"--root"};
  }
  ASSERT_TRUE(copy.Start(saver, x, arguments, extra));

  // 400 x 300 is 4:3: the picture fills the window.
  const int left = HostWindow::Origin.x();
  const int top = HostWindow::Origin.y();
  QImage shot = xharness::ScreenshotWhere(x, [&](const QImage& s) {
    return ColumnHasPicture(s, left, top, top + 300) &&
           ColumnHasPicture(s, left + 399, top, top + 300);
  });
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(ColumnHasPicture(shot, left, top, top + 300))
      << "not drawn into the window; it said: " << saver.Output().toStdString();
  EXPECT_TRUE(ColumnHasPicture(shot, left + 399, top, top + 300));
  EXPECT_FALSE(QFile::exists(copy.LockFile())) << "a hosted saver took the lock";

  // Wider: the picture stays 400 x 300 in the middle, with black bands where it was.
  host.Resize(640, 300);
  shot = xharness::ScreenshotWhere(x, [&](const QImage& s) {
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

  // Input is the host's business.
  QThread::msleep(1800);  // past the moments in which the full-screen saver is not armed
  ASSERT_TRUE(xharness::Key(x, "a"));
  ASSERT_TRUE(xharness::MouseMove(x, {left + 300, top + 150}));
  ASSERT_TRUE(xharness::MouseMove(x, {left + 200, top + 100}));
  QThread::msleep(500);
  EXPECT_TRUE(saver.Running()) << "ended by input";

  // Ended by the signal, as the host's own display modes end.
  saver.Signal(SIGTERM);
  ASSERT_TRUE(saver.WaitForExit(5000));
  EXPECT_TRUE(saver.Crashed()) << saver.Output().toStdString();
  EXPECT_EQ(saver.ExitCode(), SIGTERM);
  EXPECT_FALSE(QFile::exists(copy.LockFile()));
}

INSTANTIATE_TEST_SUITE_P(Saver, Hosted,
                         ::testing::Values(HostCase{"WindowId", false},
                                           HostCase{"XscreensaverWindow", true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
