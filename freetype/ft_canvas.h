#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/canvas.h"

struct FtFontSize;

// The canvas drawn by hand on the pixels, with text by FreeType: what a presentation that
// loads no toolkit hands the core. Lines and ellipses sample each pixel at its centre, as
// an aliased QPainter does, so that both canvases ink the same pixels to within the round
// ends' approximation; glyphs are placed at quarter pixels with light hinting, as Qt does
// with fontconfig's default "hintslight".
class FtCanvas : public Canvas {
 public:
  explicit FtCanvas(PixelBuffer& pixels);
  ~FtCanvas() override;
  FtCanvas(const FtCanvas&) = delete;
  FtCanvas& operator=(const FtCanvas&) = delete;

  void SetPenStyle(PenStyle style) override { penStyle_ = style; }
  void SetPenWidth(int width) override { penWidth_ = width < 1 ? 1 : width; }
  void SetPenColor(TColor color) override { penColor_ = color; }
  void SetBrushStyle(BrushStyle style) override { brushStyle_ = style; }
  void SetBrushColor(TColor color) override { brushColor_ = color; }

  void SetFontName(const std::string& name) override;
  void SetFontStyle(FontStyle style) override;
  void SetFontSize(int points) override;
  void SetFontScale(double scale) override;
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

  // The face the current name, style and size came to; all empty when none was found.
  struct Face {
    std::string file;
    std::string family;
    std::string style;
    int pixels = 0;
  };
  Face FontFace() const;

 private:
  void Plot(int x, int y, Pixel pixel);
  void FillSpan(int y, int x1, int x2, Pixel pixel);  // x2 exclusive
  FtFontSize* Font() const;
  long Advance26(std::string_view text) const;  // in 1/64 pixels, kerning included

  PixelBuffer& pixels_;
  Rect clip_;
  PenStyle penStyle_ = PenStyle::Solid;
  int penWidth_ = 1;
  TColor penColor_ = 0x000000;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  TColor brushColor_ = 0xFFFFFF;
  std::string fontName_;
  FontStyle fontStyle_;
  int fontPoints_ = 12;  // Qt's and GDI's default
  double fontScale_ = 1.0;
  int fontPixels_ = 16;
  TColor fontColor_ = 0x000000;
  mutable FtFontSize* font_ = nullptr;  // resolved on first use, owned by the font cache
  int penX_ = 0;
  int penY_ = 0;
};

// The canvas the core is handed by a presentation without a toolkit.
std::unique_ptr<Canvas> MakeFreeTypeCanvas(PixelBuffer& pixels);
