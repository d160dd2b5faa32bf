#include "tools/picgen/check.h"

#include <QFile>
#include <QImage>
#include <QRgb>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/layout.h"

namespace picgen {
namespace {

// The saver's own numbers, from its header rather than from dial.h, so that a slip in the
// drawing code cannot move the yardstick along with the dial.
constexpr int kWidth = PictureWidth;
constexpr int kHeight = PictureHeight;
constexpr int kSide = FaceSize;
constexpr int kHalf = kSide / 2;
constexpr int kHandReach = 72;

struct Face {
  const char* name;
  int left;
  int top;
};
constexpr Face kFaces[] = {{"LOCAL", FaceRect[LocalFace].left, FaceRect[LocalFace].top},
                           {"UTC", FaceRect[UtcFace].left, FaceRect[UtcFace].top}};

struct HandColour {
  const char* name;
  QRgb rgb;
};
constexpr HandColour kHandColours[] = {
    {"red", qRgb(255, 0, 0)}, {"yellow", qRgb(255, 255, 0)}, {"grey", qRgb(128, 128, 128)}};
// Anything this close to a hand's colour would blur where a hand ends.
constexpr int kHandColourMargin = 12;

int ChannelDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

bool IsMarkRed(QRgb c) {
  return qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90;
}
int Lightness(QRgb c) {
  return std::min({qRed(c), qGreen(c), qBlue(c)});
}

class FaceCheck {
 public:
  FaceCheck(const QImage& picture, const Face& face, QStringList& problems)
      : picture_(picture),
        face_(face),
        cx_(face.left + kHalf),
        cy_(face.top + kHalf),
        problems_(problems) {}

  void Run() {
    HandColours();
    HourMarks();
    EdgeNumerals();
    MinuteDots();
  }

 private:
  bool InSquare(int x, int y) const {
    return x >= face_.left && x < face_.left + kSide && y >= face_.top && y < face_.top + kSide;
  }
  QRgb At(int x, int y) const { return picture_.pixel(x, y); }
  void Report(const QString& what) { problems_ << QStringLiteral("%1: %2").arg(face_.name, what); }

  void HandColours() {
    for (const HandColour& hand : kHandColours) {
      int exact = 0;
      int close = 0;
      for (int y = face_.top; y < face_.top + kSide; ++y) {
        for (int x = face_.left; x < face_.left + kSide; ++x) {
          const int d = ChannelDistance(At(x, y), hand.rgb);
          const int dx = x - cx_;
          const int dy = y - cy_;
          if (d == 0) ++exact;
          if (d <= kHandColourMargin && dx * dx + dy * dy <= (kHandReach + 3) * (kHandReach + 3)) {
            ++close;
          }
        }
      }
      if (exact > 0)
        Report(QStringLiteral("%1 pixels of the %2 hands' colour").arg(exact).arg(hand.name));
      if (close > 0) {
        Report(QStringLiteral("%1 pixels near the %2 hands' colour within their reach")
                   .arg(close)
                   .arg(hand.name));
      }
    }
  }

  // The marks are symmetric about the dial's centre, so their weighted mean finds it.
  void HourMarks() {
    double sx = 0;
    double sy = 0;
    double sum = 0;
    int inside[12] = {};
    int outside[12] = {};
    for (int y = cy_ - 100; y <= cy_ + 100; ++y) {
      for (int x = cx_ - 100; x <= cx_ + 100; ++x) {
        const int dx = x - cx_;
        const int dy = y - cy_;
        const double r = std::hypot(dx, dy);
        if (r > 100 || y < 0 || y >= kHeight) continue;
        const QRgb c = At(x, y);
        if (!IsMarkRed(c)) continue;
        const double weight = qRed(c) - std::max(qGreen(c), qBlue(c));
        sx += x * weight;
        sy += y * weight;
        sum += weight;
        if (r < 60) continue;
        const double turn =
            std::fmod(std::atan2(dx, -dy) + 2 * std::numbers::pi, 2 * std::numbers::pi);
        const double twelfths = turn * 6 / std::numbers::pi;
        const int hour = static_cast<int>(std::lround(twelfths)) % 12;
        if (std::abs(twelfths - std::round(twelfths)) > 0.25) continue;
        (InSquare(x, y) ? inside : outside)[hour]++;
      }
    }
    if (sum == 0) {
      Report(QStringLiteral("no red hour marks"));
      return;
    }
    const double mx = sx / sum;
    const double my = sy / sum;
    if (std::abs(mx - cx_) > 1.0 || std::abs(my - cy_) > 1.0) {
      Report(QStringLiteral("dial centred at (%1, %2), not on (%3, %4)")
                 .arg(mx, 0, 'f', 2)
                 .arg(my, 0, 'f', 2)
                 .arg(cx_)
                 .arg(cy_));
    }
    for (int hour = 0; hour < 12; ++hour) {
      const bool quarter = hour % 3 == 0;
      const bool fits =
          quarter ? inside[hour] == 0 && outside[hour] > 0 : inside[hour] > 0 && outside[hour] > 0;
      if (!fits) {
        Report(QStringLiteral("hour mark %1 should lie %2 (red pixels inside %3, outside %4)")
                   .arg(hour == 0 ? 12 : hour)
                   .arg(quarter ? "outside the square" : "across its edge")
                   .arg(inside[hour])
                   .arg(outside[hour]));
      }
    }
  }

  // 12, 3, 6 and 9 touch the square's edges: ink on the edge line, none just beyond it.
  void EdgeNumerals() {
    struct Edge {
      const char* numeral;
      int x;
      int y;
      int stepX;  // along the edge
      int stepY;
      int outX;  // one pixel out of the square
      int outY;
    };
    const int right = face_.left + kSide - 1;
    const int bottom = face_.top + kSide - 1;
    const Edge edges[] = {{"12", cx_, face_.top, 1, 0, 0, -1},
                          {"3", right, cy_, 0, 1, 1, 0},
                          {"6", cx_, bottom, 1, 0, 0, 1},
                          {"9", face_.left, cy_, 0, 1, -1, 0}};
    for (const Edge& e : edges) {
      int onEdge = 0;
      int beyond = 0;
      for (int k = -10; k <= 10; ++k) {
        const int x = e.x + k * e.stepX;
        const int y = e.y + k * e.stepY;
        onEdge = std::max(onEdge, Lightness(At(x, y)));
        beyond = std::max(beyond, Lightness(At(x + e.outX, y + e.outY)));
      }
      if (onEdge < 150 || beyond > 100) {
        Report(QStringLiteral("numeral %1 does not touch the square's edge (ink %2, beyond %3)")
                   .arg(e.numeral)
                   .arg(onEdge)
                   .arg(beyond));
      }
    }
  }

  // Dots near 12, 3, 6 and 9 must lie outside the square; those near the corners may not.
  void MinuteDots() {
    for (int minute = 0; minute < 60; ++minute) {
      if (minute % 5 == 0) continue;
      const double a = minute * std::numbers::pi / 30;
      int best = -1;
      int bestX = 0;
      int bestY = 0;
      for (double r = kHandReach + 4; r <= 93; r += 0.5) {
        const int rayX = static_cast<int>(std::lround(cx_ + r * std::sin(a)));
        const int rayY = static_cast<int>(std::lround(cy_ - r * std::cos(a)));
        // A dot a pixel off the exact ray still counts.
        for (int y = rayY - 1; y <= rayY + 1; ++y) {
          for (int x = rayX - 1; x <= rayX + 1; ++x) {
            if (Lightness(At(x, y)) > best) {
              best = Lightness(At(x, y));
              bestX = x;
              bestY = y;
            }
          }
        }
      }
      const int fromAxis = minute % 15;
      const bool nearAxis = fromAxis <= 4 || fromAxis >= 11;
      if (best < 150) {
        Report(QStringLiteral("no minute dot at minute %1").arg(minute));
      } else if (nearAxis && InSquare(bestX, bestY)) {
        Report(QStringLiteral("minute dot %1 lies inside the square").arg(minute));
      }
    }
  }

  const QImage& picture_;
  const Face& face_;
  const int cx_;
  const int cy_;
  QStringList& problems_;
};

// White text goes here: dark blue, nothing bright.
void CaptionBand(const QImage& picture, QStringList& problems) {
  int bright = 0;
  int notBlue = 0;
  for (int y = 10; y <= 70; ++y) {
    for (int x = 150; x < 650; ++x) {
      const QRgb c = picture.pixel(x, y);
      if (qGray(c) >= 60) ++bright;
      if (qBlue(c) < qRed(c) + 20 || qBlue(c) < qGreen(c) + 10) ++notBlue;
    }
  }
  if (bright > 0) problems << QStringLiteral("caption band: %1 bright pixels").arg(bright);
  if (notBlue > 0) problems << QStringLiteral("caption band: %1 pixels not dark blue").arg(notBlue);
}

}  // namespace

QStringList PictureProblems(const QImage& image) {
  QStringList problems;
  if (image.width() != kWidth || image.height() != kHeight) {
    problems << QStringLiteral("size %1 x %2, not %3 x %4")
                    .arg(image.width())
                    .arg(image.height())
                    .arg(kWidth)
                    .arg(kHeight);
    return problems;
  }
  const QImage picture = image.convertToFormat(QImage::Format_RGB32);
  for (const Face& face : kFaces) FaceCheck(picture, face, problems).Run();
  CaptionBand(picture, problems);
  return problems;
}

QStringList PngFileProblems(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("cannot read %1").arg(path)};
  const QByteArray head = file.read(26);
  // Signature, IHDR length and type, width, height, then bit depth and colour type.
  if (head.size() < 26 || !head.startsWith("\x89PNG\r\n\x1a\n")) {
    return {QStringLiteral("%1 is not a PNG file").arg(path)};
  }
  QStringList problems;
  const int depth = static_cast<unsigned char>(head[24]);
  const int colourType = static_cast<unsigned char>(head[25]);
  if (depth != 8 || colourType != 2) {
    problems << QStringLiteral("bit depth %1, colour type %2; want 8-bit RGB (type 2)")
                    .arg(depth)
                    .arg(colourType);
  }
  QImage image;
  if (!image.load(path, "PNG")) return problems << QStringLiteral("cannot decode %1").arg(path);
  return problems << PictureProblems(image);
}

}  // namespace picgen
