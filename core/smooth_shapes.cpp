#include "core/smooth_shapes.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int TouchedBandRows = 16;

// How much of the pixel whose centre lies this far from the shape's middle line the shape
// covers: a pixel wide ramp across the edge, which keeps a line's weight its width.
double Coverage(double distance, double radius) {
  return std::clamp(radius + 0.5 - distance, 0.0, 1.0);
}

double DistanceToSegment(double px, double py, double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  const double length2 = dx * dx + dy * dy;
  double t = 0;
  if (length2 > 0) t = std::clamp(((px - x1) * dx + (py - y1) * dy) / length2, 0.0, 1.0);
  return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}
}  // namespace

void SmoothShapes::Capsule(double x1, double y1, double x2, double y2, double width, Pixel colour) {
  shapes_.push_back({x1, y1, x2, y2, width / 2, colour});
}

void SmoothShapes::Disc(double cx, double cy, double radius, Pixel colour) {
  shapes_.push_back({cx, cy, cx, cy, radius, colour});
}

Rect SmoothShapes::Reach(const Shape& s) {
  const double reach = s.radius + 0.5;
  const int left = static_cast<int>(std::floor(std::min(s.x1, s.x2) - reach));
  const int top = static_cast<int>(std::floor(std::min(s.y1, s.y2) - reach));
  const int right = static_cast<int>(std::ceil(std::max(s.x1, s.x2) + reach));
  const int bottom = static_cast<int>(std::ceil(std::max(s.y1, s.y2) + reach));
  return Rect::FromEdges(left, top, right, bottom);
}

SmoothShapes::Layer SmoothShapes::Render(const Rect& clip) const {
  Layer layer;
  Rect all;
  for (const Shape& s : shapes_) all = all | (Reach(s) & clip);
  if (all.IsEmpty()) return layer;

  // Premultiplied, so that shapes over shapes mix as paint over paint.
  struct Paint {
    float r = 0, g = 0, b = 0, a = 0;
  };
  std::vector<Paint> paint(static_cast<std::size_t>(all.width) *
                           static_cast<std::size_t>(all.height));
  const auto at = [&](int x, int y) -> Paint& {
    return paint[static_cast<std::size_t>(y - all.top) * static_cast<std::size_t>(all.width) +
                 static_cast<std::size_t>(x - all.left)];
  };
  for (const Shape& s : shapes_) {
    const Rect reach = Reach(s) & clip;
    const auto r = static_cast<float>((s.colour >> 16) & 0xFF);
    const auto g = static_cast<float>((s.colour >> 8) & 0xFF);
    const auto b = static_cast<float>(s.colour & 0xFF);
    const double near = s.radius + 0.5;  // beyond it a pixel centre is not covered
    // What the shape covers, a few rows at a time: the screen compares and sends all of it
    // on each tick.
    Rect band;
    const auto endBand = [&] {
      layer.touched += band;
      band = Rect{};
    };
    for (int y = reach.top; y < reach.Bottom(); ++y) {
      if ((y - reach.top) % TouchedBandRows == 0) endBand();
      // Only the part of the row near the segment: a long slanted hand's box is mostly
      // empty.
      const double row = y + 0.5;
      double from = 0;
      double to = 1;
      if (s.y1 != s.y2) {
        const double a = (row - near - s.y1) / (s.y2 - s.y1);
        const double z = (row + near - s.y1) / (s.y2 - s.y1);
        from = std::max(0.0, std::min(a, z));
        to = std::min(1.0, std::max(a, z));
        if (from > to) continue;
      } else if (std::abs(row - s.y1) > near) {
        continue;
      }
      const double xa = s.x1 + from * (s.x2 - s.x1);
      const double xz = s.x1 + to * (s.x2 - s.x1);
      const int left = std::max(reach.left, static_cast<int>(std::floor(std::min(xa, xz) - near)));
      const int right =
          std::min(reach.Right(), static_cast<int>(std::ceil(std::max(xa, xz) + near)) + 1);
      for (int x = left; x < right; ++x) {
        const auto c = static_cast<float>(
            Coverage(DistanceToSegment(x + 0.5, row, s.x1, s.y1, s.x2, s.y2), s.radius));
        if (c <= 0) continue;
        band = band | Rect{x, y, 1, 1};
        Paint& p = at(x, y);
        p.r = r * c + p.r * (1 - c);
        p.g = g * c + p.g * (1 - c);
        p.b = b * c + p.b * (1 - c);
        p.a = c + p.a * (1 - c);
      }
    }
    endBand();
  }

  for (int y = all.top; y < all.Bottom(); ++y) {
    for (int x = all.left; x < all.Right(); ++x) {
      const Paint& p = at(x, y);
      const long alpha = std::lround(p.a * 255);
      if (alpha <= 0) continue;
      const auto channel = [&](float premultiplied) {
        return static_cast<Pixel>(std::clamp(std::lround(premultiplied / p.a), 0L, 255L));
      };
      layer.pixels.emplace_back(Point{x, y}, static_cast<Pixel>(alpha) << 24 | channel(p.r) << 16 |
                                                 channel(p.g) << 8 | channel(p.b));
    }
  }
  return layer;
}
