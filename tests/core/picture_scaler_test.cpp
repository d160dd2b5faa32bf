// The scaler both presentations share: a part scaled on its own matches the whole, and
// only what changed is reported.
#include "core/picture_scaler.h"
#include "qt/qt_convert.h"
#include "tests/core/hauptwin_fixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <vector>

namespace {

// The scaler's answers in Qt's types, which the checks below are written in.
QRegion Changed(PictureScaler& scaler, const QRegion& pictureRegion) {
  return ToQRegion(scaler.ChangedTargetRegion(FromQRegion(pictureRegion)));
}
QRect Scaled(const PictureScaler& scaler, const QRect& pictureRect) {
  return ToQRect(scaler.ScaledRect(FromQRect(pictureRect)));
}

QImage ScaleWhole(PictureScaler& scaler) {
  QImage out(ToQSize(scaler.TargetSize()), QImage::Format_RGB32);
  scaler.Scale(FromQRect(out.rect()), reinterpret_cast<std::uint32_t*>(out.bits()),
               static_cast<std::size_t>(out.bytesPerLine()));
  return out;
}

TEST(PictureScaler, APartScaledAloneMatchesTheWhole) {
  const PixelBuffer picture = ToPixelBuffer(PatternPicture());
  for (const QSize target :
       {QSize(800, 600), QSize(1440, 1080), QSize(1150, 862), QSize(640, 480), QSize(3200, 2400)}) {
    PictureScaler scaler;
    scaler.SetPicture(&picture);
    scaler.SetTargetSize(FromQSize(target));
    const QImage whole = ScaleWhole(scaler);
    for (const QRect part : {QRect(0, 0, 1, 1), QRect(101, 37, 333, 91),
                             QRect(target.width() - 7, target.height() - 5, 7, 5)}) {
      std::vector<std::uint32_t> pixels(static_cast<std::size_t>(part.width() * part.height()));
      scaler.Scale(FromQRect(part), pixels.data(), static_cast<std::size_t>(part.width()) * 4);
      for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
          ASSERT_EQ(pixels[static_cast<std::size_t>(y * part.width() + x)],
                    whole.pixel(part.left() + x, part.top() + y))
              << target.width() << "x" << target.height() << " at " << part.left() + x << ","
              << part.top() + y;
        }
      }
    }
  }
}

TEST(PictureScaler, ReportsOnlyTheTargetPixelsOfWhatChanged) {
  PixelBuffer pixels = ToPixelBuffer(PatternPicture());
  QImage picture = WrapPixels(pixels);
  PictureScaler scaler;
  scaler.SetPicture(&pixels);
  scaler.SetTargetSize({1600, 1200});
  const QRect face(416, 415, 145, 145);

  // Reported the first time: shown whole, doubled.
  EXPECT_EQ(Changed(scaler, face).boundingRect(), Scaled(scaler, face));
  EXPECT_TRUE(Scaled(scaler, face).contains(QRect(832, 830, 290, 290)));
  // Unchanged: nothing.
  EXPECT_TRUE(Changed(scaler, face).isEmpty());
  EXPECT_TRUE(Changed(scaler, QRegion()).isEmpty());
  // One pixel: a few target pixels around its double.
  picture.setPixel(500, 500, qRgb(255, 0, 0));
  const QRect changed = Changed(scaler, face).boundingRect();
  EXPECT_TRUE(changed.contains(QPoint(1000, 1000)));
  EXPECT_LE(changed.width(), 20);
  EXPECT_LE(changed.height(), 20);

  // A part inside the face, as a face reports where its hands were and are: compared with
  // what was shown there, so an unchanged part is nothing and a changed one is its pixels.
  const QRect hands(480, 480, 40, 40);
  EXPECT_TRUE(Changed(scaler, hands).isEmpty());
  picture.setPixel(490, 490, qRgb(0, 255, 0));
  const QRect inside = Changed(scaler, hands).boundingRect();
  EXPECT_TRUE(inside.contains(QPoint(980, 980)));
  EXPECT_LE(inside.width(), 20);
  // The copy was brought up to date through the part: the face as a whole is unchanged.
  EXPECT_TRUE(Changed(scaler, face).isEmpty());
}

// Whatever parts are reported, in whatever order, a pixel that changed since it was last
// shown is reported, and one that did not is not. The picture is shown at its own size.
TEST(PictureScaler, ReportsEveryChangeWhicheverPartsWereReportedBefore) {
  struct Step {
    enum { Keep, Change, Revert } pixel;  // what happens to the probed pixel first
    QRect report;
    bool reported;  // whether the probed pixel is among the changes
  };
  const QPoint probe(7, 5);
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"AgainUnchanged", {{Step::Keep, {0, 0, 10, 10}, true}, {Step::Keep, {0, 0, 10, 10}, false}}},
      {"InsideTheStoredPart",
       {{Step::Keep, {0, 0, 10, 10}, true},
        {Step::Change, {6, 4, 2, 2}, true},
        {Step::Keep, {0, 0, 10, 10}, false},
        {Step::Revert, {0, 0, 10, 10}, true}}},
      {"OverlappingTheStoredPart",
       {{Step::Keep, {0, 0, 10, 10}, true},
        {Step::Change, {5, 0, 10, 10}, true},
        {Step::Revert, {6, 4, 2, 2}, true},
        {Step::Keep, {0, 0, 10, 10}, false}}},
      {"InsideOneOfTwoOverlappingParts",
       {{Step::Keep, {0, 0, 10, 10}, true},
        {Step::Keep, {5, 0, 10, 10}, true},
        {Step::Change, {6, 4, 2, 2}, true},
        {Step::Revert, {7, 5, 8, 1}, true},
        {Step::Keep, {5, 0, 10, 10}, false},
        {Step::Keep, {0, 0, 10, 10}, false}}},
      {"StoredPartInsideANewOne",
       {{Step::Keep, {6, 4, 2, 2}, true},
        {Step::Change, {0, 0, 10, 10}, true},
        {Step::Revert, {6, 4, 2, 2}, true}}},
  };
  for (const auto& c : cases) {
    PixelBuffer pixels = ToPixelBuffer(PatternPicture());
    QImage picture = WrapPixels(pixels);
    const QRgb original = picture.pixel(probe);
    PictureScaler scaler;
    scaler.SetPicture(&pixels);
    scaler.SetTargetSize(FromQSize(picture.size()));
    const QRect probed = Scaled(scaler, QRect(probe, QSize(1, 1)));
    int n = 0;
    for (const Step& step : c.steps) {
      if (step.pixel == Step::Change) picture.setPixel(probe, qRgb(255, 0, 0));
      if (step.pixel == Step::Revert) picture.setPixel(probe, original);
      const QRegion changed = Changed(scaler, step.report);
      EXPECT_EQ(changed.intersects(probed), step.reported) << c.name << ", step " << n;
      if (!step.reported) {
        EXPECT_TRUE(changed.isEmpty()) << c.name << ", step " << n;
      }
      ++n;
    }
  }
}

}  // namespace
