/*
 * Builds the points where the saver's hands should show on a screenshot and checks them there.
 * FrozenHands gives fixed hand ends for the frozen moment, and HandsAt computes them from any two
 * face times. Both hand each hand to AddHand, which samples four points along it. Missing keeps
 * the points whose colour is not found near them, and Describe and TimeText turn the points and
 * times into failure text. AllBlack and RowHasPicture test areas of the shot for pure black.
 */
#include "tests/e2e/clock_check.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "tests/support/xharness.h"

namespace clockcheck {

namespace {

// From the centre towards the hand's end, at 30 % to 90 %.
void AddHand(std::vector<HandPoint>& points, const std::string& what, QPoint centre, QPoint end,
             QRgb colour, int reach) {
  // Each hand gives four points at fractions of its end vector, rounded with qRound; for the end
  // (41, 11) at 0.5 that is (21, 6) from the centre.
  for (const double t : {0.3, 0.5, 0.7, 0.9}) {
    points.push_back(
        {what, centre + QPoint(qRound(end.x() * t), qRound(end.y() * t)), colour, reach});
  }
}

}  // namespace

std::vector<HandPoint> FrozenHands(QPoint origin) {
  std::vector<HandPoint> points;
  // The two face centres sit 200 pixels apart on the same row, offset by `origin` when the picture
  // does not start at the screen's corner.
  const QPoint local = origin + QPoint(488, 487);
  const QPoint utc = origin + QPoint(688, 487);
  // Second hands point straight up, minute hands straight down (half past), and hour hands to
  // fixed ends; only the red second hand gets reach 0.
  AddHand(points, "LOCAL second", local, {0, -72}, Red, 0);
  AddHand(points, "LOCAL minute", local, {0, 72}, Yellow, 1);
  AddHand(points, "LOCAL hour", local, {41, 11}, Yellow, 1);
  AddHand(points, "UTC second", utc, {0, -72}, Red, 0);
  AddHand(points, "UTC minute", utc, {0, 72}, Yellow, 1);
  AddHand(points, "UTC hour", utc, {-30, 30}, Yellow, 1);
  return points;
}

std::vector<HandPoint> HandsAt(int localSeconds, int utcSeconds, QPoint origin) {
  std::vector<HandPoint> points;
  const auto face = [&](const std::string& name, QPoint centre, int seconds) {
    // The dial shows twelve hours, so 19:30:00 (70200 s) gives hours 7 and minutes 30.
    const int hours = seconds / 3600 % 12;
    const int minutes = seconds / 60 % 60;
    // Angles from three o'clock, clockwise on the screen, as the face draws them.
    const auto end = [](double angle, double length) {
      return QPoint(qRound(length * std::cos(angle)), qRound(length * std::sin(angle)));
    };
    AddHand(points, name + " second", centre, {0, -72}, Red, 0);
    // Subtracting 15 minutes turns "from three o'clock" into "from twelve": 30 minutes gives pi/2,
    // the end (0, 72), straight down. For 03:30 the hour angle is (3.5 - 3) * pi/6 = pi/12, an end
    // of about (39, 10).
    AddHand(points, name + " minute", centre, end((minutes - 15) * std::numbers::pi / 30, 72),
            Yellow, 1);
    AddHand(points, name + " hour", centre,
            end((hours + minutes / 60.0 - 3) * std::numbers::pi / 6, 40), Yellow, 1);
  };
  face("LOCAL", origin + QPoint(488, 487), localSeconds);
  face("UTC", origin + QPoint(688, 487), utcSeconds);
  return points;
}

std::string TimeText(int daySeconds) {
  // Hours are not wrapped at 24, so 90000 s prints "25:00:00"; the buffer leaves room beyond eight
  // characters and a terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", daySeconds / 3600, daySeconds / 60 % 60,
                daySeconds % 60);
  return text;
}

std::vector<HandPoint> Missing(const QImage& shot, const std::vector<HandPoint>& points) {
  std::vector<HandPoint> missing;
  for (const HandPoint& p : points) {
    if (!xharness::ColourNear(shot, p.at, p.colour, p.reach)) missing.push_back(p);
  }
  return missing;
}

std::string Describe(const std::vector<HandPoint>& points) {
  std::string text;
  for (const HandPoint& p : points) {
    if (!text.empty()) text += "; ";
    text += p.what + " at " + std::to_string(p.at.x()) + "," + std::to_string(p.at.y());
  }
  return text;
}

bool AllBlack(const QImage& shot, const QRect& area) {
  // An area reaching outside the shot is not all black. Inside it, the black count must equal
  // every pixel of the area.
  const QRect inside = area.intersected(shot.rect());
  return inside == area && xharness::CountColour(shot, area, Black) == area.width() * area.height();
}

bool RowHasPicture(const QImage& shot, int y) {
  return !AllBlack(shot, QRect(0, y, shot.width(), 1));
}

}  // namespace clockcheck
