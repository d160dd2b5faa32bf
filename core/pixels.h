#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The saver's own geometry and pixels, free of any toolkit, so that the same core draws
// for every platform. Rectangles have exclusive right and bottom edges.

// 0xFFRRGGBB: the byte order of a 32-bit DIB and of Qt's RGB32 alike.
using Pixel = std::uint32_t;

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  static Rect FromEdges(int left, int top, int right, int bottom) {
    return {left, top, right - left, bottom - top};
  }
  int Right() const { return left + width; }   // exclusive
  int Bottom() const { return top + height; }  // exclusive
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  bool Contains(Point p) const {
    return p.x >= left && p.x < Right() && p.y >= top && p.y < Bottom();
  }
  // An empty rectangle lies in every other.
  bool Contains(const Rect& r) const {
    return r.IsEmpty() ||
           (r.left >= left && r.top >= top && r.Right() <= Right() && r.Bottom() <= Bottom());
  }
  Rect Translated(int dx, int dy) const { return {left + dx, top + dy, width, height}; }
  Point TopLeft() const { return {left, top}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The common part; empty (all zero) when there is none.
Rect operator&(const Rect& a, const Rect& b);
// The smallest rectangle holding both; an empty one adds nothing.
Rect operator|(const Rect& a, const Rect& b);

// A set of pixels as rectangles that never overlap, so that whoever draws it draws each
// pixel once.
class Region {
 public:
  Region() = default;
  Region(const Rect& r) { *this += r; }  // NOLINT: a rectangle is a region

  bool IsEmpty() const { return rects_.empty(); }
  const std::vector<Rect>& Rects() const { return rects_; }
  auto begin() const { return rects_.begin(); }
  auto end() const { return rects_.end(); }
  Rect BoundingRect() const;
  bool Contains(Point p) const;
  long long Area() const;

  Region& operator+=(const Rect& r);
  Region& operator+=(const Region& r);
  Region& operator-=(const Rect& r);
  Region& operator&=(const Rect& r);
  friend Region operator+(Region a, const Region& b) { return a += b; }
  friend Region operator+(Region a, const Rect& b) { return a += b; }
  friend Region operator&(Region a, const Rect& b) { return a &= b; }
  friend Region operator-(Region a, const Rect& b) { return a -= b; }
  Region Translated(int dx, int dy) const;
  // The same pixels, however the rectangles fall.
  friend bool operator==(const Region& a, const Region& b);

 private:
  std::vector<Rect> rects_;
};

// Pixels in rows of `Stride()` pixels, owned; what a QImage or a DIB section wraps to show
// or draw on it.
class PixelBuffer {
 public:
  PixelBuffer() = default;
  PixelBuffer(int width, int height, Pixel fill = 0xFF000000);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Size GetSize() const { return {width_, height_}; }
  Rect Bounds() const { return {0, 0, width_, height_}; }
  bool IsNull() const { return width_ <= 0 || height_ <= 0; }
  std::size_t Stride() const { return static_cast<std::size_t>(width_); }  // in pixels

  Pixel* Data() { return pixels_.data(); }
  const Pixel* Data() const { return pixels_.data(); }
  Pixel* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * Stride(); }
  const Pixel* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * Stride(); }
  Pixel At(int x, int y) const { return Row(y)[x]; }
  Pixel& At(int x, int y) { return Row(y)[x]; }

  void Fill(Pixel pixel);
  // The part within the buffer; empty outside it.
  PixelBuffer Copy(const Rect& r) const;
  // Copies source's sourceTopLeft onwards onto dest, pixel for pixel, clipped to both.
  void CopyFrom(const Rect& dest, const PixelBuffer& source, Point sourceTopLeft);

  friend bool operator==(const PixelBuffer&, const PixelBuffer&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;
};

// `over` laid on `under` by a coverage of 0 (none) to 255 (all), rounded to the nearest
// level; the result is opaque.
inline Pixel MixOpaque(Pixel under, Pixel over, unsigned coverage) {
  const auto channel = [&](int shift) {
    const unsigned a = (under >> shift) & 0xFFu;
    const unsigned b = (over >> shift) & 0xFFu;
    return ((b * coverage + a * (255 - coverage) + 127) / 255) << shift;
  };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}
