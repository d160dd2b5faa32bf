/*
 * Implements the core's Canvas with GDI: a memory DC holds a 32-bit top-down DIB section sized
 * like the PixelBuffer, and each drawing call copies the buffer into the section, lets GDI draw,
 * then copies the result back with the top byte forced to 0xFF. Pen, brush and font settings live
 * in fields, and each setter rebuilds and selects the matching GDI object at once, deleting the
 * one it replaces. Text is measured and drawn from the same kerned per-character advances, and the
 * kerning pairs and glyph boxes are cached until ApplyFont selects another font.
 */
#include "win32/win32_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "win32/win32_ansi.h"

std::unique_ptr<Canvas> MakeCanvas(PixelBuffer& pixels) {
  return std::make_unique<Win32Canvas>(pixels);
}

Win32Canvas::Win32Canvas(PixelBuffer& pixels) : pixels_(pixels) {
  dc_ = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  // A zero width or height is raised to 1 so the DIB section has at least one pixel.
  info.bmiHeader.biWidth = std::max(pixels_.Width(), 1);
  info.bmiHeader.biHeight = -std::max(pixels_.Height(), 1);  // top-down, as the buffer
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<Pixel*>(bits);
  // The bitmap must be selected into the DC for GDI drawing on dc_ to land in bits_; the previous
  // bitmap is kept so the destructor can put it back before deleting the DC.
  if (dc_ != nullptr && bitmap_ != nullptr) oldBitmap_ = SelectObject(dc_, bitmap_);
  SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  // Selects a pen, brush and font built from the field defaults, so the DC matches the fields
  // before the first draw.
  ApplyPen();
  ApplyBrush();
  ApplyFont();
}

Win32Canvas::~Win32Canvas() {
  if (dc_ != nullptr) {
    // Stock objects are selected first because GDI does not delete a pen, brush or font still
    // selected into a DC; only then can the canvas's own objects be deleted below.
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
  // GdiFlush lets GDI finish queued drawing before bits_ is touched directly.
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
  // Widths below 1 become 1; width 1 gets the cosmetic pen in ApplyPen, wider ones a geometric pen
  // with round ends.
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
  // Points and scale are kept apart so either can change alone; the em height in pixels that
  // ApplyFont uses is recomputed from both.
  fontPixels_ = ScaledFontPixels(fontPoints_, fontScale_);
  ApplyFont();
}

void Win32Canvas::SetFontScale(double scale) {
  fontScale_ = scale;
  fontPixels_ = ScaledFontPixels(fontPoints_, fontScale_);
  ApplyFont();
}

void Win32Canvas::SetFontColor(TColor color) {
  // Only SetTextColor in TextOut uses the colour, so no GDI object is rebuilt.
  fontColor_ = color;
}

void Win32Canvas::MoveTo(int x, int y) {
  // Only recorded; LineTo sets GDI's current position from penX_ and penY_ before each line.
  penX_ = x;
  penY_ = y;
}

void Win32Canvas::LineTo(int x, int y) {
  // Taking the buffer in first keeps pixels changed outside the canvas since the last call from
  // being overwritten by the section's older contents.
  TakePixels();
  MoveToEx(dc_, penX_, penY_, nullptr);
  ::LineTo(dc_, x, y);
  // A thin GDI line stops short of its end point; the canvas includes it.
  if (penStyle_ == PenStyle::Solid && penWidth_ == 1) {
    // Example: a line ending at (10,5) gets an extra segment from (10,5) to (11,5), which sets
    // just the pixel at (10,5).
    MoveToEx(dc_, x, y, nullptr);
    ::LineTo(dc_, x + 1, y);
  }
  PutPixels();
  // The end point becomes the start of the next LineTo, as GDI's own current position would.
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
  // Clearing the clip first makes IntersectClipRect start from the whole bitmap, so a new rect
  // replaces the old one instead of narrowing it.
  SelectClipRgn(dc_, nullptr);
  IntersectClipRect(dc_, rect.left, rect.top, rect.Right(), rect.Bottom());
}

void Win32Canvas::ClearClipRect() {
  SelectClipRgn(dc_, nullptr);
}

std::vector<INT> Win32Canvas::Advances(std::wstring_view shown) const {
  const int count = static_cast<int>(shown.size());
  std::vector<INT> advances(shown.size());
  // Empty text gives an empty vector without asking GDI.
  if (count == 0) return advances;
  // GDI's own places first: each character's end, unkerned.
  SIZE size{};
  // On failure every advance is zero, so the text measures 0 wide and ExtTextOutW puts every
  // character at x.
  if (!GetTextExtentExPointW(dc_, shown.data(), count, 0, nullptr, advances.data(), &size)) {
    return std::vector<INT>(shown.size(), 0);
  }
  // Runs from the end so each subtraction still sees the cumulative value before it: ends 5, 12,
  // 18 become advances 5, 7, 6.
  for (int i = count - 1; i > 0; --i) advances[i] -= advances[i - 1];
  // Each pair's kerning changes the left character's advance and so shifts every later character;
  // the last character keeps its own advance.
  for (int i = 0; i + 1 < count; ++i) advances[i] += Kerning(shown[i], shown[i + 1]);
  return advances;
}

int Win32Canvas::Kerning(wchar_t left, wchar_t right) const {
  // Pairs are read once per font; ApplyFont clears kerningRead_ when it selects another.
  if (!kerningRead_) {
    kerningRead_ = true;
    kerning_.clear();
    // The first call, with no buffer, returns the number of pairs and the second fills them;
    // resizing to its result keeps only the filled entries.
    std::vector<KERNINGPAIR> pairs(GetKerningPairsW(dc_, 0, nullptr));
    if (!pairs.empty()) {
      pairs.resize(GetKerningPairsW(dc_, static_cast<DWORD>(pairs.size()), pairs.data()));
    }
    for (const KERNINGPAIR& pair : pairs) {
      if (pair.iKernAmount != 0) {
        // Zero amounts are left out, so a font whose pairs are all zero leaves the map empty and
        // later lookups return at once; 'A' and 'V' key to 0x00410056.
        kerning_[static_cast<std::uint32_t>(pair.wFirst) << 16 | pair.wSecond] = pair.iKernAmount;
      }
    }
  }
  if (kerning_.empty()) return 0;
  const auto found =
      kerning_.find(static_cast<std::uint32_t>(left) << 16 | static_cast<std::uint16_t>(right));
  return found == kerning_.end() ? 0 : found->second;
}

std::optional<Rect> Win32Canvas::GlyphInk(wchar_t c) const {
  // Every result is cached, nullopt included, so each character costs at most one outline call per
  // font.
  const auto known = glyphInk_.find(c);
  if (known != glyphInk_.end()) return known->second;
  // {0, 1} is the FIXED value 1.0, so this matrix leaves the glyph untransformed.
  constexpr MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS glyph{};
  // The size of the bitmap GDI draws from, which a blank glyph such as the space has none of.
  const DWORD size = GetGlyphOutlineW(dc_, c, GGO_GRAY8_BITMAP, &glyph, 0, nullptr, &identity);
  std::optional<Rect> ink;
  // Zero bytes means a glyph with no ink: an empty box, which MeasureText skips.
  if (size == 0) {
    ink = Rect{};
  } else if (size != GDI_ERROR) {
    // gmptGlyphOrigin.y counts up from the baseline, so its negation is the box's top in the
    // canvas's downward y.
    ink =
        Rect{static_cast<int>(glyph.gmptGlyphOrigin.x), -static_cast<int>(glyph.gmptGlyphOrigin.y),
             static_cast<int>(glyph.gmBlackBoxX), static_cast<int>(glyph.gmBlackBoxY)};
  }
  glyphInk_.emplace(c, ink);
  return ink;
}

int Win32Canvas::TextWidth(std::string_view text) const {
  int width = 0;
  // Summing the same kerned advances TextOut draws with gives the width it covers.
  for (const INT advance : Advances(AnsiToWide(text))) width += advance;
  return width;
}

double Win32Canvas::TextAdvance(std::string_view text) const {
  // Whole pixels only, since GDI's advances are integers.
  return TextWidth(text);
}

TextBox Win32Canvas::MeasureText(std::string_view text) const {
  TEXTMETRICW metrics{};
  // The box's vertical origin is the baseline, so the font's cell runs from -ascent to height -
  // ascent.
  GetTextMetricsW(dc_, &metrics);
  const int ascent = static_cast<int>(metrics.tmAscent);
  const int height = static_cast<int>(metrics.tmHeight);
  TextBox box{height, ascent, Rect{}};
  const std::wstring shown = AnsiToWide(text);
  const std::vector<INT> advances = Advances(shown);
  // Across, the glyphs' black boxes where TextOut puts them; down, at least the cell, as
  // the other canvases measure it.
  int left = 0;
  int right = 0;
  int top = -ascent;
  int bottom = height - ascent;
  // any tells whether left and right have been set yet; top and bottom start at the cell's edges
  // and can only grow.
  bool any = false;
  const auto ink = [&](int l, int t, int r, int b) {
    left = any ? std::min(left, l) : l;
    right = any ? std::max(right, r) : r;
    top = std::min(top, t);
    bottom = std::max(bottom, b);
    any = true;
  };
  // pen walks the advances exactly as ExtTextOutW does, so each glyph box sits where the glyph is
  // drawn.
  int pen = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::optional<Rect> glyph = GlyphInk(shown[i]);
    if (!glyph) {
      // Not an outline font: the character's cell, and what a slanted or heavy one adds.
      ink(pen, -ascent, pen + advances[i] + static_cast<int>(metrics.tmOverhang), height - ascent);
    } else if (!glyph->IsEmpty()) {
      ink(pen + glyph->left, glyph->top, pen + glyph->Right(), glyph->Bottom());
    }
    pen += advances[i];
  }
  // The lines run under or through the whole advance.
  if (!shown.empty() && (fontStyle_.underline || fontStyle_.strikeOut)) {
    ink(0, -ascent, pen, height - ascent);
  }
  // Text with no inked glyph and no lines, such as spaces only or an empty string, keeps the empty
  // ink rect.
  if (any) box.ink = Rect::FromEdges(left, top, right, bottom);
  return box;
}

void Win32Canvas::TextOut(double x, double y, std::string_view text) {
  const std::wstring shown = AnsiToWide(text);
  const std::vector<INT> advances = Advances(shown);
  TakePixels();
  SetTextColor(dc_, fontColor_);
  // A solid brush fills each character's cell behind the glyphs with the brush colour; otherwise
  // only the glyphs are drawn.
  if (brushStyle_ == BrushStyle::Solid) {
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, brushColor_);
  } else {
    SetBkMode(dc_, TRANSPARENT);
  }
  // Coordinates are floored to whole pixels, and passing the advances from Advances makes the
  // drawn text match MeasureText.
  ExtTextOutW(dc_, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), 0, nullptr,
              shown.c_str(), static_cast<UINT>(shown.size()), advances.data());
  PutPixels();
}

void Win32Canvas::ApplyPen() {
  HPEN pen = nullptr;
  // Any other style leaves pen null, so NULL_PEN is selected and lines and ellipse outlines draw
  // nothing.
  if (penStyle_ == PenStyle::Solid) {
    if (penWidth_ == 1) {
      pen = CreatePen(PS_SOLID, 1, penColor_);
    } else {
      const LOGBRUSH colour{BS_SOLID, penColor_, 0};
      // Round caps and joins are honoured only by geometric pens.
      pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                         static_cast<DWORD>(penWidth_), &colour, 0, nullptr);
    }
  }
  // The new pen is selected before the old one is deleted, since a pen still selected into the DC
  // must not be deleted.
  SelectObject(dc_, pen != nullptr ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
  if (pen_ != nullptr) DeleteObject(pen_);
  pen_ = pen;
}

void Win32Canvas::ApplyBrush() {
  // A non-solid style gets no brush: NULL_BRUSH leaves ellipse interiors unfilled and, like the
  // pen, the new brush is selected before the old is deleted.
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
  // The face name is cut to LF_FACESIZE - 1 characters; the zeroed LOGFONTW supplies the
  // terminating NUL.
  const std::size_t length = std::min<std::size_t>(fontName_.size(), LF_FACESIZE - 1);
  std::copy_n(fontName_.c_str(), length, logical.lfFaceName);
  HFONT font = CreateFontIndirectW(&logical);
  // If creation fails the previous font stays selected, and its caches stay valid with it.
  if (font == nullptr) return;
  SelectObject(dc_, font);
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
  // The caches describe the old font, so they are reset for the new one.
  kerningRead_ = false;
  glyphInk_.clear();
}
