#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>

#include "core/canvas.h"

// The canvas drawn by Qt's painter. One painter stays open for the canvas's whole life, so
// the pixels must outlive it; copying a QImage meanwhile makes a deep copy.
class QtCanvas : public Canvas {
 public:
  explicit QtCanvas(PixelBuffer& pixels);
  explicit QtCanvas(QImage& image);
  ~QtCanvas() override;
  QtCanvas(const QtCanvas&) = delete;
  QtCanvas& operator=(const QtCanvas&) = delete;

  void SetPenStyle(PenStyle style) override;
  void SetPenWidth(int width) override;
  void SetPenColor(TColor color) override;
  void SetBrushStyle(BrushStyle style) override;
  void SetBrushColor(TColor color) override;

  void SetFontName(const std::string& name) override;
  void SetFontStyle(FontStyle style) override;
  void SetFontSize(int points) override;
  void SetFontScale(double scale) override;
  void SetFontColor(TColor color) override;
  const QFont& Font() const { return font_; }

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

 private:
  void Begin();
  void ApplyPen();
  void ApplyBrush();
  void ApplyFont();

  QImage wrapped_;  // the buffer's pixels, when drawing on a buffer
  QPainter painter_;
  PenStyle penStyle_ = PenStyle::Solid;
  int penWidth_ = 1;
  TColor penColor_ = 0x000000;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  TColor brushColor_ = 0xFFFFFF;
  QFont font_;
  int fontPoints_ = 12;
  double fontScale_ = 1.0;
  TColor fontColor_ = 0x000000;
  int penX_ = 0;
  int penY_ = 0;
};

// A 0xBBGGRR colour as Qt's colour type.
QColor ToQColor(TColor color);

// The canvas the core is handed on this platform.
std::unique_ptr<Canvas> MakeCanvas(PixelBuffer& pixels);
