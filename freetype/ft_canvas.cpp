#include "freetype/ft_canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

#include "core/cp1252.h"
#include "freetype/font_places.h"

// A face at one pixel size, with what text needs per byte.
struct FtFontSize {
  FT_Face face = nullptr;
  FT_Size size = nullptr;
  std::string file;
  long ascent26 = 0;   // 1/64 pixels
  long descent26 = 0;  // 1/64 pixels, positive below the baseline
  std::array<FT_UInt, 256> glyph{};
  std::array<long, 256> advance26{};

  void Activate() const { FT_Activate_Size(size); }
  // A byte that takes no room and shows nothing.
  bool Hidden(unsigned char byte) const { return glyph[byte] == 0 && advance26[byte] == 0; }
  long Kerning26(FT_UInt left, FT_UInt right) const {
    if (left == 0 || right == 0 || !FT_HAS_KERNING(face)) return 0;
    FT_Vector kern{};
    // Unfitted: the design value scaled, as Qt's shaper applies it with light hinting.
    if (FT_Get_Kerning(face, left, right, FT_KERNING_UNFITTED, &kern) != 0) return 0;
    return kern.x;
  }
};

namespace {

// Fonts stay loaded for the process's life: the core makes a canvas for every hand stamp,
// and finding and opening a face is by far the dearest part of text. The saver draws from
// one thread.
class FontCache {
 public:
  static FontCache& Get() {
    static FontCache cache;
    return cache;
  }

  FtFontSize* Find(const std::string& name, FontStyle style, int pixels) {
    if (library_ == nullptr) return nullptr;
    const auto key = std::make_tuple(name, style.bold, style.italic);
    auto located = located_.find(key);
    if (located == located_.end()) {
      located = located_.emplace(key, Locate(name, style)).first;
    }
    const auto& [file, index] = located->second;
    if (file.empty()) return nullptr;
    const auto sizeKey = std::make_tuple(file, index, pixels);
    if (auto found = sizes_.find(sizeKey); found != sizes_.end()) return found->second.get();
    FT_Face face = Face(file, index);
    if (face == nullptr) return nullptr;
    auto made = std::make_unique<FtFontSize>();
    made->face = face;
    made->file = file;
    if (FT_New_Size(face, &made->size) != 0) return nullptr;
    made->Activate();
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) {
      FT_Done_Size(made->size);
      return nullptr;
    }
    const FT_Fixed yScale = face->size->metrics.y_scale;
    made->ascent26 = FT_MulFix(face->ascender, yScale);
    made->descent26 = -FT_MulFix(face->descender, yScale);
    for (int b = 0; b < 256; ++b) {
      made->glyph[b] = FT_Get_Char_Index(face, Cp1252ToChar(static_cast<unsigned char>(b)));
      FT_Fixed advance = 0;
      // The unhinted advance in 16.16, cut to 1/64 as Qt does.
      FT_Get_Advance(face, made->glyph[b], FT_LOAD_NO_HINTING, &advance);
      made->advance26[b] = static_cast<long>(advance >> 10);
    }
    // The soft hyphen only shows where a line breaks, and a caption is one line.
    made->glyph[0xAD] = 0;
    made->advance26[0xAD] = 0;
    FtFontSize* result = made.get();
    sizes_.emplace(sizeKey, std::move(made));
    return result;
  }

 private:
  FontCache() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~FontCache() {
    sizes_.clear();
    if (library_ != nullptr) FT_Done_FreeType(library_);  // closes every face
  }

  FT_Face Face(const std::string& file, int index) {
    const auto key = std::make_pair(file, index);
    if (auto found = faces_.find(key); found != faces_.end()) return found->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.c_str(), index, &face) != 0) face = nullptr;
    if (face != nullptr && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
      FT_Done_Face(face);
      face = nullptr;
    }
    faces_.emplace(key, face);
    return face;
  }

  // The face for the name: from the known places where they settle it, else as fontconfig
  // gives it (see font_places.h).
  std::pair<std::string, int> Locate(const std::string& name, FontStyle style) {
    const FontFile found = ChooseFontFile(
        name, style, FontPlaces::FromEnvironment(),
        [this](const std::string& file) -> std::string {
          const FT_Face face = Face(file, 0);
          return face != nullptr && face->family_name != nullptr ? face->family_name : "";
        },
        FontconfigFontFile);
    return {found.file, found.index};
  }

  FT_Library library_ = nullptr;
  std::map<std::tuple<std::string, bool, bool>, std::pair<std::string, int>> located_;
  std::map<std::pair<std::string, int>, FT_Face> faces_;
  std::map<std::tuple<std::string, int, int>, std::unique_ptr<FtFontSize>> sizes_;
};

// Aliased shapes take a pixel when its sample point lies inside; the sample sits a
// 64th right of and below the pixel's centre, as with QPainter's aliased delta, so that
// shapes whose edges fall on half pixels still ink whole rows, symmetric about their axis.
constexpr double SampleShift = 1.0 / 64;

long Round26(long v) {
  return (v + 32) >> 6;  // to whole pixels, halves up
}

long Floor26(long v) {
  return v >> 6;
}

}  // namespace

std::unique_ptr<Canvas> MakeFreeTypeCanvas(PixelBuffer& pixels) {
  return std::make_unique<FtCanvas>(pixels);
}

FtCanvas::FtCanvas(PixelBuffer& pixels) : pixels_(pixels), clip_(pixels.Bounds()) {}

FtCanvas::~FtCanvas() = default;

void FtCanvas::SetFontName(const std::string& name) {
  fontName_ = name;
  font_ = nullptr;
}

void FtCanvas::SetFontStyle(FontStyle style) {
  fontStyle_ = style;
  font_ = nullptr;
}

void FtCanvas::SetFontSize(int points) {
  fontPoints_ = points;
  fontPixels_ = ScaledFontPixels(fontPoints_, fontScale_);
  font_ = nullptr;
}

void FtCanvas::SetFontScale(double scale) {
  fontScale_ = scale;
  fontPixels_ = ScaledFontPixels(fontPoints_, fontScale_);
  font_ = nullptr;
}

FtFontSize* FtCanvas::Font() const {
  if (font_ == nullptr) font_ = FontCache::Get().Find(fontName_, fontStyle_, fontPixels_);
  return font_;
}

FtCanvas::Face FtCanvas::FontFace() const {
  const FtFontSize* font = Font();
  if (font == nullptr) return {};
  return {font->file, font->face->family_name != nullptr ? font->face->family_name : "",
          font->face->style_name != nullptr ? font->face->style_name : "", fontPixels_};
}

void FtCanvas::SetClipRect(const Rect& rect) {
  clip_ = rect & pixels_.Bounds();
}

void FtCanvas::ClearClipRect() {
  clip_ = pixels_.Bounds();
}

void FtCanvas::Plot(int x, int y, Pixel pixel) {
  if (clip_.Contains(Point{x, y})) pixels_.At(x, y) = pixel;
}

void FtCanvas::FillSpan(int y, int x1, int x2, Pixel pixel) {
  if (y < clip_.top || y >= clip_.Bottom()) return;
  x1 = std::max(x1, clip_.left);
  x2 = std::min(x2, clip_.Right());
  if (x1 < x2) std::fill(pixels_.Row(y) + x1, pixels_.Row(y) + x2, pixel);
}

void FtCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void FtCanvas::LineTo(int x, int y) {
  const int x0 = penX_;
  const int y0 = penY_;
  penX_ = x;
  penY_ = y;
  if (penStyle_ == PenStyle::Clear) return;
  const Pixel pixel = ToPixel(penColor_);
  if (penWidth_ <= 1) {
    // One pixel a row (or column) along the longer axis, both ends included; the other
    // coordinate floored a 64th past the exact line, which follows Qt's aliased thin lines
    // more closely than rounding does.
    const int dx = x - x0;
    const int dy = y - y0;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    for (int i = 0; i <= steps; ++i) {
      if (std::abs(dy) >= std::abs(dx)) {
        const int py = y0 + (dy > 0 ? i : -i);
        const double exact = x0 + static_cast<double>(py - y0) * dx / (dy != 0 ? dy : 1);
        Plot(static_cast<int>(std::floor(exact + SampleShift)), py, pixel);
      } else {
        const int px = x0 + (dx > 0 ? i : -i);
        const double exact = y0 + static_cast<double>(px - x0) * dy / dx;
        Plot(px, static_cast<int>(std::floor(exact + SampleShift)), pixel);
      }
    }
    return;
  }
  // A wide pen with round ends: every pixel whose sample lies within half the width of the
  // segment.
  const double half = penWidth_ / 2.0;
  const double vx = x - x0;
  const double vy = y - y0;
  const double length2 = vx * vx + vy * vy;
  const int reach = penWidth_;
  for (int py = std::min(y0, y) - reach; py <= std::max(y0, y) + reach; ++py) {
    if (py < clip_.top || py >= clip_.Bottom()) continue;
    for (int px = std::min(x0, x) - reach; px <= std::max(x0, x) + reach; ++px) {
      const double sx = px + SampleShift - x0;
      const double sy = py + SampleShift - y0;
      const double t = length2 > 0 ? std::clamp((sx * vx + sy * vy) / length2, 0.0, 1.0) : 0.0;
      const double ex = sx - t * vx;
      const double ey = sy - t * vy;
      if (ex * ex + ey * ey < half * half) Plot(px, py, pixel);
    }
  }
}

void FtCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  // The outline's centre line runs through the pixels at x1 and x2 - 1, as a classic
  // canvas's does.
  const double a = (x2 - x1 - 1) / 2.0;
  const double b = (y2 - y1 - 1) / 2.0;
  const double cx = x1 + a;
  const double cy = y1 + b;
  if (a < 0 || b < 0) return;
  const bool pen = penStyle_ == PenStyle::Solid;
  const double half = pen && penWidth_ > 1 ? penWidth_ / 2.0 : 0.0;
  // Inside an ellipse of these radii around the centre (none when a radius is not positive).
  auto inside = [&](double sx, double sy, double ra, double rb) {
    if (ra <= 0 || rb <= 0) return false;
    const double u = (sx - cx) / ra;
    const double v = (sy - cy) / rb;
    return u * u + v * v < 1.0;
  };
  const int reach = static_cast<int>(std::ceil(half)) + 1;
  const Pixel brush = ToPixel(brushColor_);
  const Pixel penPixel = ToPixel(penColor_);
  for (int py = y1 - reach; py <= y2 + reach; ++py) {
    for (int px = x1 - reach; px <= x2 + reach; ++px) {
      const double sx = px + SampleShift;
      const double sy = py + SampleShift;
      if (half > 0 && inside(sx, sy, a + half, b + half) && !inside(sx, sy, a - half, b - half)) {
        Plot(px, py, penPixel);
      } else if (brushStyle_ == BrushStyle::Solid && inside(sx, sy, a, b)) {
        Plot(px, py, brush);
      }
    }
  }
  if (!pen || penWidth_ > 1) return;
  // A one-pixel outline: the curve followed in steps short enough to leave no gap.
  const int steps = std::max(8, static_cast<int>(std::ceil(4 * (a + b))));
  int lastX = 0;
  int lastY = 0;
  for (int i = 0; i <= steps; ++i) {
    const double t = 2 * std::numbers::pi * i / steps;
    const int px = static_cast<int>(std::lround(cx + a * std::cos(t)));
    const int py = static_cast<int>(std::lround(cy + b * std::sin(t)));
    if (i == 0 || px != lastX || py != lastY) Plot(px, py, penPixel);
    lastX = px;
    lastY = py;
  }
}

void FtCanvas::CopyRect(const Rect& dest, const PixelBuffer& source, const Rect& sourceRect) {
  if (dest.IsEmpty() || sourceRect.IsEmpty()) return;
  const Rect target = dest & clip_;
  for (int y = target.top; y < target.Bottom(); ++y) {
    // Nearest pixel when the sizes differ, as an unsmoothed painter scales.
    const long long sy = sourceRect.top + (static_cast<long long>(y - dest.top) * 2 + 1) *
                                              sourceRect.height / (2LL * dest.height);
    if (sy < 0 || sy >= source.Height()) continue;
    for (int x = target.left; x < target.Right(); ++x) {
      const long long sx = sourceRect.left + (static_cast<long long>(x - dest.left) * 2 + 1) *
                                                 sourceRect.width / (2LL * dest.width);
      if (sx < 0 || sx >= source.Width()) continue;
      pixels_.At(x, y) = source.At(static_cast<int>(sx), static_cast<int>(sy));
    }
  }
}

long FtCanvas::Advance26(std::string_view text) const {
  const FtFontSize* font = Font();
  if (font == nullptr) return 0;
  font->Activate();
  long total = 0;
  FT_UInt previous = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (font->Hidden(byte)) continue;
    total += font->Kerning26(previous, font->glyph[byte]) + font->advance26[byte];
    previous = font->glyph[byte];
  }
  return total;
}

int FtCanvas::TextWidth(std::string_view text) const {
  return static_cast<int>(Round26(Advance26(text)));
}

double FtCanvas::TextAdvance(std::string_view text) const {
  return static_cast<double>(Advance26(text)) / 64.0;
}

TextBox FtCanvas::MeasureText(std::string_view text) const {
  const FtFontSize* font = Font();
  if (font == nullptr) return {};
  const int ascent = static_cast<int>(Round26(font->ascent26));
  const int descent = static_cast<int>(Round26(font->descent26));
  TextBox box{ascent + descent, ascent, Rect{}};
  if (text.empty()) return box;
  font->Activate();
  // The ink across, from the light-hinted glyph boxes at their unrounded places; the line's
  // full height down, as Qt's metrics give it.
  long left = 0;
  long right = 0;
  long top = -font->ascent26;
  long bottom = font->descent26;
  bool any = false;
  long pen = 0;
  FT_UInt previous = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (font->Hidden(byte)) continue;
    const FT_UInt glyph = font->glyph[byte];
    pen += font->Kerning26(previous, glyph);
    previous = glyph;
    if (FT_Load_Glyph(font->face, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) == 0) {
      const FT_Glyph_Metrics& m = font->face->glyph->metrics;
      if (m.width > 0 && m.height > 0) {
        const long l = pen + m.horiBearingX;
        left = any ? std::min(left, l) : l;
        right = any ? std::max(right, l + m.width) : l + m.width;
        top = std::min(top, -m.horiBearingY);
        bottom = std::max(bottom, m.height - m.horiBearingY);
        any = true;
      }
    }
    pen += font->advance26[byte];
  }
  if (!any) return box;
  const int x = static_cast<int>(Round26(left));
  const int y = static_cast<int>(Round26(top));
  box.ink =
      Rect{x, y, static_cast<int>(Round26(right - left)), static_cast<int>(Round26(bottom - top))};
  return box;
}

void FtCanvas::TextOut(double x, double y, std::string_view text) {
  const FtFontSize* font = Font();
  if (font == nullptr) return;
  const int ascent = static_cast<int>(Round26(font->ascent26));
  const int descent = static_cast<int>(Round26(font->descent26));
  if (brushStyle_ == BrushStyle::Solid) {
    const int left = static_cast<int>(std::lround(x));
    const int top = static_cast<int>(std::lround(y));
    const Pixel brush = ToPixel(brushColor_);
    for (int row = top; row < top + ascent + descent; ++row) {
      FillSpan(row, left, left + TextWidth(text), brush);
    }
  }
  font->Activate();
  const Pixel ink = ToPixel(fontColor_);
  const int baseline = static_cast<int>(std::lround(y)) + ascent;
  // Cut to a 64th towards zero, as Qt takes a point between pixels.
  const auto origin26 = static_cast<long>(x * 64);
  long pen = 0;
  FT_UInt previous = 0;
  FT_GlyphSlot slot = font->face->glyph;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (font->Hidden(byte)) continue;
    const FT_UInt glyph = font->glyph[byte];
    pen += font->Kerning26(previous, glyph);
    previous = glyph;
    const long at = origin26 + pen;
    pen += font->advance26[byte];
    // Whole pixels and a quarter-pixel step, as Qt caches its glyph images: a 64th added
    // first, so that a place a hair short of a step takes it.
    const long whole = Floor26(at);
    const long quarter = ((at - whole * 64 + 1) / 16) * 16;
    if (FT_Load_Glyph(font->face, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) continue;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) continue;
    FT_Outline_Translate(&slot->outline, quarter, 0);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int left = static_cast<int>(whole) + slot->bitmap_left;
    const int top = baseline - slot->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const int py = top + static_cast<int>(row);
      if (py < clip_.top || py >= clip_.Bottom()) continue;
      const unsigned char* coverage = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
      for (unsigned col = 0; col < bitmap.width; ++col) {
        const int px = left + static_cast<int>(col);
        if (coverage[col] == 0 || px < clip_.left || px >= clip_.Right()) continue;
        Pixel& p = pixels_.At(px, py);
        p = coverage[col] == 255 ? ink : MixOpaque(p, ink, coverage[col]);
      }
    }
  }
  if (fontStyle_.underline || fontStyle_.strikeOut) {
    const FT_Fixed yScale = font->face->size->metrics.y_scale;
    const int thickness =
        std::max(1, static_cast<int>(Round26(FT_MulFix(font->face->underline_thickness, yScale))));
    const int left = static_cast<int>(std::lround(x));
    const int right = left + TextWidth(text);
    auto line = [&](int row) {
      for (int r = row; r < row + thickness; ++r) FillSpan(r, left, right, ink);
    };
    if (fontStyle_.underline) {
      line(baseline - static_cast<int>(Round26(FT_MulFix(font->face->underline_position, yScale))));
    }
    if (fontStyle_.strikeOut) line(baseline - ascent / 3);
  }
}
