// The X11 presentation itself against a private Xvfb, where a test needs to act between
// two of its steps.
#include "saver/x11_presentation.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QThread>
#include <cstdlib>
#include <memory>
#include <string>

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
    EXPECT_EQ(p->Run(-1), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    if (debug) {
      EXPECT_EQ(said, "dualclock: X error BadDrawable (9) from request 55\n");
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

}  // namespace
