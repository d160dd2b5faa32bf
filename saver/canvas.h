#pragma once

#include <QFont>
#include <QPainter>
#include <cstdint>
#include <string>
#include <string_view>

class QImage;
class QRect;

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

// A drawing surface in the terms of a classic canvas: a pen for lines and outlines, a
// brush for fills, a font for text, and a current position for MoveTo / LineTo.
// Lines and ellipses are aliased and include their end points; text is antialiased.
// Texts are Windows-1252 bytes.
//
// One painter stays open on the image for the canvas's whole life, so the image must
// outlive the canvas; copying the image meanwhile makes a deep copy.
class Canvas {
 public:
  explicit Canvas(QImage& image);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void SetPenStyle(PenStyle style);
  void SetPenWidth(int width);
  void SetPenColor(TColor color);
  void SetBrushStyle(BrushStyle style);
  void SetBrushColor(TColor color);

  void SetFontName(const std::string& name);
  void SetFontStyle(FontStyle style);
  void SetFontSize(int points);  // at 96 pixels per inch
  void SetFontColor(TColor color);
  const QFont& Font() const { return font_; }

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  // Bounding rectangle with right and bottom exclusive; filled with the brush, outlined
  // with the pen.
  void Ellipse(int x1, int y1, int x2, int y2);
  // A plain copy of source's sourceRect onto dest; same sizes copy pixel for pixel.
  void CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect);

  // Drawing outside the rectangle leaves the image alone until the clip is cleared.
  void SetClipRect(const QRect& rect);
  void ClearClipRect();

  int TextWidth(std::string_view text) const;
  // Top-left corner of the text's cell at (x, y), which may fall between pixels (a piece
  // of a longer text); a background box only with a solid brush.
  void TextOut(double x, double y, std::string_view text);

 private:
  void ApplyPen();
  void ApplyBrush();
  void ApplyFont();

  QPainter painter_;
  PenStyle penStyle_ = PenStyle::Solid;
  int penWidth_ = 1;
  TColor penColor_ = 0x000000;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  TColor brushColor_ = 0xFFFFFF;
  QFont font_;
  TColor fontColor_ = 0x000000;
  int penX_ = 0;
  int penY_ = 0;
};

// A 0xBBGGRR colour as Qt's colour type.
QColor ToQColor(TColor color);

// Pixel size of a font given in points at 96 pixels per inch (40 points give 53).
int PointsToPixels(int points);
