// Where the saver shows the pointer: hidden over the picture, shown over the black bands,
// as the X server itself reports the cursor it draws (XFixes).
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QThread>
#include <cstdlib>
#include <memory>

#include "tests/support/saver_fixture.h"
#include "tests/support/xharness.h"

namespace {

using xharness::XServer;

// A connection of the test's own to the server, for asking it about the cursor.
class CursorProbe {
 public:
  explicit CursorProbe(const XServer& x)
      : connection_(xcb_connect(x.Display().toLatin1().constData(), nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) return;
    // XFixes answers only a client that has said which version it speaks.
    std::unique_ptr<xcb_xfixes_query_version_reply_t, decltype(&std::free)> version(
        xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 4, 0),
                                       nullptr),
        &std::free);
    ok_ = version != nullptr;
  }
  ~CursorProbe() { xcb_disconnect(connection_); }
  CursorProbe(const CursorProbe&) = delete;
  CursorProbe& operator=(const CursorProbe&) = delete;

  bool ok() const { return ok_; }

  // Whether the cursor the server draws now has any pixel that is not fully transparent.
  bool Shown() {
    std::unique_ptr<xcb_xfixes_get_cursor_image_reply_t, decltype(&std::free)> image(
        xcb_xfixes_get_cursor_image_reply(connection_, xcb_xfixes_get_cursor_image(connection_),
                                          nullptr),
        &std::free);
    if (image == nullptr) return false;
    const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(image.get());
    const int count = xcb_xfixes_get_cursor_image_cursor_image_length(image.get());
    for (int i = 0; i < count; ++i) {
      if ((pixels[i] >> 24) != 0) return true;
    }
    return false;
  }

  // Polls until the cursor is shown or hidden as wanted; the last state seen.
  bool WaitFor(bool shown, int timeoutMs) {
    bool now = Shown();
    for (int waited = 0; now != shown && waited < timeoutMs; waited += 50) {
      QThread::msleep(50);
      now = Shown();
    }
    return now;
  }

 private:
  xcb_connection_t* connection_;
  bool ok_ = false;
};

class Pointer : public xharness::SaverFixture {};

// 1280 x 1024: the picture is 1280 x 960 between bands of 32 rows. The picture is visited
// only in the first moments, when movement does not close the saver yet; the bands at any
// time.
TEST_F(Pointer, HiddenOverThePictureShownOverTheBands) {
  StartServer({1280, 1024});
  CursorProbe probe(x_);
  ASSERT_TRUE(probe.ok()) << "the server has no XFixes";
  ASSERT_TRUE(xharness::MouseMove(x_, {640, 10}));
  ASSERT_TRUE(probe.Shown()) << "no cursor on the bare screen, so the test proves nothing";

  StartSaver();

  ASSERT_TRUE(xharness::MouseMove(x_, {640, 512}));
  EXPECT_FALSE(probe.WaitFor(false, 1000)) << "the pointer shows over the picture";
  ASSERT_TRUE(xharness::MouseMove(x_, {640, 33}));  // the picture's top row
  EXPECT_FALSE(probe.WaitFor(false, 500)) << "the pointer shows over the picture's edge";

  QThread::msleep(2000);
  for (const QPoint band : {QPoint(640, 10), QPoint(100, 1010), QPoint(1279, 31)}) {
    ASSERT_TRUE(xharness::MouseMove(x_, band));
    EXPECT_TRUE(probe.WaitFor(true, 1000))
        << "the pointer is hidden over the band at " << band.x() << "," << band.y();
  }
  ASSERT_TRUE(saver_.Running()) << "closed by movement over the bands";

  ASSERT_TRUE(xharness::Key(x_, "a"));
  ExpectEndedCleanly();
}

}  // namespace
