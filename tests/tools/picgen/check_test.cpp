#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/layout.h"
#include "tools/picgen/check.h"

namespace {

// The committed 1440 x 1080 drawing (scale 1.8, so the faces' left and right edges fall inside
// pixels) and the 800 x 600 picture it must resemble.
const QString kAssets = QStringLiteral(PICGEN_SOURCE_DIR "/core/assets/");
constexpr double kScale = 1.8;

const QImage& Large() {
  static const QImage image =
      QImage(kAssets + QStringLiteral("bild-1440x1080.png")).convertToFormat(QImage::Format_RGB32);
  return image;
}
const QImage& Small() {
  static const QImage image = QImage(kAssets + QStringLiteral("bild.png"));
  return image;
}

// Picture units to the large drawing's pixels.
int Px(double u) {
  return static_cast<int>(u * kScale);
}

void Fill(QImage& image, int x, int y, int w, int h, QRgb colour) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) image.setPixel(i, j, colour);
  }
}

// Moves a block of the picture by (dx, dy) pixels, as a dial drawn off its place would be.
void Move(QImage& image, int x, int y, int w, int h, int dx, int dy) {
  const QImage block = image.copy(x, y, w, h);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) image.setPixel(x + i + dx, y + j + dy, block.pixel(i, j));
  }
}

struct Fault {
  const char* name;
  std::function<void(QImage&)> spoil;
  const char* shapeFinds;     // a part of PictureProblems' report, or null for none
  const char* likenessFinds;  // a part of LikenessProblems' report, or null for none
};

void PrintTo(const Fault& fault, std::ostream* os) {
  *os << fault.name;
}

class PicgenCheck : public ::testing::TestWithParam<Fault> {};

TEST_P(PicgenCheck, FindsTheFaultInALargerDrawing) {
  ASSERT_EQ(Large().size(), QSize(1440, 1080));
  ASSERT_EQ(Small().size(), QSize(PictureWidth, PictureHeight));
  const Fault& fault = GetParam();
  QImage picture = Large();
  fault.spoil(picture);
  const QString shape = picgen::PictureProblems(picture).join(QLatin1Char('\n'));
  const QString likeness = picgen::LikenessProblems(picture, Small()).join(QLatin1Char('\n'));
  if (fault.shapeFinds) {
    EXPECT_TRUE(shape.contains(QLatin1String(fault.shapeFinds))) << qPrintable(shape);
  } else {
    EXPECT_TRUE(shape.isEmpty()) << qPrintable(shape);
  }
  if (fault.likenessFinds) {
    EXPECT_TRUE(likeness.contains(QLatin1String(fault.likenessFinds))) << qPrintable(likeness);
  } else {
    EXPECT_TRUE(likeness.isEmpty()) << qPrintable(likeness);
  }
}

// The LOCAL dial with its shadow, in the large drawing's pixels.
constexpr int kDialLeft = 374 * 18 / 10;
constexpr int kDialTop = 373 * 18 / 10;
constexpr int kDialSide = 230 * 18 / 10;

INSTANTIATE_TEST_SUITE_P(
    Faults, PicgenCheck,
    ::testing::Values(
        Fault{"AsCommitted", [](QImage&) {}, nullptr, nullptr},
        Fault{"DialTwoPixelsRight",
              [](QImage& p) { Move(p, kDialLeft, kDialTop, kDialSide, kDialSide, 2, 0); },
              "LOCAL: dial centred at", "differs by"},
        Fault{"DialTwoPixelsDown",
              [](QImage& p) { Move(p, kDialLeft, kDialTop, kDialSide, kDialSide, 0, 2); },
              "LOCAL: dial centred at", "differs by"},
        // Just inside the square's right edge, which at this size cuts through pixels.
        Fault{"HandRedInTheSquare",
              [](QImage& p) { Fill(p, Px(416 + 145) - 1, Px(487), 1, 1, qRgb(255, 0, 0)); },
              "LOCAL: 1 pixels of the red hands' colour", nullptr},
        Fault{"NearlyGreyWithinTheHandsReach",
              [](QImage& p) { Fill(p, Px(688 + 40), Px(487), 3, 3, qRgb(136, 128, 120)); },
              "UTC: 9 pixels near the grey hands' colour within their reach", nullptr},
        Fault{"StarInTheCaptionBand",
              [](QImage& p) { Fill(p, Px(600), Px(30), 4, 4, qRgb(230, 236, 255)); },
              "caption band: 16 bright pixels", nullptr},
        // Too small for any 20 x 20 square, too much over the whole picture.
        Fault{"TintedThreeLevels",
              [](QImage& p) {
                for (int y = 0; y < p.height(); ++y) {
                  for (int x = 0; x < p.width(); ++x) {
                    const QRgb c = p.pixel(x, y);
                    p.setPixel(x, y, qRgb(qRed(c), qGreen(c), std::min(qBlue(c) + 3, 255)));
                  }
                }
              },
              nullptr, "on average"},
        // A bright star where the small picture has none.
        Fault{"StarAdded", [](QImage& p) { Fill(p, Px(60), Px(300), 14, 14, qRgb(255, 255, 255)); },
              nullptr, "square at (60, 300)"}),
    [](const ::testing::TestParamInfo<Fault>& tested) { return std::string(tested.param.name); });

TEST(PicgenCheck, TakesOnlyFourThreeAtLeastTheSmallSize) {
  for (const QSize size : {QSize(1440, 1000), QSize(400, 300)}) {
    const QStringList problems = picgen::PictureProblems(Large().scaled(size));
    ASSERT_EQ(problems.size(), 1) << size.width();
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("size "))) << qPrintable(problems[0]);
  }
}

}  // namespace
