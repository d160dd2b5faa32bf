// The X11 presentation itself against a private Xvfb, where a test needs to act between
// two of its steps.
#include "x11/x11_presentation.h"

#include "x11/x11_connection.h"
#include "x11/x11_hosted.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QThread>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/xharness.h"

namespace {

// An X server, DISPLAY naming it for this process, and a connection of the test's own.
class X11PresentationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString error;
    ASSERT_TRUE(x_.Start({640, 480}, &error)) << error.toStdString();
    const QByteArray display = x_.Display().toLatin1();
    ::setenv("DISPLAY", display.constData(), 1);
    connection_ = xcb_connect(display.constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection_), 0);
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  }
  void TearDown() override {
    if (connection_ != nullptr) xcb_disconnect(connection_);
    ::unsetenv("DUALCLOCK_DEBUG");
  }

  // A mapped window of the test's, as a host would make it.
  xcb_window_t HostWindow() {
    const xcb_window_t w = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, w, screen_->root, 0, 0, 320, 240, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
    xcb_map_window(connection_, w);
    Sync();
    return w;
  }

  // Every request so far has been carried out.
  void Sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  // Runs the presentation until it ends, or asks it to end after timeoutMs; the status,
  // or -1 when it had to be asked.
  static int RunAtMost(X11Presentation& p, int timeoutMs) {
    int stop[2];
    int done[2];
    if (::pipe2(stop, O_CLOEXEC | O_NONBLOCK) != 0) return -2;
    if (::pipe2(done, O_CLOEXEC) != 0) return -2;
    std::atomic<bool> asked = false;
    std::thread stopper([&] {
      pollfd finished{done[0], POLLIN, 0};
      if (::poll(&finished, 1, timeoutMs) > 0) return;
      asked = true;
      const char byte = 1;
      (void)!::write(stop[1], &byte, 1);
    });
    const int status = p.Run(stop[0]);
    const char byte = 1;
    (void)!::write(done[1], &byte, 1);
    stopper.join();
    for (const int fd : {stop[0], stop[1], done[0], done[1]}) ::close(fd);
    return asked ? -1 : status;
  }

  xharness::XServer x_;
  xcb_connection_t* connection_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
};

TEST_F(X11PresentationTest, ErrorsOfTheServerAreSaidOncePerKindWhenDebugging) {
  for (const bool debug : {false, true}) {
    if (debug) ::setenv("DUALCLOCK_DEBUG", "1", 1);
    const xcb_window_t host = HostWindow();
    std::string error;
    std::unique_ptr<X11Presentation> p =
        X11Presentation::Connect(X11Presentation::Host{host}, &error);
    ASSERT_NE(p, nullptr) << error;
    // Gone before the saver draws: its requests on the window fail.
    xcb_destroy_window(connection_, host);
    Sync();
    testing::internal::CaptureStderr();
    p->Show();
    p->Show();
    QThread::msleep(500);  // the server answers the requests
    EXPECT_EQ(RunAtMost(*p, 5000), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    if (debug) {
      EXPECT_EQ(said, "dualclock: X error BadDrawable (9) from request 55\n");
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

// Destroyed after the saver read the window and before it selected the window's events,
// the window would send it no DestroyNotify: it would draw into nothing until a signal.
TEST_F(X11PresentationTest, AHostWindowGoneBeforeItsEventsAreSelectedIsNoWindow) {
  const xcb_window_t host = HostWindow();
  std::string error;
  std::unique_ptr<X11Connection> connection = X11Connection::Open(&error);
  ASSERT_NE(connection, nullptr) << error;
  std::unique_ptr<X11Presentation> p = X11Hosted::Create(std::move(connection), host, &error, [&] {
    xcb_destroy_window(connection_, host);
    Sync();
  });
  if (p != nullptr) {
    p->Show();
    EXPECT_NE(RunAtMost(*p, 3000), -1) << "it kept running without its window";
    FAIL() << "taken for a window to draw in";
  }
  EXPECT_EQ(error, "no window " + std::to_string(host) + " on the X server");
}

}  // namespace
