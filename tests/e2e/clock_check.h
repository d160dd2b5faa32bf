#pragma once

// What the saver's picture shows at a frozen moment, to find it on a screenshot.
//
// The clock stands at 00:30:00 (FrozenMoment) and the settings are FrozenSettings (offsets
// 3 and -5). The LOCAL face then shows 03:30:00: hour hand a little past 3, ending at
// (+41, +11) from its centre; the UTC face shows 19:30:00: hour hand halfway between 7 and
// 8, ending at (-30, +30). Both minute hands point straight down, both second hands up.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <string>
#include <vector>

namespace clockcheck {

inline constexpr char FrozenMoment[] = "2026-01-01 00:30:00";
inline constexpr char FrozenSettings[] = "E2E TEST\r\n3\r\n-5\r\n";

inline constexpr QRgb Red = qRgb(255, 0, 0);
inline constexpr QRgb Yellow = qRgb(255, 255, 0);
inline constexpr QRgb Black = qRgb(0, 0, 0);

struct HandPoint {
  std::string what;
  QPoint at;
  QRgb colour;
  int reach;  // 0 for the one-pixel second hand, 1 for the wider hands
};

// Points on the hands of both faces when the 800 x 600 picture lies one to one with its
// top left corner at `origin`.
std::vector<HandPoint> FrozenHands(QPoint origin = {});

// The same for any face times, as seconds since midnight whose seconds are 0 (the second
// hand straight up, where a one-pixel line has no rounding to miss).
std::vector<HandPoint> HandsAt(int localSeconds, int utcSeconds, QPoint origin = {});

// "07:30:00" for a failure message.
std::string TimeText(int daySeconds);

// The points of `points` missing from the shot (none: the clock is there).
std::vector<HandPoint> Missing(const QImage& shot, const std::vector<HandPoint>& points);

// "LOCAL second at 488,465; ..." for a failure message.
std::string Describe(const std::vector<HandPoint>& points);

// Every pixel of `area` is black.
bool AllBlack(const QImage& shot, const QRect& area);

// Some pixel of row y is not black: the picture reaches that row.
bool RowHasPicture(const QImage& shot, int y);

}  // namespace clockcheck
