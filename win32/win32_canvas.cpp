#include "win32/win32_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "win32/win32_ansi.h"

std::unique_ptr<Canvas> MakeCanvas(PixelBuffer& pixels) {
  return std::make_unique<Win32Canvas>(pixels);
}

Win32Canvas::Win32Canvas(PixelBuffer& pixels) : pixels_(pixels) {
  dc_ = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = std::max(pixels_.Width(), 1);
  info.bmiHeader.biHeight = -std::max(pixels_.Height(), 1);  // top-down, as the buffer
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<Pixel*>(bits);
  if (dc_ != nullptr && bitmap_ != nullptr) oldBitmap_ = SelectObject(dc_, bitmap_);
  SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  ApplyPen();
  ApplyBrush();
  ApplyFont();
}

Win32Canvas::~Win32Canvas() {
  if (dc_ != nullptr) {
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    if (oldBitmap_ != nullptr) SelectObject(dc_, oldBitmap_);
    DeleteDC(dc_);
  }
  if (pen_ != nullptr) DeleteObject(pen_);
  if (brush_ != nullptr) DeleteObject(brush_);
  if (font_ != nullptr) DeleteObject(font_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

void Win32Canvas::TakePixels() {
  if (bits_ == nullptr || pixels_.IsNull()) return;
  GdiFlush();
  std::memcpy(bits_, pixels_.Data(),
              pixels_.Stride() * static_cast<std::size_t>(pixels_.Height()) * sizeof(Pixel));
}

// GDI leaves the fourth byte of what it draws as it likes; the buffer's pixels are opaque.
void Win32Canvas::PutPixels() {
  if (bits_ == nullptr || pixels_.IsNull()) return;
  GdiFlush();
  const std::size_t count = pixels_.Stride() * static_cast<std::size_t>(pixels_.Height());
  Pixel* out = pixels_.Data();
  for (std::size_t i = 0; i < count; ++i) out[i] = bits_[i] | 0xFF000000u;
}

void Win32Canvas::SetPenStyle(PenStyle style) {
  penStyle_ = style;
  ApplyPen();
}

void Win32Canvas::SetPenWidth(int width) {
  penWidth_ = width < 1 ? 1 : width;
  ApplyPen();
}

void Win32Canvas::SetPenColor(TColor color) {
  penColor_ = color;
  ApplyPen();
}

void Win32Canvas::SetBrushStyle(BrushStyle style) {
  brushStyle_ = style;
  ApplyBrush();
}

void Win32Canvas::SetBrushColor(TColor color) {
  brushColor_ = color;
  ApplyBrush();
}

void Win32Canvas::SetFontName(const std::string& name) {
  fontName_ = AnsiToWide(name);
  ApplyFont();
}

void Win32Canvas::SetFontStyle(FontStyle style) {
  fontStyle_ = style;
  ApplyFont();
}

void Win32Canvas::SetFontSize(int points) {
  fontPoints_ = points;
  fontPixels_ = ScaledFontPixels(fontPoints_, fontScale_);
  ApplyFont();
}

void Win32Canvas::SetFontScale(double scale) {
  fontScale_ = scale;
  fontPixels_ = ScaledFontPixels(fontPoints_, fontScale_);
  ApplyFont();
}

void Win32Canvas::SetFontColor(TColor color) {
  fontColor_ = color;
}

void Win32Canvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void Win32Canvas::LineTo(int x, int y) {
  TakePixels();
  MoveToEx(dc_, penX_, penY_, nullptr);
  ::LineTo(dc_, x, y);
  // A thin GDI line stops short of its end point; the canvas includes it.
  if (penStyle_ == PenStyle::Solid && penWidth_ == 1) {
    MoveToEx(dc_, x, y, nullptr);
    ::LineTo(dc_, x + 1, y);
  }
  PutPixels();
  penX_ = x;
  penY_ = y;
}

void Win32Canvas::Ellipse(int x1, int y1, int x2, int y2) {
  TakePixels();
  ::Ellipse(dc_, x1, y1, x2, y2);
  PutPixels();
}

void Win32Canvas::CopyRect(const Rect& dest, const PixelBuffer& source, const Rect& sourceRect) {
  // Same sizes only, as the canvas is used: a plain copy, which the clip does not limit
  // on the other canvas either.
  pixels_.CopyFrom(Rect{dest.left, dest.top, std::min(dest.width, sourceRect.width),
                        std::min(dest.height, sourceRect.height)},
                   source, sourceRect.TopLeft());
}

void Win32Canvas::SetClipRect(const Rect& rect) {
  SelectClipRgn(dc_, nullptr);
  IntersectClipRect(dc_, rect.left, rect.top, rect.Right(), rect.Bottom());
}

void Win32Canvas::ClearClipRect() {
  SelectClipRgn(dc_, nullptr);
}

int Win32Canvas::TextWidth(std::string_view text) const {
  const std::wstring shown = AnsiToWide(text);
  SIZE size{};
  GetTextExtentPoint32W(dc_, shown.c_str(), static_cast<int>(shown.size()), &size);
  return static_cast<int>(size.cx);
}

double Win32Canvas::TextAdvance(std::string_view text) const {
  return TextWidth(text);
}

TextBox Win32Canvas::MeasureText(std::string_view text) const {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc_, &metrics);
  const int width = TextWidth(text);
  // GDI tells no ink box: the cell, widened by the overhang of slanted or heavy glyphs and a
  // fifth of the em either side for glyphs that reach past their advance.
  const int spill = static_cast<int>(metrics.tmOverhang) + fontPixels_ / 5;
  return {static_cast<int>(metrics.tmHeight), static_cast<int>(metrics.tmAscent),
          Rect{-spill, -static_cast<int>(metrics.tmAscent), width + 2 * spill,
               static_cast<int>(metrics.tmHeight)}};
}

void Win32Canvas::TextOut(double x, double y, std::string_view text) {
  const std::wstring shown = AnsiToWide(text);
  TakePixels();
  SetTextColor(dc_, fontColor_);
  if (brushStyle_ == BrushStyle::Solid) {
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, brushColor_);
  } else {
    SetBkMode(dc_, TRANSPARENT);
  }
  ::TextOutW(dc_, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), shown.c_str(),
             static_cast<int>(shown.size()));
  PutPixels();
}

void Win32Canvas::ApplyPen() {
  HPEN pen = nullptr;
  if (penStyle_ == PenStyle::Solid) {
    if (penWidth_ == 1) {
      pen = CreatePen(PS_SOLID, 1, penColor_);
    } else {
      const LOGBRUSH colour{BS_SOLID, penColor_, 0};
      pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                         static_cast<DWORD>(penWidth_), &colour, 0, nullptr);
    }
  }
  SelectObject(dc_, pen != nullptr ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
  if (pen_ != nullptr) DeleteObject(pen_);
  pen_ = pen;
}

void Win32Canvas::ApplyBrush() {
  HBRUSH brush = brushStyle_ == BrushStyle::Solid ? CreateSolidBrush(brushColor_) : nullptr;
  SelectObject(dc_, brush != nullptr ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
  if (brush_ != nullptr) DeleteObject(brush_);
  brush_ = brush;
}

void Win32Canvas::ApplyFont() {
  LOGFONTW logical{};
  logical.lfHeight = -fontPixels_;  // the em, not the cell
  logical.lfWeight = fontStyle_.bold ? FW_BOLD : FW_NORMAL;
  logical.lfItalic = fontStyle_.italic;
  logical.lfUnderline = fontStyle_.underline;
  logical.lfStrikeOut = fontStyle_.strikeOut;
  logical.lfCharSet = DEFAULT_CHARSET;
  logical.lfQuality = ANTIALIASED_QUALITY;
  const std::size_t length = std::min<std::size_t>(fontName_.size(), LF_FACESIZE - 1);
  std::copy_n(fontName_.c_str(), length, logical.lfFaceName);
  HFONT font = CreateFontIndirectW(&logical);
  if (font == nullptr) return;
  SelectObject(dc_, font);
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
}
