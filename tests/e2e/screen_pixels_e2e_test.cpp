// The picture on a screen larger than 800 x 600 is drawn at the screen's pixels, not an
// 800 x 600 one stretched: with the clock frozen and a known caption, the laid-out rectangle
// of a screenshot is, pixel for pixel, the picture this test draws itself at that size with
// the canvas the program uses there. A stretched picture differs in nearly every pixel of
// its hands, caption and artwork.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "artwork/artwork_loader.h"
#include "core/canvas.h"
#include "core/clock_picture.h"
#include "core/layout.h"
#include "core/opdate.h"
#include "core/settings_format.h"
#include "freetype/ft_canvas.h"
#include "qt/qt_canvas.h"
#include "tests/e2e/clock_check.h"
#include "tests/e2e/weston.h"
#include "tests/support/saver_fixture.h"
#include "tests/support/xharness.h"

namespace {

// clockcheck::FrozenMoment in seconds since 1970; the frozen programs run in UTC.
constexpr std::int64_t FrozenEpoch = 1767227400;

// The picture the program should show at `size` at the frozen moment: the artwork for that
// size, the faces captured and one tick drawn with `makeCanvas`, as THauptwin does.
QImage ExpectedPicture(QSize size, const CanvasMaker& makeCanvas) {
  const SettingsRecord settings = ParseSettings(clockcheck::FrozenSettings);
  ClockPicture picture(makeCanvas, LoadArtworkFor({size.width(), size.height()}),
                       settings.caption.value_or(""));
  picture.CaptureFaces();
  ClockReading now = ReadingAt(FrozenEpoch, 0);
  now.local = now.utc;  // TZ=UTC, whatever the test's own zone
  const FaceOffsets offsets = OffsetsOf(settings);
  picture.PaintBoxSekundePaint(LocalFaceTime(now, offsets), UtcFaceTime(now, offsets));
  const PixelBuffer& pixels = picture.Picture();
  QImage image(pixels.Width(), pixels.Height(), QImage::Format_RGB32);
  for (int y = 0; y < pixels.Height(); ++y) {
    const Pixel* row = pixels.Row(y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < pixels.Width(); ++x) out[x] = 0xFF000000 | row[x];
  }
  return image;
}

QRect LaidOut(QSize screen) {
  const ImageRect place = LayoutPicture(screen.width(), screen.height());
  return {place.left, place.top, place.width, place.height};
}

struct Difference {
  long long pixels = 0;  // pixels that differ in any channel
  int largest = 0;       // the largest difference of one channel
  QPoint first{-1, -1};  // in picture coordinates
  std::string Describe() const {
    std::ostringstream text;
    text << pixels << " pixels differ, by up to " << largest << ", the first at " << first.x()
         << "," << first.y();
    return text.str();
  }
};

Difference Compare(const QImage& shot, const QRect& where, const QImage& expected) {
  Difference d;
  if (shot.isNull() || !shot.rect().contains(where) || where.size() != expected.size()) {
    d.pixels = -1;
    return d;
  }
  for (int y = 0; y < where.height(); ++y) {
    const auto* got = reinterpret_cast<const QRgb*>(shot.constScanLine(where.top() + y));
    const auto* want = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
    for (int x = 0; x < where.width(); ++x) {
      const QRgb a = got[where.left() + x];
      const QRgb b = want[x];
      if ((a & 0xFFFFFF) == (b & 0xFFFFFF)) continue;
      if (d.pixels == 0) d.first = {x, y};
      ++d.pixels;
      d.largest = std::max({d.largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                            std::abs(qBlue(a) - qBlue(b))});
    }
  }
  return d;
}

// Screenshots until the laid-out rectangle is the expected picture (the first ticks may
// still be on their way), at most for `timeoutMs`; fails with the figures otherwise and
// leaves the shot and the expectation in the temporary folder.
void ExpectScreenShows(const xharness::XServer& x, const QRect& where, const QImage& expected,
                       const QString& name, int timeoutMs = 15000) {
  const QImage shot = xharness::ScreenshotWhere(
      x, [&](const QImage& s) { return Compare(s, where, expected).pixels == 0; }, timeoutMs);
  ASSERT_FALSE(shot.isNull()) << "no screenshot";
  const Difference d = Compare(shot, where, expected);
  EXPECT_EQ(d.pixels, 0) << name.toStdString() << ": the screen's " << where.width() << " x "
                         << where.height() << " at " << where.left() << "," << where.top()
                         << " is not the picture drawn at that size: " << d.Describe()
                         << "; saved as " << name.toStdString() << "*.png in "
                         << QDir::tempPath().toStdString();
  if (d.pixels != 0) {
    shot.save(QDir::temp().filePath(name + "_screen.png"));
    expected.save(QDir::temp().filePath(name + "_expected.png"));
  }
}

const CanvasMaker FreeType = [](PixelBuffer& pixels) { return MakeFreeTypeCanvas(pixels); };
const CanvasMaker Qt = [](PixelBuffer& pixels) { return MakeCanvas(pixels); };

class ScreenPixels : public xharness::SaverFixture {};

struct X11Case {
  const char* name;
  QSize screen;
  const char* argument;  // "/S" full screen, "--root" on a host's root window
};
void PrintTo(const X11Case& c, std::ostream* out) {
  *out << c.name;
}

class X11ScreenPixels : public ScreenPixels, public ::testing::WithParamInterface<X11Case> {};

// X11 through xcb, FreeType's canvas.
TEST_P(X11ScreenPixels, PictureIsDrawnAtTheLaidOutSize) {
  const X11Case& c = GetParam();
  StartServer(c.screen);
  FreezeClock(clockcheck::FrozenMoment, clockcheck::FrozenSettings);
  const bool hosted = QString(c.argument) == "--root";
  if (hosted) {
    StartInHost({c.argument});
  } else {
    StartSaver({c.argument});
  }
  const QRect where = LaidOut(c.screen);
  ExpectScreenShows(x_, where, ExpectedPicture(where.size(), FreeType), c.name);
  ASSERT_TRUE(saver_.Running()) << saver_.Output().toStdString();
  if (hosted) {
    saver_.Signal(SIGTERM);
    ExpectEndedBySignal(SIGTERM);
  } else {
    ASSERT_TRUE(xharness::Key(x_, "a"));
    ExpectEndedCleanly();
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, X11ScreenPixels,
                         ::testing::Values(X11Case{"x11_full_1920x1080", {1920, 1080}, "/S"},
                                           X11Case{"x11_full_3840x2160", {3840, 2160}, "/S"},
                                           X11Case{"x11_root_1920x1200", {1920, 1200}, "--root"}),
                         [](const auto& test) { return std::string(test.param.name); });

// The screen changes size under the running saver: each time the picture is drawn again at
// the new size, also on the way back to the first.
TEST_F(ScreenPixels, X11PictureFollowsANewScreenSize) {
  StartServer({3840, 2160});
  FreezeClock(clockcheck::FrozenMoment, clockcheck::FrozenSettings);
  StartSaver();
  const QRect first = LaidOut({3840, 2160});
  ExpectScreenShows(x_, first, ExpectedPicture(first.size(), FreeType), "x11_resize_3840x2160");
  // Xvfb's output knows only its first size: the others are added as modes.
  for (const QString size : {"1920x1080", "1600x1200"}) {
    const QStringList parts = size.split('x');
    for (const QStringList& call :
         {QStringList{"--newmode", size, "0", parts[0], "0", "0", "0", parts[1], "0", "0", "0"},
          QStringList{"--addmode", "screen", size}}) {
      const xharness::CommandResult done = xharness::RunOn(x_, "xrandr", call);
      ASSERT_TRUE(done.ok()) << call.join(' ').toStdString() << ": " << done.err.toStdString();
    }
  }
  for (const QSize size : {QSize(1920, 1080), QSize(1600, 1200), QSize(3840, 2160)}) {
    const QString name = QString("%1x%2").arg(size.width()).arg(size.height());
    SCOPED_TRACE(name.toStdString());
    const xharness::CommandResult done =
        xharness::RunOn(x_, "xrandr", {"--output", "screen", "--mode", name, "--fb", name});
    ASSERT_TRUE(done.ok()) << done.err.toStdString();
    const QRect where = LaidOut(size);
    ExpectScreenShows(x_, where, ExpectedPicture(where.size(), FreeType), "x11_resize_to_" + name);
  }
  ASSERT_TRUE(saver_.Running()) << saver_.Output().toStdString();
  ASSERT_TRUE(xharness::Key(x_, "a"));
  ExpectEndedCleanly();
}

// dualclock-qt run as the saver on X11 draws with Qt's canvas, at the screen's device
// pixels also where Qt scales its windows. Started on its own, as a user never does,
// because dualclock keeps X11 to itself; its files then go by its name.
class QtScreenPixels : public ScreenPixels, public ::testing::WithParamInterface<const char*> {};

TEST_P(QtScreenPixels, PictureIsDrawnAtTheLaidOutSize) {
  const QString scale = GetParam();
  StartServer({1920, 1080});
  FreezeClock(clockcheck::FrozenMoment, clockcheck::FrozenSettings);
  const QString program = QDir(copy_.Dir()).filePath("dualclock-qt");
  QFile settings(program + ".in1.ini");
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
  ASSERT_TRUE(settings.write(clockcheck::FrozenSettings) > 0);
  settings.close();
  QProcessEnvironment environment = x_.Environment();
  const QProcessEnvironment frozen = Frozen();
  for (const QString& key : frozen.keys()) environment.insert(key, frozen.value(key));
  environment.insert("QT_QPA_PLATFORM", "xcb");
  if (scale != "1") environment.insert("QT_SCALE_FACTOR", scale);
  ASSERT_TRUE(saver_.Start(program, {"/S"}, environment, copy_.Dir()));
  ASSERT_FALSE(xharness::FindWindow(x_, xharness::SaverWindow, 15000).isEmpty())
      << saver_.Output().toStdString();
  const QRect where = LaidOut({1920, 1080});
  ExpectScreenShows(x_, where, ExpectedPicture(where.size(), Qt), "qt_xcb_1920x1080_scale" + scale);
  ASSERT_TRUE(saver_.Running()) << saver_.Output().toStdString();
  ASSERT_TRUE(xharness::Key(x_, "a"));
  ASSERT_TRUE(saver_.WaitForExit(8000)) << "still running";
  EXPECT_EQ(saver_.ExitCode(), 0) << saver_.Output().toStdString();
  EXPECT_FALSE(QFile::exists(program + ".in1")) << "the lock file is left";
}

INSTANTIATE_TEST_SUITE_P(Scales, QtScreenPixels, ::testing::Values("1", "2", "1.5"),
                         [](const auto& test) {
                           return "Scale" + QString(test.param).replace('.', '_').toStdString();
                         });

// Wayland: weston's output is its X window on the Xvfb, so the X screenshot shows it; at
// scale 2 the output is a high-density one, the picture still drawn at its device pixels.
class WaylandScreenPixels : public ScreenPixels, public ::testing::WithParamInterface<int> {};

TEST_P(WaylandScreenPixels, PictureIsDrawnAtTheLaidOutSize) {
  const int scale = GetParam();
  StartServer({1920, 1080});
  FreezeClock(clockcheck::FrozenMoment, clockcheck::FrozenSettings);
  xharness::Weston weston;
  QString error;
  ASSERT_TRUE(weston.Start(x_, &error, 20000, scale)) << error.toStdString();
  QProcessEnvironment environment = weston.ClientEnvironment();
  const QProcessEnvironment frozen = Frozen();
  for (const QString& key : frozen.keys()) environment.insert(key, frozen.value(key));
  ASSERT_TRUE(saver_.Start(copy_.Executable(), {"/S"}, environment, copy_.Dir()));
  const QRect where = LaidOut({1920, 1080});
  ExpectScreenShows(x_, where, ExpectedPicture(where.size(), FreeType),
                    QString("wayland_1920x1080_scale%1").arg(scale), 20000);
  ASSERT_TRUE(saver_.Running()) << saver_.Output().toStdString() << weston.Output().toStdString();
  saver_.Signal(SIGTERM);
  ExpectEndedCleanly(8000);
}

INSTANTIATE_TEST_SUITE_P(Scales, WaylandScreenPixels, ::testing::Values(1, 2),
                         [](const auto& test) { return "Scale" + std::to_string(test.param); });

}  // namespace
