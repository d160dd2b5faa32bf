#pragma once

#include <utility>
#include <vector>

#include "core/pixels.h"

// Round-ended lines and discs drawn smoothly, one over another, into a layer of their own
// that is then laid over a picture: the hands where the picture is larger than the
// artwork's 800 x 600 and no canvas's aliased pens would do. Coordinates are in pixels,
// pixel (x, y) covering [x, x + 1) x [y, y + 1).
class SmoothShapes {
 public:
  // A line of this width with round ends: every point within width / 2 of the segment.
  void Capsule(double x1, double y1, double x2, double y2, double width, Pixel colour);
  void Disc(double cx, double cy, double radius, Pixel colour);

  struct Layer {
    // Each pixel touched within the clip: its colour, opaque as drawn, and in the top byte
    // how much of it the shapes cover (0xFF: all).
    std::vector<std::pair<Point, Pixel>> pixels;
    // Every pixel the shapes cover, within the clip: for each shape a rectangle per few rows.
    Region touched;
  };
  // The shapes in the order given, the later over the earlier.
  Layer Render(const Rect& clip) const;

 private:
  struct Shape {
    double x1, y1, x2, y2;
    double radius;
    Pixel colour;
  };
  static Rect Reach(const Shape& shape);
  std::vector<Shape> shapes_;
};

// The layer's pixel over an opaque one, by its coverage; the result is opaque.
inline Pixel OverOpaque(Pixel layer, Pixel under) {
  const unsigned coverage = layer >> 24;
  return coverage == 0xFF ? layer : MixOpaque(under, layer, coverage);
}
