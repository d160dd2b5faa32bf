#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/canvas.h"
#include "core/pixels.h"

// A canvas of the standard library alone, so that the core's tests run wherever the core
// builds. It draws by simple rules a test can reckon with, not as any toolkit would:
// - a solid pen of width w puts a w x w square, from (w - 1) / 2 before the point to w / 2
//   after it, on every point of the line from one end to the other, both ends included;
// - an ellipse takes the pixels whose centres lie inside the ellipse its box bounds, the
//   brush fills them and a solid pen draws those with a neighbour outside, one pixel wide;
// - every byte of a text is a cell of Advance() pixels; its ink is a box inset by a pixel at
//   either side, CapHeight() tall up to the baseline, framed, its rows striped by the bits of
//   the byte so that no two bytes look alike. Text is not smoothed.
class TestCanvas : public Canvas {
 public:
  explicit TestCanvas(PixelBuffer& pixels);

  void SetPenStyle(PenStyle style) override { penStyle_ = style; }
  void SetPenWidth(int width) override { penWidth_ = width < 1 ? 1 : width; }
  void SetPenColor(TColor color) override { penColor_ = color; }
  void SetBrushStyle(BrushStyle style) override { brushStyle_ = style; }
  void SetBrushColor(TColor color) override { brushColor_ = color; }

  void SetFontName(const std::string&) override {}
  void SetFontStyle(FontStyle) override {}
  void SetFontSize(int points) override {
    fontPoints_ = points;
    fontPixels_ = ScaledFontPixels(fontPoints_, fontScale_);
  }
  void SetFontScale(double scale) override {
    fontScale_ = scale;
    fontPixels_ = ScaledFontPixels(fontPoints_, fontScale_);
  }
  void SetFontColor(TColor color) override { fontColor_ = color; }

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void CopyRect(const Rect& dest, const PixelBuffer& source, const Rect& sourceRect) override;

  void SetClipRect(const Rect& rect) override;
  void ClearClipRect() override;

  int TextWidth(std::string_view text) const override;
  double TextAdvance(std::string_view text) const override;
  TextBox MeasureText(std::string_view text) const override;
  void TextOut(double x, double y, std::string_view text) override;

  // The text cell's measures for the font size set.
  int Advance() const;
  int CellHeight() const;
  int Ascent() const;
  int CapHeight() const;

 private:
  void Plot(int x, int y, Pixel pixel);
  void Block(const Rect& r, Pixel pixel);

  PixelBuffer& pixels_;
  Rect clip_;
  PenStyle penStyle_ = PenStyle::Solid;
  int penWidth_ = 1;
  TColor penColor_ = 0x000000;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  TColor brushColor_ = 0xFFFFFF;
  int fontPoints_ = 8;
  double fontScale_ = 1.0;
  int fontPixels_ = PointsToPixels(8);
  TColor fontColor_ = 0x000000;
  Point position_;
};

// The test canvas as the core is handed a canvas.
std::unique_ptr<Canvas> MakeTestCanvas(PixelBuffer& pixels);
