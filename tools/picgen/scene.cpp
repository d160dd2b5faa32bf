/*
 * Paints the night landscape behind the dials in 800 x 600 picture units, from the back layer to
 * the front one. Skylines come from profile functions of x built on a seeded, hash-based value
 * noise, and scattered detail comes from a small seeded xorshift generator, so every run gives the
 * same picture. Several painters share these profiles: stars are kept above FarRange, the mast and
 * village windows stand on NearHills, and the pines stand on Bank. PaintScene fixes the order, and
 * each later layer paints over the earlier ones.
 */
#include "tools/picgen/scene.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace picgen {
namespace {

// Our own generator and noise rather than <random>: the standard distributions may differ
// between library versions, and the picture must not.
class Rng {
 public:
  // Seed 0 becomes 1 because the xorshift steps map zero to zero, and a zero state would return 0
  // forever; any nonzero state stays nonzero.
  explicit Rng(std::uint32_t seed) : state_(seed ? seed : 1) {}
  // Three xorshift steps, then the 32-bit state divided by 2^32; since the state is never zero,
  // the result is above 0 and below 1.
  double Uniform() {  // [0, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ / 4294967296.0;
  }
  double Between(double low, double high) { return low + (high - low) * Uniform(); }

 private:
  std::uint32_t state_;
};

// Hashes a cell index with a seed into [0, 1]: dividing by 2^32 - 1 lets the top value reach
// exactly 1, and each (i, seed) pair gives the same value on every run.
double Lattice(int i, std::uint32_t seed) {
  std::uint32_t x = static_cast<std::uint32_t>(i) * 0x9E3779B9u ^ seed * 0x85EBCA6Bu;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x / 4294967295.0;
}

// Value noise: a smoothstep blend of the lattice values at the two integers around x. At x = 2.5,
// cell 2 and f = 0.5 give the plain average of Lattice(2) and Lattice(3). Floor puts x = -0.25 in
// cell -1 with f = 0.75.
double Noise(double x, std::uint32_t seed) {
  const double cell = std::floor(x);
  const int i = static_cast<int>(cell);
  double f = x - cell;
  f = f * f * (3 - 2 * f);
  return Lattice(i, seed) * (1 - f) + Lattice(i + 1, seed) * f;
}

// Fractal noise in [0, 1).
double Fbm(double x, std::uint32_t seed, int octaves) {
  // Each octave halves the weight, multiplies x by 2.03 and shifts the seed by 101, so the layers
  // do not line up; dividing by the summed weights (0.875 for three octaves) keeps the result
  // within the noise's range.
  double sum = 0;
  double amplitude = 0.5;
  double norm = 0;
  for (int k = 0; k < octaves; ++k) {
    sum += amplitude * Noise(x, seed + 101u * k);
    norm += amplitude;
    amplitude *= 0.5;
    x *= 2.03;
  }
  return sum / norm;
}

// Gaussian: 1 at the centre, about 0.37 one width away, and about 0.02 two widths away.
double Bump(double x, double centre, double width) {
  const double t = (x - centre) / width;
  return std::exp(-t * t);
}

using Profile = std::function<double(double)>;

// Skyline y for every x of the picture, from the far range to the near bank.
double FarRange(double x) {
  // Fbm lies in [0, 1], so the skyline runs between y 392 and 272; the power 1.6 lowers mid
  // values, which leaves fewer high peaks.
  return 392 - 120 * std::pow(Fbm(x / 150.0 + 3.1, 11, 5), 1.6);
}
double NearHills(double x) {
  // Noise puts the ground between y 392 and 432. The bump at x 282, which is kMastX, lifts it by
  // up to 42 so the hill is highest around the mast, and the bump at x 470 lowers it by up to 10.
  return 432 - 40 * Fbm(x / 210.0 + 7.7, 23, 4) - 42 * Bump(x, 282, 120) + 10 * Bump(x, 470, 60);
}
double Bank(double x) {
  // Left: the lake's near shore; right: ground rising under the dials.
  const double shore = 548 - 14 * Fbm(x / 60.0, 37, 4);
  const double rise = 440 + 6 * Fbm(x / 40.0, 41, 3);
  // Smoothstep from shore to rise between x 330 and 450. At x 390, t = 0.5 and the blend is 0.5,
  // halfway; left of 330 the line is pure shore, and right of 450 pure rise.
  const double t = std::clamp((x - 330) / 120.0, 0.0, 1.0);
  const double blend = t * t * (3 - 2 * t);
  return shore * (1 - blend) + rise * blend;
}

constexpr double kMastX = 282;
constexpr double kMastTop = 142;
const QPointF kMoon(112, 134);
constexpr double kMoonRadius = 23;

// Runs down the left edge, along y(x) at every 2 units, then along the bottom, so filling the path
// covers all ground below the skyline.
QPainterPath AreaBelow(const Profile& y) {
  QPainterPath path;
  path.moveTo(0, kPictureHeight);
  for (int x = 0; x <= kPictureWidth; x += 2) path.lineTo(x, y(x));
  path.lineTo(kPictureWidth, kPictureHeight);
  path.closeSubpath();
  return path;
}

void PaintSky(QPainter& p) {
  QLinearGradient sky(0, 0, 0, 440);
  sky.setColorAt(0.00, QColor(7, 13, 44));
  sky.setColorAt(0.30, QColor(10, 21, 64));
  sky.setColorAt(0.62, QColor(19, 38, 92));
  sky.setColorAt(0.86, QColor(40, 60, 116));
  sky.setColorAt(1.00, QColor(66, 80, 128));
  p.fillRect(0, 0, kPictureWidth, kPictureHeight, sky);
}

// Where the caption goes: no stars there, with a soft edge so the gap does not show.
double CaptionCalm(double x, double y) {
  // An ellipse centred at (400, 40) with half axes 300 and 70: the value is 0 inside it and rises
  // linearly to 1 at 1.4 times those axes, so (400, 40) gives 0 and (400, 138) gives 1.
  const double dx = (x - 400) / 300.0;
  const double dy = (y - 40) / 70.0;
  const double d = std::sqrt(dx * dx + dy * dy);
  return std::clamp((d - 1.0) / 0.4, 0.0, 1.0);
}

void PaintMilkyWay(QPainter& p) {
  const QPointF from(800, 70);
  const QPointF to(420, 390);
  p.setPen(Qt::NoPen);
  // Sixty-one puffs along the line from (800, 70) to (420, 390), each wobbling up to 9 units
  // vertically. Alpha is at most 6 × 1.5 = 9 before CaptionCalm, so the band only shows where
  // puffs overlap.
  for (int i = 0; i <= 60; ++i) {
    const double t = i / 60.0;
    const QPointF at = from + (to - from) * t + QPointF(0, 18 * (Noise(t * 5, 61) - 0.5));
    const double radius = 38 + 22 * Noise(t * 7, 67);
    const int alpha = static_cast<int>(6 * (0.5 + Noise(t * 9, 71)) * CaptionCalm(at.x(), at.y()));
    QRadialGradient haze(at, radius);
    haze.setColorAt(0, QColor(150, 168, 220, alpha));
    haze.setColorAt(1, QColor(150, 168, 220, 0));
    p.setBrush(haze);
    p.drawEllipse(at, radius, radius);
  }
}

const QColor kStarTints[] = {{255, 255, 255}, {206, 222, 255}, {255, 238, 214}, {226, 234, 255}};

void PaintStar(QPainter& p, QPointF at, double brightness, Rng& rng) {
  // Uniform stays below 1, so the index is 0 to 3. This draw advances the caller's generator by
  // one number for each star painted.
  QColor colour = kStarTints[static_cast<int>(rng.Uniform() * 4)];
  colour.setAlpha(static_cast<int>(70 + 185 * brightness));
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  const double radius = 0.45 + 0.85 * brightness;
  p.drawEllipse(at, radius, radius);
  // Brightness is u to the power 3.2, so only u above about 0.954, some 4.6% of stars, gets the
  // glow and the cross of spikes.
  if (brightness > 0.86) {
    QRadialGradient glow(at, 5);
    glow.setColorAt(0, QColor(colour.red(), colour.green(), colour.blue(), 90));
    glow.setColorAt(1, QColor(colour.red(), colour.green(), colour.blue(), 0));
    p.setBrush(glow);
    p.drawEllipse(at, 5, 5);
    p.setPen(QPen(QColor(colour.red(), colour.green(), colour.blue(), 70), 0.6));
    p.drawLine(at - QPointF(4.5, 0), at + QPointF(4.5, 0));
    p.drawLine(at - QPointF(0, 4.5), at + QPointF(0, 4.5));
  }
}

void PaintStars(QPainter& p) {
  // Any change in the number or order of draws below moves every later star.
  Rng rng(20240613);
  // Loops until 520 stars are accepted, not for a fixed number of tries. Each try draws all four
  // numbers before any test, so a rejected try uses the same amount as an accepted one.
  for (int placed = 0; placed < 520;) {
    const QPointF at(rng.Between(0, kPictureWidth), rng.Between(0, 400));
    const double u = rng.Uniform();
    const double keep = rng.Uniform();
    const double brightness = std::pow(u, 3.2);
    // Keeps stars at least 4 units above the far range's skyline and at least 57 units (23 + 34)
    // from the moon's centre.
    if (at.y() > FarRange(at.x()) - 4) continue;
    if (QLineF(at, kMoon).length() < kMoonRadius + 34) continue;
    // Fewer stars low down, where the sky is hazier, and none in the caption's band.
    const double low = std::clamp((at.y() - 250) / 150.0, 0.0, 1.0);
    // A star survives when keep falls below the product. Outside the caption band, at y 325 low is
    // 0.5 and about 65 in 100 tries pass; at y 400 about 30 in 100 pass.
    if (keep > CaptionCalm(at.x(), at.y()) * (1 - 0.7 * low)) continue;
    PaintStar(p, at, brightness, rng);
    ++placed;
  }
  // The Milky Way's own dust of faint stars.
  const QPointF from(800, 70);
  const QPointF to(420, 390);
  // Nearly perpendicular to the band's direction (-380, 320): their dot product is 3.2, so spread
  // moves dust across the band rather than along it.
  const QPointF across(0.64, 0.77);
  for (int i = 0; i < 420; ++i) {
    const double t = rng.Uniform();
    // Three uniforms minus 1.5 lie within ±1.5 and bunch near 0, so the dust reaches up to 54
    // units either side and is densest in the middle of the band.
    const double spread = (rng.Uniform() + rng.Uniform() + rng.Uniform() - 1.5) * 36;
    const QPointF at = from + (to - from) * t + across * spread;
    // The dust continues the star generator, so its positions depend on how many tries the bright
    // stars took; here the caption test thins the dust at random instead of cutting it off
    // sharply.
    if (at.y() > FarRange(at.x()) - 4 || rng.Uniform() > CaptionCalm(at.x(), at.y())) continue;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 224, 255, static_cast<int>(rng.Between(40, 120))));
    p.drawEllipse(at, 0.45, 0.45);
  }
}

void PaintMoon(QPainter& p) {
  p.setPen(Qt::NoPen);
  QRadialGradient halo(kMoon, 110);
  halo.setColorAt(0.0, QColor(190, 204, 240, 90));
  halo.setColorAt(0.22, QColor(170, 188, 236, 46));
  halo.setColorAt(0.55, QColor(140, 160, 224, 12));
  halo.setColorAt(1.0, QColor(140, 160, 224, 0));
  p.setBrush(halo);
  p.drawEllipse(kMoon, 110, 110);

  // The gradient's centre sits 6 units up and 6 units left of the disc, so the upper left is lit.
  QRadialGradient disc(kMoon + QPointF(-6, -6), kMoonRadius * 1.4);
  disc.setColorAt(0, QColor(252, 250, 238));
  disc.setColorAt(1, QColor(214, 216, 210));
  p.setBrush(disc);
  p.drawEllipse(kMoon, kMoonRadius, kMoonRadius);

  // A few soft seas, so it reads as the moon and not a lamp.
  const double seas[][4] = {
      {-7, -5, 8, 0.30}, {5, -9, 5, 0.22}, {6, 3, 7, 0.26}, {-2, 9, 4, 0.18}, {-12, 4, 4.5, 0.16}};
  // Each row holds an x and y offset from the moon's centre, a radius, and a peak opacity as a
  // fraction of 255.
  for (const auto& sea : seas) {
    const QPointF at = kMoon + QPointF(sea[0], sea[1]);
    QRadialGradient shade(at, sea[2]);
    shade.setColorAt(0, QColor(150, 154, 156, static_cast<int>(255 * sea[3])));
    shade.setColorAt(1, QColor(150, 154, 156, 0));
    p.setBrush(shade);
    p.drawEllipse(at, sea[2], sea[2]);
  }
}

void PaintFarRange(QPainter& p) {
  QLinearGradient fill(0, 270, 0, 450);
  fill.setColorAt(0, QColor(38, 52, 96));
  fill.setColorAt(1, QColor(20, 30, 62));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawPath(AreaBelow(FarRange));
}

void PaintLake(QPainter& p) {
  QLinearGradient water(0, 440, 0, 560);
  water.setColorAt(0, QColor(44, 60, 108));
  water.setColorAt(1, QColor(16, 26, 58));
  p.setPen(Qt::NoPen);
  p.setBrush(water);
  p.drawRect(0, 440, 460, 160);

  // The moon's path on the water: broken strokes, widening towards us.
  Rng rng(7);
  // Rows every 2.6 units, three strokes each. The scatter widens from 5 at the top row to about 48
  // near the bottom, and strokes closest to the moon's x get alpha up to 170.
  for (double y = 452; y < 556; y += 2.6) {
    const double spread = 5 + (y - 452) * 0.42;
    for (int k = 0; k < 3; ++k) {
      const double centre = kMoon.x() + rng.Between(-spread, spread);
      const double half = rng.Between(1.5, 4 + (y - 452) * 0.06);
      const double fade = 1 - std::abs(centre - kMoon.x()) / (spread + 1);
      p.setPen(QPen(QColor(226, 230, 240, static_cast<int>(40 + 130 * fade * rng.Uniform())), 1.1));
      p.drawLine(QPointF(centre - half, y), QPointF(centre + half, y));
    }
  }
}

void PaintNearHills(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(11, 17, 36));
  QPainterPath hills;
  // Goes along the hills from left to right, then back along the far shore at y 450 to 453, so the
  // shape fills the strip between the skyline and the water.
  hills.moveTo(0, 452);
  for (int x = 0; x <= kPictureWidth; x += 2) hills.lineTo(x, NearHills(x));
  hills.lineTo(kPictureWidth, 452);
  // The far shore: a soft line just above the water.
  for (int x = kPictureWidth; x >= 0; x -= 4) hills.lineTo(x, 450 + 3 * Fbm(x / 30.0, 53, 3));
  hills.closeSubpath();
  p.drawPath(hills);

  // Its dark reflection.
  QLinearGradient mirror(0, 450, 0, 480);
  mirror.setColorAt(0, QColor(11, 17, 36, 200));
  mirror.setColorAt(1, QColor(11, 17, 36, 0));
  p.setBrush(mirror);
  p.drawRect(QRectF(0, 450, 460, 30));

  // Lit windows of a village on the hillside.
  const double houses[][2] = {{127, 6}, {139, 1}, {144, 5}, {163, 9}, {176, 2}, {409, 3}, {423, 0}};
  // Each row holds an x and an extra drop. A window sits 9 to 18 units below the hill line, inside
  // the hill, as a 2 x 2 light over a faint glow.
  for (const auto& house : houses) {
    const double x = house[0];
    const double y = NearHills(x) + 9 + house[1];
    p.setBrush(QColor(255, 204, 120, 40));
    p.drawEllipse(QPointF(x + 1, y + 1), 3, 3);
    p.setBrush(QColor(255, 214, 140));
    p.drawRect(QRectF(x, y, 2, 2));
  }
}

// A red glow of radius 9 × size under a core of radius 1.6 × size; size 1.2 gives 10.8 and 1.92.
void PaintBeacon(QPainter& p, QPointF at, double size) {
  QRadialGradient glow(at, 9 * size);
  glow.setColorAt(0, QColor(255, 70, 50, 230));
  glow.setColorAt(0.3, QColor(255, 50, 40, 100));
  glow.setColorAt(1, QColor(255, 40, 30, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(at, 9 * size, 9 * size);
  p.setBrush(QColor(255, 140, 120));
  p.drawEllipse(at, 1.6 * size, 1.6 * size);
}

// A guyed lattice mast on the hill with its transmitter hut and red lights.
void PaintMast(QPainter& p) {
  const QColor steel(7, 11, 26);
  // The foot is set 3 units below the hill line so that no gap shows under the mast.
  const double base = NearHills(kMastX) + 3;
  const double height = base - kMastTop;
  // Half-width tapers from 6.5 at the foot to 1.5 at the top; side 0 gives the centre line, which
  // the beacons use.
  auto leg = [&](double t, double side) {  // t: 0 at the foot, 1 at the top
    return QPointF(kMastX + side * (6.5 - 5.0 * t), base - height * t);
  };

  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(30, 40, 70, 170), 0.6));
  // Guys run from 38% and 72% of the height to anchors 85.2 and 98.8 units out on each side,
  // ending 2 units into the hill.
  for (const double t : {0.38, 0.72}) {
    for (const double side : {-1.0, 1.0}) {
      const double anchorX = kMastX + side * (70 + 40 * t);
      p.drawLine(leg(t, side), QPointF(anchorX, NearHills(anchorX) + 2));
    }
  }

  p.setPen(QPen(steel, 1.5));
  p.drawLine(leg(0, -1), leg(1, -1));
  p.drawLine(leg(0, 1), leg(1, 1));
  p.setPen(QPen(steel, 0.8));
  constexpr int kSections = 22;
  // Each of the 22 sections gets both diagonals and a rung at its upper end.
  for (int i = 0; i < kSections; ++i) {
    const double t0 = static_cast<double>(i) / kSections;
    const double t1 = static_cast<double>(i + 1) / kSections;
    p.drawLine(leg(t0, -1), leg(t1, 1));
    p.drawLine(leg(t0, 1), leg(t1, -1));
    p.drawLine(leg(t1, -1), leg(t1, 1));
  }
  const QPointF tip(kMastX, kMastTop - 14);
  p.setPen(QPen(steel, 1.2));
  p.drawLine(QPointF(kMastX, kMastTop), tip);

  // The hut at its foot.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(8, 12, 28));
  QPolygonF hut;
  // The hut spans 14 to 38 units right of the mast, from 4 below its foot to a roof peak 14 above
  // it.
  hut << QPointF(kMastX + 14, base + 4) << QPointF(kMastX + 14, base - 9)
      << QPointF(kMastX + 26, base - 14) << QPointF(kMastX + 38, base - 9)
      << QPointF(kMastX + 38, base + 4);
  p.drawPolygon(hut);
  p.setBrush(QColor(255, 206, 128));
  p.drawRect(QRectF(kMastX + 29, base - 6, 3, 3));

  // Drawn last, so the glow lies over the lattice and the hut.
  PaintBeacon(p, tip, 1.2);
  PaintBeacon(p, leg(0.66, 0), 0.9);
  PaintBeacon(p, leg(0.33, 0), 0.9);
}

// The outline runs from the tip down the right side, where each of four tiers adds an outer point
// and a notch. It then takes in the trunk, 2.4 wide and reaching 2 below ground, and goes back up
// the left side. For height 50, the bottom tier reaches ±18 at ground − 4.
void PaintPine(QPainter& p, double x, double ground, double height) {
  QPolygonF tree;
  const double width = height * 0.36;
  constexpr int kTiers = 4;
  tree << QPointF(x, ground - height);
  for (int i = 1; i <= kTiers; ++i) {
    const double y = ground - height + height * 0.92 * i / kTiers;
    const double w = width * (0.35 + 0.65 * i / kTiers);
    tree << QPointF(x + w, y) << QPointF(x + w * 0.45, y - height * 0.05);
  }
  tree << QPointF(x + 1.2, ground - height * 0.08) << QPointF(x + 1.2, ground + 2)
       << QPointF(x - 1.2, ground + 2) << QPointF(x - 1.2, ground - height * 0.08);
  for (int i = kTiers; i >= 1; --i) {
    const double y = ground - height + height * 0.92 * i / kTiers;
    const double w = width * (0.35 + 0.65 * i / kTiers);
    tree << QPointF(x - w * 0.45, y - height * 0.05) << QPointF(x - w, y);
  }
  p.drawPolygon(tree);
}

void PaintBank(QPainter& p) {
  QLinearGradient ground(0, 440, 0, kPictureHeight);
  ground.setColorAt(0, QColor(8, 12, 26));
  ground.setColorAt(1, QColor(3, 5, 12));
  p.setPen(Qt::NoPen);
  p.setBrush(ground);
  p.drawPath(AreaBelow(Bank));

  p.setBrush(QColor(4, 7, 16));
  // Two stands of pines, leaving the moon's path on the water in view.
  Rng rng(99);
  // Trees stand 9 to 24 apart in x 0 to 62 and 196 to 352; the gap leaves the glitter under the
  // moon at x 112 in view.
  const double stands[][2] = {{0, 62}, {196, 352}};
  for (const auto& stand : stands) {
    for (double x = stand[0] + 4; x < stand[1]; x += rng.Between(9, 24)) {
      PaintPine(p, x, Bank(x) + 3, rng.Between(26, 66));
    }
  }
  // Lone pines with fixed heights, drawn outside the generator.
  PaintPine(p, 164, Bank(164) + 3, 24);
  PaintPine(p, 372, Bank(372) + 2, 46);
  PaintPine(p, 790, Bank(790) + 2, 40);
}

}  // namespace

void PaintScene(QPainter& painter) {
  // Save and restore keep the antialiasing hint, pen and brush from carrying over into PaintDials.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  PaintSky(painter);
  PaintMilkyWay(painter);
  PaintStars(painter);
  PaintMoon(painter);
  PaintFarRange(painter);
  PaintLake(painter);
  PaintNearHills(painter);
  PaintMast(painter);
  PaintBank(painter);
  painter.restore();
}

}  // namespace picgen
