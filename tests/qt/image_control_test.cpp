// The image control keeps a scaled copy of its picture and rescales only what changed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>

#include "qt/image_control.h"
#include "qt/qt_convert.h"
#include "tests/core/render_fixture.h"

namespace {

class PaintRecorder : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted += static_cast<QPaintEvent*>(event)->region();
      ++paints;
    }
    return false;
  }
  QRegion painted;
  int paints = 0;
};

// A control on a window of its own size, shown and painted once.
struct ShownControl {
  explicit ShownControl(const PixelBuffer* picture, QSize size) {
    window.resize(size);
    control = new ImageControl(&window);
    control->setGeometry(QRect(QPoint(0, 0), size));
    control->SetPicture(picture);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
  }
  // What the screen shows of the control, as painted so far.
  QImage OnScreen() const {
    QCoreApplication::processEvents();
    return window.screen()
        ->grabWindow(window.winId(), 0, 0, window.width(), window.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  QWidget window;
  ImageControl* control = nullptr;
};

int LargestChannelDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      largest = std::max({largest, std::abs(qRed(pa[x]) - qRed(pb[x])),
                          std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                          std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
    }
  }
  return largest;
}

struct RescaleCase {
  const char* name;
  QSize controlSize;
  QRect changed;  // picture pixels
};

void PrintTo(const RescaleCase& c, std::ostream* os) {
  *os << c.name;
}

class PartialRescale : public ::testing::TestWithParam<RescaleCase> {};

// A picture changed in one place and rescaled there must look exactly like the changed
// picture rescaled as a whole; a seam at the edge of the rescaled part would show.
TEST_P(PartialRescale, MatchesRescalingTheWholePicture) {
  const RescaleCase& c = GetParam();
  PixelBuffer pixels = PatternPicture();
  const QImage original = ToQImage(pixels);
  QImage picture = WrapPixels(pixels);  // drawing on it draws on the shown pixels
  ShownControl shown(&pixels, c.controlSize);
  const QImage before = shown.OnScreen();

  {
    QPainter painter(&picture);
    painter.setClipRect(c.changed);  // a change goes no further than it is reported
    painter.fillRect(c.changed, QColor(250, 250, 20));
    painter.setPen(QPen(Qt::red, 3));
    painter.drawLine(c.changed.topLeft(), c.changed.bottomRight());
  }
  shown.control->PictureChanged(FromQRect(c.changed));
  shown.OnScreen();
  // A later change in the same part, as the next tick of a face brings: now only what
  // differs from the first change is shown anew.
  {
    QPainter painter(&picture);
    painter.setClipRect(c.changed);
    painter.setPen(QPen(Qt::blue, 1));
    painter.drawLine(c.changed.topRight(), c.changed.bottomLeft());
    painter.fillRect(QRect(c.changed.center(), QSize(2, 2)), Qt::green);
  }
  shown.control->PictureChanged(FromQRect(c.changed));
  const QImage updated = shown.OnScreen();

  ShownControl fresh(&pixels, c.controlSize);
  const QImage whole = fresh.OnScreen();
  ASSERT_EQ(updated.size(), c.controlSize);
  ASSERT_EQ(whole.size(), c.controlSize);
  EXPECT_EQ(LargestChannelDifference(updated, whole), 0);
  EXPECT_GT(LargestChannelDifference(updated, before), 0) << "the change never showed";
}

INSTANTIATE_TEST_SUITE_P(
    ImageControl, PartialRescale,
    ::testing::Values(RescaleCase{"Same size", {800, 600}, {416, 415, 145, 145}},
                      RescaleCase{"Scale 1.28", {1024, 768}, {416, 415, 145, 145}},
                      RescaleCase{"Scale 1.6", {1280, 960}, {616, 415, 145, 145}},
                      RescaleCase{"Scale 1.8", {1440, 1080}, {616, 415, 145, 145}},
                      RescaleCase{"Scale 1.4375 odd", {1150, 862}, {201, 33, 57, 9}},
                      RescaleCase{"Scaled down", {640, 480}, {416, 415, 145, 145}},
                      RescaleCase{"Single pixel", {1440, 1080}, {488, 487, 1, 1}},
                      RescaleCase{"At the picture's corner", {1440, 1080}, {780, 580, 20, 20}}),
    [](const auto& test) {
      std::string name = test.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// Black left half, white right half: how the edge between them is stretched shows whether
// the control blends neighbours, and whether it shifts or darkens the picture.
TEST(ImageControl, StretchesSmoothlyWithPixelCentresAligned) {
  QImage picture(800, 600, QImage::Format_RGB32);
  picture.fill(Qt::black);
  {
    QPainter painter(&picture);
    painter.fillRect(QRect(400, 0, 400, 600), Qt::white);
  }
  const PixelBuffer pixels = ToPixelBuffer(picture);
  ShownControl same(&pixels, {800, 600});
  EXPECT_EQ(same.OnScreen(), picture) << "at its own size the picture shows unchanged";

  ShownControl doubled(&pixels, {1600, 1200});
  const QImage shown = doubled.OnScreen();
  ASSERT_EQ(shown.size(), QSize(1600, 1200));
  const auto grey = [&](int x) { return qGreen(shown.pixel(x, 600)); };
  // Screen pixels 799 and 800 lie a quarter picture pixel either side of the edge.
  EXPECT_EQ(grey(798), 0);
  EXPECT_NEAR(grey(799), 64, 2);
  EXPECT_NEAR(grey(800), 191, 2);
  EXPECT_EQ(grey(801), 255);
  // The outermost pixels blend nothing from beyond the picture.
  EXPECT_EQ(grey(0), 0);
  EXPECT_EQ(grey(1599), 255);
}

TEST(ImageControl, RepaintsOnlyTheScaledPartOfAChangeAndNothingForNoChange) {
  PixelBuffer pixels = PatternPicture();
  QImage picture = WrapPixels(pixels);
  ShownControl shown(&pixels, {1440, 1080});
  QTest::qWait(50);
  PaintRecorder recorder;
  shown.control->installEventFilter(&recorder);

  shown.control->PictureChanged(Region());
  QTest::qWait(100);
  EXPECT_EQ(recorder.paints, 0);

  // A part reported for the first time is shown anew as a whole.
  const QRect face(616, 415, 145, 145);
  picture.setPixel(688, 487, qRgb(255, 0, 0));
  shown.control->PictureChanged(FromQRect(face));
  ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.paints > 0; }, 2000));
  QRect painted = recorder.painted.boundingRect();
  // The face's 145 pixels become 261 on the screen, plus a few pixels of margin.
  EXPECT_TRUE(painted.contains(QRect(1109, 747, 261, 261))) << painted.x() << "," << painted.y();
  EXPECT_LE(painted.width(), 261 + 10);
  EXPECT_LE(painted.height(), 261 + 10);

  // Reported again with nothing changed: nothing to show.
  recorder.paints = 0;
  recorder.painted = QRegion();
  shown.control->PictureChanged(FromQRect(face));
  QTest::qWait(100);
  EXPECT_EQ(recorder.paints, 0);

  // Reported again with one pixel changed: a few screen pixels around it, no more.
  picture.setPixel(700, 500, qRgb(0, 0, 255));
  shown.control->PictureChanged(FromQRect(face));
  ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.paints > 0; }, 2000));
  painted = recorder.painted.boundingRect();
  EXPECT_TRUE(painted.contains(QPoint(1260, 900))) << painted.x() << "," << painted.y();
  EXPECT_LE(painted.width(), 30);
  EXPECT_LE(painted.height(), 30);
}

TEST(ImageControl, HidesThePointerAndReportsMovesWithoutButtons) {
  PixelBuffer pixels = PatternPicture();
  QImage picture = WrapPixels(pixels);
  ShownControl shown(&pixels, {800, 600});
  EXPECT_EQ(shown.control->cursor().shape(), Qt::BlankCursor);

  int moves = 0;
  QPoint last;
  QObject::connect(shown.control, &ImageControl::mouseMoved, &shown.window,
                   [&](Qt::KeyboardModifiers, int x, int y) {
                     ++moves;
                     last = {x, y};
                   });
  QTest::mouseMove(shown.window.windowHandle(), QPoint(100, 120));
  QTest::mouseMove(shown.window.windowHandle(), QPoint(300, 200));
  EXPECT_GE(moves, 1);
  EXPECT_EQ(last, QPoint(300, 200));
}

}  // namespace
