// The saver and a keyboard it cannot have at once: held by another client for a while, or
// on a platform that has no grab.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <memory>

#include "tests/support/xharness.h"

namespace {

using xharness::Child;
using xharness::XServer;

constexpr char kHeldLine[] =
    "dualclock: the keyboard could not be grabbed; until it is, keys may go to other windows";

// A client of the test's that holds the keyboard and has the input focus, as a menu or
// another locker would.
class KeyboardHolder {
 public:
  explicit KeyboardHolder(const XServer& x)
      : connection_(xcb_connect(x.Display().toLatin1().constData(), nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection_, window_);
    // Keys no grab takes go here, not to the window under the pointer.
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    ok_ = Grab() == XCB_GRAB_STATUS_SUCCESS;
  }
  ~KeyboardHolder() { xcb_disconnect(connection_); }
  KeyboardHolder(const KeyboardHolder&) = delete;
  KeyboardHolder& operator=(const KeyboardHolder&) = delete;

  bool ok() const { return ok_; }

  std::uint8_t Grab() {
    std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(
        xcb_grab_keyboard_reply(connection_,
                                xcb_grab_keyboard(connection_, 0, window_, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr),
        &std::free);
    return reply ? reply->status : 0xFF;
  }
  void Release() {
    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  // Polls until someone else has the keyboard (asking for it and letting it go at once).
  bool WaitUntilTaken(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    do {
      if (Grab() == XCB_GRAB_STATUS_ALREADY_GRABBED) return true;
      Release();
      QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t window_ = 0;
  bool ok_ = false;
};

// Waits until the child has said `line`; everything it said so far.
QByteArray WaitForLine(Child& child, QByteArray& said, const QByteArray& line, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!said.contains(line) && !deadline.hasExpired() && child.Running()) {
    QThread::msleep(100);
    said += child.Output();
  }
  return said;
}

TEST(KeyboardGrab, HeldByAnotherClientItIsSaidOnceAndTakenWhenFree) {
  XServer x;
  QString error;
  ASSERT_TRUE(x.Start({800, 600}, &error)) << error.toStdString();
  KeyboardHolder holder(x);
  ASSERT_TRUE(holder.ok());

  xharness::ProgramCopy copy(DUALCLOCK_EXE);
  ASSERT_TRUE(copy.ok());
  Child saver;
  QTemporaryDir runtime;  // else Qt says it has none
  QProcessEnvironment extra;
  extra.insert("XDG_RUNTIME_DIR", runtime.path());
  ASSERT_TRUE(copy.Start(saver, x, {"/S"}, extra));
  QByteArray said;
  WaitForLine(saver, said, kHeldLine, 10000);
  ASSERT_TRUE(said.contains(kHeldLine)) << said.toStdString();

  holder.Release();
  ASSERT_TRUE(holder.WaitUntilTaken(6000)) << "the saver did not take the keyboard when free";
  ASSERT_TRUE(xharness::Key(x, "a"));
  ASSERT_TRUE(saver.WaitForExit(5000)) << "a key did not reach the saver";
  said += saver.Output();
  EXPECT_EQ(saver.ExitCode(), 0) << said.toStdString();
  EXPECT_EQ(said.count("dualclock:"), 1) << said.toStdString();
  EXPECT_FALSE(QFile::exists(copy.LockFile()));
}

// Qt's platforms other than X11 have no grab and warn on every request for one.
TEST(KeyboardGrab, APlatformWithoutAGrabIsSaidOnce) {
  for (const char* platform : {"offscreen", "minimal"}) {
    xharness::ProgramCopy copy(DUALCLOCK_EXE);
    ASSERT_TRUE(copy.ok());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", platform);
    environment.remove("WAYLAND_DISPLAY");
    QTemporaryDir runtime;  // else Qt says it has none
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    Child saver;
    ASSERT_TRUE(saver.Start(copy.Executable(), {"/S"}, environment, copy.Dir()));
    QThread::msleep(3000);  // ten ticks
    ASSERT_TRUE(saver.Running()) << platform << ": " << saver.Output().toStdString();
    saver.Stop();
    EXPECT_EQ(saver.ExitCode(), 0) << platform;
    const QByteArray said = saver.Output();
    EXPECT_EQ(said.toStdString(),
              "dualclock: this display does not let the saver grab the keyboard\n")
        << platform;
  }
}

}  // namespace
