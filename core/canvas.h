#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/pixels.h"

// Colours as 0xBBGGRR, blue in the high byte.
using TColor = std::uint32_t;

enum class PenStyle { Solid, Clear };
enum class BrushStyle { Solid, Clear };

struct FontStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};

// How a text sits in its cell: the cell's height, the baseline's distance from its top, and
// the box of its ink with the baseline's left end at (0, 0).
struct TextBox {
  int height = 0;
  int ascent = 0;
  Rect ink;
};

// A drawing surface in the terms of a classic canvas: a pen for lines and outlines, a
// brush for fills, a font for text, and a current position for MoveTo / LineTo.
// Lines and ellipses are aliased and include their end points; text is antialiased.
// Texts are Windows-1252 bytes. Each platform draws with its own toolkit.
//
// The pixels drawn on must outlive the canvas.
class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void SetPenStyle(PenStyle style) = 0;
  virtual void SetPenWidth(int width) = 0;
  virtual void SetPenColor(TColor color) = 0;
  virtual void SetBrushStyle(BrushStyle style) = 0;
  virtual void SetBrushColor(TColor color) = 0;

  virtual void SetFontName(const std::string& name) = 0;
  virtual void SetFontStyle(FontStyle style) = 0;
  virtual void SetFontSize(int points) = 0;  // at 96 pixels per inch
  // Text is drawn and measured this many times the size SetFontSize gives: the picture's
  // caption at the screen's own pixels. 1 unless set.
  virtual void SetFontScale(double scale) = 0;
  virtual void SetFontColor(TColor color) = 0;

  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  // Bounding rectangle with right and bottom exclusive; filled with the brush, outlined
  // with the pen.
  virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
  // A plain copy of source's sourceRect onto dest; same sizes copy pixel for pixel.
  virtual void CopyRect(const Rect& dest, const PixelBuffer& source, const Rect& sourceRect) = 0;

  // Drawing outside the rectangle leaves the pixels alone until the clip is cleared.
  virtual void SetClipRect(const Rect& rect) = 0;
  virtual void ClearClipRect() = 0;

  virtual int TextWidth(std::string_view text) const = 0;
  // The advance in fractions of a pixel, as a piece of a longer text.
  virtual double TextAdvance(std::string_view text) const = 0;
  virtual TextBox MeasureText(std::string_view text) const = 0;
  // Top-left corner of the text's cell at (x, y), which may fall between pixels (a piece
  // of a longer text); a background box only with a solid brush.
  virtual void TextOut(double x, double y, std::string_view text) = 0;

 protected:
  Canvas() = default;
  Canvas(const Canvas&) = default;
  Canvas& operator=(const Canvas&) = default;
};

// Makes the platform's canvas on these pixels; the core is handed one, and never asks which
// platform it runs on.
using CanvasMaker = std::function<std::unique_ptr<Canvas>(PixelBuffer& pixels)>;

// Pixel size of a font given in points at 96 pixels per inch (40 points give 53).
int PointsToPixels(int points);

// The pixel size of a font of these points drawn `scale` times as large, at least 1; at
// scale 1 it is PointsToPixels exactly.
int ScaledFontPixels(int points, double scale);

// A 0xBBGGRR colour as an opaque pixel.
Pixel ToPixel(TColor color);
