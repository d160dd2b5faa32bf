#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/canvas.h"

// The canvas drawn by GDI on a DIB section of the buffer's size. GDI cannot draw on memory
// it did not allocate, so each drawing call takes the buffer's pixels in and puts the
// result back; the buffer may be changed by others between calls.
class Win32Canvas : public Canvas {
 public:
  explicit Win32Canvas(PixelBuffer& pixels);
  ~Win32Canvas() override;
  Win32Canvas(const Win32Canvas&) = delete;
  Win32Canvas& operator=(const Win32Canvas&) = delete;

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
  void TakePixels();
  void PutPixels();
  void ApplyPen();
  void ApplyBrush();
  void ApplyFont();
  // Where GDI puts each character of a text: its advance to the next, kerned as the font's
  // pairs say. TextOut draws with these, so that what is measured is what is drawn.
  std::vector<INT> Advances(std::wstring_view shown) const;
  int Kerning(wchar_t left, wchar_t right) const;
  // A glyph's black box, its origin at the pen on the baseline; none for a blank glyph
  // (empty) or a font without outlines (nullopt).
  std::optional<Rect> GlyphInk(wchar_t c) const;

  PixelBuffer& pixels_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  Pixel* bits_ = nullptr;  // the DIB section's, top-down rows of the buffer's width
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
  HFONT font_ = nullptr;
  // The selected font's kerning pairs, (left << 16 | right) to pixels; read when first asked.
  mutable std::unordered_map<std::uint32_t, int> kerning_;
  mutable bool kerningRead_ = false;
  // The selected font's glyph boxes as asked for: a long caption repeats its letters.
  mutable std::unordered_map<wchar_t, std::optional<Rect>> glyphInk_;
  PenStyle penStyle_ = PenStyle::Solid;
  int penWidth_ = 1;
  TColor penColor_ = 0x000000;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  TColor brushColor_ = 0xFFFFFF;
  std::wstring fontName_ = L"MS Sans Serif";
  FontStyle fontStyle_;
  int fontPoints_ = 8;
  double fontScale_ = 1.0;
  int fontPixels_ = 11;
  TColor fontColor_ = 0x000000;
  int penX_ = 0;
  int penY_ = 0;
};

// The canvas the core is handed on this platform.
std::unique_ptr<Canvas> MakeCanvas(PixelBuffer& pixels);
