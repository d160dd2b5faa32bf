#include "tools/picgen/check.h"

#include <QFile>
#include <QImage>
#include <QRgb>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "core/layout.h"

namespace picgen {
namespace {

// The saver's own numbers, from its header rather than from dial.h, so that a slip in the
// drawing code cannot move the yardstick along with the dial.
constexpr int kWidth = PictureWidth;
constexpr int kHeight = PictureHeight;
constexpr int kSide = FaceSize;
constexpr double kHalf = kSide / 2 + 0.5;  // from the square's edge to the hands' centre
constexpr int kHandReach = 72;

// A larger picture is the same drawing scaled, so places and lengths below are in 800 x 600
// picture units, scaled to the picture's own pixels where pixels are looked at. A pixel
// stands for its middle; an edge falling inside a pixel leaves that pixel to both sides.
struct Scale {
  double x;
  double y;
  double U(int px) const { return (px + 0.5) / x; }
  double V(int py) const { return (py + 0.5) / y; }
  // The pixels with any part at or after u (First), or before u (End, exclusive).
  int FirstX(double u) const { return static_cast<int>(std::floor(u * x + 1e-9)); }
  int EndX(double u) const { return static_cast<int>(std::ceil(u * x - 1e-9)); }
  int FirstY(double v) const { return static_cast<int>(std::floor(v * y + 1e-9)); }
  int EndY(double v) const { return static_cast<int>(std::ceil(v * y - 1e-9)); }
};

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
  FaceCheck(const QImage& picture, Scale scale, const Face& face, QStringList& problems)
      : picture_(picture),
        s_(scale),
        face_(face),
        cu_(face.left + kHalf),
        cv_(face.top + kHalf),
        left_(scale.FirstX(face.left)),
        top_(scale.FirstY(face.top)),
        right_(scale.EndX(face.left + kSide)),
        bottom_(scale.EndY(face.top + kSide)),
        problems_(problems) {}

  void Run() {
    HandColours();
    HourMarks();
    EdgeNumerals();
    MinuteDots();
  }

 private:
  // Every pixel the saver may restore as part of the square.
  bool InSquare(int x, int y) const { return x >= left_ && x < right_ && y >= top_ && y < bottom_; }
  QRgb At(int x, int y) const { return picture_.pixel(x, y); }
  void Report(const QString& what) { problems_ << QStringLiteral("%1: %2").arg(face_.name, what); }

  void HandColours() {
    constexpr double kReach = kHandReach + 3;
    for (const HandColour& hand : kHandColours) {
      int exact = 0;
      int close = 0;
      for (int y = top_; y < bottom_; ++y) {
        for (int x = left_; x < right_; ++x) {
          const int d = ChannelDistance(At(x, y), hand.rgb);
          const double du = s_.U(x) - cu_;
          const double dv = s_.V(y) - cv_;
          if (d == 0) ++exact;
          if (d <= kHandColourMargin && du * du + dv * dv <= kReach * kReach) ++close;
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
    const int yEnd = std::min(s_.EndY(cv_ + 100), picture_.height());
    for (int y = std::max(s_.FirstY(cv_ - 100), 0); y < yEnd; ++y) {
      for (int x = s_.FirstX(cu_ - 100); x < s_.EndX(cu_ + 100); ++x) {
        const double du = s_.U(x) - cu_;
        const double dv = s_.V(y) - cv_;
        const double r = std::hypot(du, dv);
        if (r > 100) continue;
        const QRgb c = At(x, y);
        // Weighed by how red, edges included: a threshold would make the mean depend on
        // where the marks' edges fall within pixels, which differs around a scaled dial.
        const double weight = qRed(c) - std::max(qGreen(c), qBlue(c));
        if (weight <= 0) continue;
        sx += (x + 0.5) * weight;
        sy += (y + 0.5) * weight;
        sum += weight;
        if (r < 60 || !IsMarkRed(c)) continue;
        const double turn =
            std::fmod(std::atan2(du, -dv) + 2 * std::numbers::pi, 2 * std::numbers::pi);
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
    // In the picture's own pixels: at any size the hands must start within a pixel of it.
    const double mx = sx / sum;
    const double my = sy / sum;
    const double wantX = cu_ * s_.x;
    const double wantY = cv_ * s_.y;
    if (std::abs(mx - wantX) > 1.0 || std::abs(my - wantY) > 1.0) {
      Report(QStringLiteral("dial centred at (%1, %2), not on (%3, %4)")
                 .arg(mx - 0.5, 0, 'f', 2)
                 .arg(my - 0.5, 0, 'f', 2)
                 .arg(wantX - 0.5, 0, 'f', 2)
                 .arg(wantY - 0.5, 0, 'f', 2));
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

  // 12, 3, 6 and 9 touch the square's edges: ink on the edge's row of picture pixels (at a
  // larger size the pixels it covers), none on the first pixel wholly beyond it.
  void EdgeNumerals() {
    struct Edge {
      const char* numeral;
      bool vertical;  // the edge runs top to bottom
      int bandFirst;  // across the edge: the pixels of its picture pixel
      int bandEnd;
      int beyond;
      int alongFirst;  // along the edge: 10 picture pixels either side of the centre
      int alongEnd;
    };
    const int x0 = s_.FirstX(cu_ - 10);
    const int x1 = s_.EndX(cu_ + 10);
    const int y0 = s_.FirstY(cv_ - 10);
    const int y1 = s_.EndY(cv_ + 10);
    const double right = face_.left + kSide;
    const double bottom = face_.top + kSide;
    const Edge edges[] = {{"12", false, top_, s_.EndY(face_.top + 1), top_ - 1, x0, x1},
                          {"3", true, s_.FirstX(right - 1), right_, right_, y0, y1},
                          {"6", false, s_.FirstY(bottom - 1), bottom_, bottom_, x0, x1},
                          {"9", true, left_, s_.EndX(face_.left + 1), left_ - 1, y0, y1}};
    for (const Edge& e : edges) {
      auto lightness = [&](int across, int along) {
        return e.vertical ? Lightness(At(across, along)) : Lightness(At(along, across));
      };
      int onEdge = 0;
      int beyond = 0;
      for (int along = e.alongFirst; along < e.alongEnd; ++along) {
        for (int across = e.bandFirst; across < e.bandEnd; ++across) {
          onEdge = std::max(onEdge, lightness(across, along));
        }
        beyond = std::max(beyond, lightness(e.beyond, along));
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
    const double step = 0.5 / std::max(s_.x, s_.y);
    for (int minute = 0; minute < 60; ++minute) {
      if (minute % 5 == 0) continue;
      const double a = minute * std::numbers::pi / 30;
      int best = -1;
      int bestX = 0;
      int bestY = 0;
      for (double r = kHandReach + 4; r <= 93; r += step) {
        const int rayX = static_cast<int>(std::floor((cu_ + r * std::sin(a)) * s_.x));
        const int rayY = static_cast<int>(std::floor((cv_ - r * std::cos(a)) * s_.y));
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
  const Scale s_;
  const Face& face_;
  const double cu_;  // the hands' centre, picture units
  const double cv_;
  const int left_;  // the square in the picture's pixels, right and bottom exclusive
  const int top_;
  const int right_;
  const int bottom_;
  QStringList& problems_;
};

// White text goes here: dark blue, nothing bright.
void CaptionBand(const QImage& picture, Scale s, QStringList& problems) {
  int bright = 0;
  int notBlue = 0;
  for (int y = s.FirstY(10); y < s.EndY(71); ++y) {
    for (int x = s.FirstX(150); x < s.EndX(650); ++x) {
      const QRgb c = picture.pixel(x, y);
      if (qGray(c) >= 60) ++bright;
      if (qBlue(c) < qRed(c) + 20 || qBlue(c) < qGreen(c) + 10) ++notBlue;
    }
  }
  if (bright > 0) problems << QStringLiteral("caption band: %1 bright pixels").arg(bright);
  if (notBlue > 0) problems << QStringLiteral("caption band: %1 pixels not dark blue").arg(notBlue);
}

// How far a larger drawing reduced to 800 x 600 may stray from the picture, in levels of any
// one channel: overall, and in any 20 x 20 square. The committed drawings stay within 0.35
// overall and 3.8 in every square; a dial moved by one pixel of the 3840 x 2880 drawing makes
// 7 in the square its shadow's edge crosses.
constexpr double kMeanLimit = 1.5;
constexpr double kTileLimit = 6.0;

// One axis of an area-average reduction: for each small pixel, the large pixels it covers
// and how much of each.
struct Tap {
  int from;
  int to;  // exclusive
  std::vector<double> weights;
};
std::vector<Tap> AreaTaps(int large, int small) {
  std::vector<Tap> taps(small);
  const double ratio = static_cast<double>(large) / small;
  for (int i = 0; i < small; ++i) {
    const double begin = i * ratio;
    const double end = (i + 1) * ratio;
    Tap& tap = taps[i];
    tap.from = static_cast<int>(std::floor(begin));
    tap.to = std::min(static_cast<int>(std::ceil(end)), large);
    for (int k = tap.from; k < tap.to; ++k) {
      tap.weights.push_back((std::min<double>(k + 1, end) - std::max<double>(k, begin)) / ratio);
    }
  }
  return taps;
}

}  // namespace

QStringList PictureProblems(const QImage& image) {
  QStringList problems;
  const Scale s{static_cast<double>(image.width()) / kWidth,
                static_cast<double>(image.height()) / kHeight};
  // Smaller, or stretched by more than a pixel in a hundred, and the dials would not be the
  // saver's.
  if (s.x < 1 || s.y < 1 || std::abs(s.x / s.y - 1) > 0.01) {
    problems << QStringLiteral("size %1 x %2, not %3 x %4 or a larger 4:3")
                    .arg(image.width())
                    .arg(image.height())
                    .arg(kWidth)
                    .arg(kHeight);
    return problems;
  }
  const QImage picture = image.convertToFormat(QImage::Format_RGB32);
  for (const Face& face : kFaces) FaceCheck(picture, s, face, problems).Run();
  CaptionBand(picture, s, problems);
  return problems;
}

QStringList LikenessProblems(const QImage& large, const QImage& reference) {
  const QImage big = large.convertToFormat(QImage::Format_RGB32);
  const QImage small = reference.convertToFormat(QImage::Format_RGB32);
  const int w = small.width();
  const int h = small.height();
  if (big.width() < w || big.height() < h) {
    return {QStringLiteral("%1 x %2 is smaller than the %3 x %4 picture it should resemble")
                .arg(big.width())
                .arg(big.height())
                .arg(w)
                .arg(h)};
  }
  // Columns first, then rows; three channels per pixel.
  const std::vector<Tap> columns = AreaTaps(big.width(), w);
  const std::vector<Tap> rows = AreaTaps(big.height(), h);
  std::vector<double> narrow(static_cast<std::size_t>(big.height()) * w * 3);
  for (int y = 0; y < big.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(big.constScanLine(y));
    double* out = &narrow[static_cast<std::size_t>(y) * w * 3];
    for (int x = 0; x < w; ++x) {
      const Tap& tap = columns[x];
      for (int k = tap.from; k < tap.to; ++k) {
        const double weight = tap.weights[k - tap.from];
        out[x * 3] += weight * qRed(line[k]);
        out[x * 3 + 1] += weight * qGreen(line[k]);
        out[x * 3 + 2] += weight * qBlue(line[k]);
      }
    }
  }
  // Mean absolute difference of each channel over the whole picture and over each tile: the
  // whole catches a shifted tint, a tile a dial, star or numeral out of place.
  constexpr int kTile = 20;
  const int tilesAcross = (w + kTile - 1) / kTile;
  const int tilesDown = (h + kTile - 1) / kTile;
  std::vector<double> tileSum(static_cast<std::size_t>(tilesAcross) * tilesDown * 3);
  std::vector<int> tileCount(tileSum.size() / 3);
  double total[3] = {};
  for (int y = 0; y < h; ++y) {
    const Tap& tap = rows[y];
    const auto* line = reinterpret_cast<const QRgb*>(small.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      double rgb[3] = {};
      for (int k = tap.from; k < tap.to; ++k) {
        const double* in = &narrow[(static_cast<std::size_t>(k) * w + x) * 3];
        for (int c = 0; c < 3; ++c) rgb[c] += tap.weights[k - tap.from] * in[c];
      }
      const int want[3] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
      const std::size_t tile = static_cast<std::size_t>(y / kTile) * tilesAcross + x / kTile;
      for (int c = 0; c < 3; ++c) {
        const double d = std::abs(rgb[c] - want[c]);
        total[c] += d;
        tileSum[tile * 3 + c] += d;
      }
      ++tileCount[tile];
    }
  }
  QStringList problems;
  const double mean = std::max({total[0], total[1], total[2]}) / (static_cast<double>(w) * h);
  if (mean > kMeanLimit) {
    problems << QStringLiteral(
                    "reduced to %1 x %2 it differs from the picture by %3 levels on "
                    "average (at most %4)")
                    .arg(w)
                    .arg(h)
                    .arg(mean, 0, 'f', 2)
                    .arg(kMeanLimit);
  }
  for (std::size_t tile = 0; tile < tileCount.size(); ++tile) {
    const double tileMean =
        std::max({tileSum[tile * 3], tileSum[tile * 3 + 1], tileSum[tile * 3 + 2]}) /
        tileCount[tile];
    if (tileMean > kTileLimit) {
      problems << QStringLiteral(
                      "reduced to %1 x %2 it differs by %3 levels in the %4 x %4 "
                      "square at (%5, %6) (at most %7)")
                      .arg(w)
                      .arg(h)
                      .arg(tileMean, 0, 'f', 2)
                      .arg(kTile)
                      .arg(static_cast<int>(tile % tilesAcross) * kTile)
                      .arg(static_cast<int>(tile / tilesAcross) * kTile)
                      .arg(kTileLimit);
    }
  }
  return problems;
}

QStringList PngFileProblems(const QString& path, const QString& referencePath) {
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
  problems << PictureProblems(image);
  if (image.size() == QSize(kWidth, kHeight)) return problems;
  QImage reference;
  if (!reference.load(referencePath, "PNG") || reference.size() != QSize(kWidth, kHeight)) {
    return problems << QStringLiteral("no %1 x %2 picture to compare with at %3")
                           .arg(kWidth)
                           .arg(kHeight)
                           .arg(referencePath);
  }
  return problems << LikenessProblems(image, reference);
}

}  // namespace picgen
