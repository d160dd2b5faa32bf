/*
 * Draws onto a PixelBuffer with plain integer rules: Bresenham lines stamped with a square pen,
 * ellipses by sampling pixel centres, nearest-pixel copies, and text as synthetic glyphs, one
 * outlined box per byte with horizontal stripes for the byte's set bits. Every write goes through
 * Plot or Block, which drop pixels outside clip_, and clip_ always lies within the buffer. All
 * font metrics derive from fontPixels_, and MeasureText reports exactly the boxes TextOut fills.
 */
#include "tests/support/test_canvas.h"

#include <cmath>
#include <cstdlib>

TestCanvas::TestCanvas(PixelBuffer& pixels) : pixels_(pixels), clip_(pixels.Bounds()) {}

void TestCanvas::Plot(int x, int y, Pixel pixel) {
  // Pixels outside the clip are dropped, which also keeps At within the buffer.
  if (clip_.Contains(Point{x, y})) pixels_.At(x, y) = pixel;
}

void TestCanvas::Block(const Rect& r, Pixel pixel) {
  // Intersecting with the clip first makes an off-buffer stamp cost nothing.
  const Rect inside = r & clip_;
  for (int y = inside.top; y < inside.Bottom(); ++y) {
    for (int x = inside.left; x < inside.Right(); ++x) pixels_.At(x, y) = pixel;
  }
}

void TestCanvas::MoveTo(int x, int y) {
  position_ = {x, y};
}

void TestCanvas::LineTo(int x, int y) {
  const Point from = position_;
  // The current point moves even when nothing is drawn, so a clear pen still advances it.
  position_ = {x, y};
  if (penStyle_ == PenStyle::Clear) return;
  const Pixel pixel = ToPixel(penColor_);
  // The square sits centred where it can: width 3 gives before 1, covering rows y-1 to y+1.
  const int before = (penWidth_ - 1) / 2;
  // Bresenham's line, every step of it stamped with the pen's square.
  const int dx = std::abs(x - from.x);
  const int dy = -std::abs(y - from.y);
  const int sx = from.x < x ? 1 : -1;
  const int sy = from.y < y ? 1 : -1;
  int error = dx + dy;
  Point p = from;
  for (;;) {
    Block(Rect{p.x - before, p.y - before, penWidth_, penWidth_}, pixel);
    // The target is reached exactly, so the loop always ends, and both endpoints get stamped.
    if (p == position_) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      p.x += sx;
    }
    if (twice <= dx) {
      error += dx;
      p.y += sy;
    }
  }
}

void TestCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  const double cx = (x1 + x2) / 2.0;
  const double cy = (y1 + y2) / 2.0;
  const double rx = (x2 - x1) / 2.0;
  const double ry = (y2 - y1) / 2.0;
  // A zero or inverted box draws nothing.
  if (rx <= 0 || ry <= 0) return;
  const auto inside = [&](int x, int y) {
    // Samples the pixel centre: for Ellipse(2,2,13,13), cx 7.5 and rx 5.5, pixel (2,7) gives u
    // -0.91 and is inside, while (1,7) gives u -1.09 and is outside.
    const double u = (x + 0.5 - cx) / rx;
    const double v = (y + 0.5 - cy) / ry;
    return u * u + v * v <= 1.0;
  };
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      if (!inside(x, y)) continue;
      const bool edge =
          !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      if (edge && penStyle_ == PenStyle::Solid) {
        Plot(x, y, ToPixel(penColor_));
      } else if (brushStyle_ == BrushStyle::Solid) {
        Plot(x, y, ToPixel(brushColor_));
      }
    }
  }
}

void TestCanvas::CopyRect(const Rect& dest, const PixelBuffer& source, const Rect& sourceRect) {
  if (dest.IsEmpty() || sourceRect.IsEmpty()) return;
  const Rect inside = dest & clip_;
  for (int y = inside.top; y < inside.Bottom(); ++y) {
    // Nearest pixel when the sizes differ; the same pixel when they do not.
    const int sy = sourceRect.top + (y - dest.top) * sourceRect.height / dest.height;
    for (int x = inside.left; x < inside.Right(); ++x) {
      const int sx = sourceRect.left + (x - dest.left) * sourceRect.width / dest.width;
      // Source pixels outside the source buffer are skipped, leaving the destination unchanged.
      if (source.Bounds().Contains(Point{sx, sy})) pixels_.At(x, y) = source.At(sx, sy);
    }
  }
}

void TestCanvas::SetClipRect(const Rect& rect) {
  // Always kept within the buffer, so Block never writes outside it.
  clip_ = rect & pixels_.Bounds();
}

void TestCanvas::ClearClipRect() {
  clip_ = pixels_.Bounds();
}

int TestCanvas::Advance() const {
  // At least 3 pixels, so Advance()-2 leaves each glyph a column of width; with fontPixels_ at 40
  // it is 20.
  return fontPixels_ / 2 < 3 ? 3 : fontPixels_ / 2;
}

int TestCanvas::CellHeight() const {
  return fontPixels_ + fontPixels_ / 4;
}

int TestCanvas::Ascent() const {
  return fontPixels_;
}

int TestCanvas::CapHeight() const {
  // At least 10, which keeps the stripe band in TextOut at 1 or more; with fontPixels_ at 40 it is
  // 30.
  return fontPixels_ * 3 / 4 < 10 ? 10 : fontPixels_ * 3 / 4;
}

int TestCanvas::TextWidth(std::string_view text) const {
  return static_cast<int>(text.size()) * Advance();
}

double TestCanvas::TextAdvance(std::string_view text) const {
  // Whole pixels, so TextWidth equals the rounded advance and widths add exactly.
  return TextWidth(text);
}

TextBox TestCanvas::MeasureText(std::string_view text) const {
  TextBox box{CellHeight(), Ascent(), Rect{}};
  // Relative to the baseline: one pixel in from each side and CapHeight above it, the same box
  // TextOut fills; empty text keeps an empty ink box.
  if (!text.empty()) box.ink = Rect{1, -CapHeight(), TextWidth(text) - 2, CapHeight()};
  return box;
}

void TestCanvas::TextOut(double x, double y, std::string_view text) {
  const int left = static_cast<int>(std::floor(x));
  const int top = static_cast<int>(std::floor(y));
  if (brushStyle_ == BrushStyle::Solid) {
    Block(Rect{left, top, TextWidth(text), CellHeight()}, ToPixel(brushColor_));
  }
  const Pixel ink = ToPixel(fontColor_);
  // The cap height less its top and bottom rows, split into eight bands, one per bit: cap height
  // 30 gives bands 3 rows tall.
  const int band = (CapHeight() - 2) / 8;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each glyph sits one pixel inside its advance and stands on the baseline at top + Ascent().
    const Rect glyph{left + static_cast<int>(i) * Advance() + 1, top + Ascent() - CapHeight(),
                     Advance() - 2, CapHeight()};
    const auto byte = static_cast<unsigned char>(text[i]);
    for (int py = glyph.top; py < glyph.Bottom(); ++py) {
      const int row = (py - glyph.top - 1) / band;
      const bool frame = py == glyph.top || py == glyph.Bottom() - 1;
      // Rows past the eighth band, left by truncation, get no stripe, only the side edges.
      const bool stripe = py > glyph.top && row < 8 && (byte >> row & 1) != 0;
      for (int px = glyph.left; px < glyph.Right(); ++px) {
        if (frame || stripe || px == glyph.left || px == glyph.Right() - 1) Plot(px, py, ink);
      }
    }
  }
}

std::unique_ptr<Canvas> MakeTestCanvas(PixelBuffer& pixels) {
  return std::make_unique<TestCanvas>(pixels);
}
