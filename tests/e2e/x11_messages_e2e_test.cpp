// What the saver says when the X server offers it nothing to draw in, and that it draws in
// a window on another of the server's screens.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <csignal>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <memory>

#include "tests/support/xharness.h"

namespace {

using xharness::Child;
using xharness::XServer;

// A connection of the test's own, making windows as a host would.
class Host {
 public:
  explicit Host(const XServer& x)
      : connection_(xcb_connect(x.Display().toLatin1().constData(), nullptr)) {}
  ~Host() { xcb_disconnect(connection_); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  bool ok() const { return xcb_connection_has_error(connection_) == 0; }

  // A mapped 400 x 300 window on the given screen.
  xcb_window_t Window(int screenNumber, std::uint16_t windowClass) {
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return 0;
    const xcb_window_t w = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, w, screens.data->root, 0, 0, 400, 300, 0,
                      windowClass, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(connection_, w);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return w;
  }

  // Pixels of the window's middle 100 x 100 that are not black; -1 when unreadable.
  int LitPixels(xcb_window_t window) {
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 150, 100, 100, 100, ~0u),
            nullptr),
        &std::free);
    if (!image || image->depth != 24) return -1;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    const int count = xcb_get_image_data_length(image.get()) / 4;
    int lit = 0;
    for (int i = 0; i < count; ++i) lit += (pixels[i] & 0xFFFFFF) != 0 ? 1 : 0;
    return lit;
  }

 private:
  xcb_connection_t* connection_;
};

class X11Messages : public ::testing::Test {
 protected:
  void Start(const QStringList& screens) {
    QString error;
    ASSERT_TRUE(x_.StartScreens(screens, &error)) << error.toStdString();
  }
  // Runs the saver to its end, at most a few seconds; what it said.
  QByteArray RunToEnd(const QStringList& arguments) {
    Child saver;
    QProcessEnvironment extra;
    extra.insert("XDG_RUNTIME_DIR", runtime_.path());  // else Qt says it has none
    EXPECT_TRUE(copy_.Start(saver, x_, arguments, extra));
    EXPECT_TRUE(saver.WaitForExit(10000)) << "still running";
    EXPECT_FALSE(saver.Crashed());
    status_ = saver.ExitCode();
    return saver.Output();
  }

  XServer x_;
  QTemporaryDir runtime_;
  xharness::ProgramCopy copy_{DUALCLOCK_EXE};
  int status_ = -1;
};

TEST_F(X11Messages, NothingToDrawInIsSaidInOneLineWithStatusOne) {
  Start({"800x600x8"});
  EXPECT_EQ(RunToEnd({"/S"}).toStdString(),
            "dualclock: a colour depth of 8 bits is not supported; the saver draws in 24-bit "
            "colour\n");
  EXPECT_EQ(status_, 1);
  EXPECT_FALSE(QFile::exists(copy_.LockFile()));

  Start({"800x600x24"});
  Host host(x_);
  ASSERT_TRUE(host.ok());
  const xcb_window_t inputOnly = host.Window(0, XCB_WINDOW_CLASS_INPUT_ONLY);
  ASSERT_NE(inputOnly, 0u);
  EXPECT_EQ(RunToEnd({"--window-id", QString::number(inputOnly)}).toStdString(),
            "dualclock: window " + std::to_string(inputOnly) +
                " is an input-only window: nothing can be drawn in it\n");
  EXPECT_EQ(status_, 1);
}

TEST_F(X11Messages, AWindowOnTheServersSecondScreenIsDrawnIn) {
  Start({"800x600x24", "640x480x24"});
  Host host(x_);
  ASSERT_TRUE(host.ok());
  const xcb_window_t window = host.Window(1, XCB_WINDOW_CLASS_INPUT_OUTPUT);
  ASSERT_NE(window, 0u);
  ASSERT_EQ(host.LitPixels(window), 0) << "the window is not black to begin with";
  Child saver;
  QProcessEnvironment extra;
  extra.insert("XDG_RUNTIME_DIR", runtime_.path());
  ASSERT_TRUE(copy_.Start(saver, x_, {"--window-id", QString::number(window)}, extra));
  int lit = 0;
  for (int waited = 0; waited < 8000 && lit <= 0 && saver.Running(); waited += 200) {
    QThread::msleep(200);
    lit = host.LitPixels(window);
  }
  EXPECT_GT(lit, 1000) << "no picture in the window; it said: " << saver.Output().toStdString();
  ASSERT_TRUE(saver.Running()) << saver.Output().toStdString();
  saver.Stop();
  // Ended by the signal, as a host's own display modes end.
  EXPECT_TRUE(saver.Crashed());
  EXPECT_EQ(saver.ExitCode(), SIGTERM);
  EXPECT_EQ(saver.Output(), "");
}

}  // namespace
