#include "core/clock_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string_view>
#include <vector>

#include "core/artwork.h"
#include "core/canvas.h"
#include "core/smooth_shapes.h"

namespace {

constexpr TColor SecondHandColor = 0x0000FF;  // red
constexpr TColor HandColor = 0x00FFFF;        // yellow
constexpr TColor HubColor = 0x808080;         // grey
constexpr TColor CaptionColor = 0xFFFFFF;     // white
constexpr int CaptionTop = 10;
constexpr int CaptionPoints = 40;
// A caption too wide for the picture at CaptionPoints is drawn smaller, this far from either
// edge; below the smallest size it is cut off at the edges instead.
constexpr int CaptionMargin = 16;
constexpr int SmallestCaptionPoints = 8;
constexpr char ZeroShownAs = '\xD8';  // slashed zero in Windows-1252

// Up to this many bytes the caption is measured and drawn as one text, kerning included;
// beyond it only the visible part is, found from per-byte advances.
constexpr std::size_t WholeCaptionBytes = 1024;
// Enough bytes for any visible slice; more only costs time.
constexpr std::size_t MaxSliceBytes = 2048;

void SetCaptionFont(Canvas& canvas, int points) {
  canvas.SetFontName("Verdana");
  canvas.SetFontStyle(FontStyle{});
  canvas.SetFontSize(points);
  canvas.SetFontColor(CaptionColor);
  canvas.SetBrushStyle(BrushStyle::Clear);
}

std::string ShownCaption(std::string_view text) {
  std::string shown(text);
  std::replace(shown.begin(), shown.end(), '0', ZeroShownAs);
  return shown;
}

// Whether a text, centred on the picture as the caption is, inks and takes no more than the
// picture's width less the margins, in the canvas's font.
bool FitsAcross(const Canvas& canvas, std::string_view shown) {
  const int width = canvas.TextWidth(shown);
  const TextBox text = canvas.MeasureText(shown);
  const int x = (PictureWidth - width) / 2;
  return x + std::min(0, text.ink.left) >= CaptionMargin &&
         x + std::max(width, text.ink.Right()) <= PictureWidth - CaptionMargin;
}

// The largest size up to CaptionPoints at which the caption fits across the picture, not
// below SmallestCaptionPoints; the canvas's font is left at it. Width grows about in step
// with the size, so the search starts where that puts it and looks to either side.
int FitCaptionPoints(Canvas& canvas, std::string_view shown) {
  canvas.SetFontSize(CaptionPoints);
  if (FitsAcross(canvas, shown)) return CaptionPoints;
  const int width = std::max(1, canvas.TextWidth(shown));
  int points = std::clamp(CaptionPoints * (PictureWidth - 2 * CaptionMargin) / width,
                          SmallestCaptionPoints, CaptionPoints - 1);
  const auto fits = [&](int size) {
    canvas.SetFontSize(size);
    return FitsAcross(canvas, shown);
  };
  if (fits(points)) {
    while (points < CaptionPoints - 1 && fits(points + 1)) ++points;
  } else {
    while (points > SmallestCaptionPoints && !fits(points - 1)) --points;
    if (points > SmallestCaptionPoints) --points;
  }
  canvas.SetFontSize(points);
  return points;
}

// A missing artwork leaves a black picture rather than nothing to draw on; every pixel is
// made opaque, as drawing leaves it.
PixelBuffer OpaqueArtwork(PixelBuffer artwork) {
  if (artwork.IsNull()) return PixelBuffer(PictureWidth, PictureHeight, 0xFF000000);
  for (int y = 0; y < artwork.Height(); ++y) {
    Pixel* row = artwork.Row(y);
    for (int x = 0; x < artwork.Width(); ++x) row[x] |= 0xFF000000;
  }
  return artwork;
}

// The face square of the 800 x 600 layout in a picture of this size, rounded outward so
// that none of the dial is cut off.
Rect FaceSquare(Face face, Size picture) {
  const PictureRect& r = FaceRect[face];
  const auto down = [](int v, int size, int layout) {
    return static_cast<int>(static_cast<long long>(v) * size / layout);
  };
  const auto up = [](int v, int size, int layout) {
    return static_cast<int>((static_cast<long long>(v) * size + layout - 1) / layout);
  };
  return Rect::FromEdges(down(r.left, picture.width, PictureWidth),
                         down(r.top, picture.height, PictureHeight),
                         up(r.right, picture.width, PictureWidth),
                         up(r.bottom, picture.height, PictureHeight)) &
         Rect{0, 0, picture.width, picture.height};
}

// Every pixel a line of this pen width can ink, with a pixel to spare for round ends.
Rect InkOfLine(int x1, int y1, int x2, int y2, int penWidth) {
  const int reach = penWidth + 1;
  return Rect::FromEdges(std::min(x1, x2) - reach, std::min(y1, y2) - reach,
                         std::max(x1, x2) + reach + 1, std::max(y1, y2) + reach + 1);
}

// Where a hand from the centre ends, in whole pixels of the 800 x 600 layout.
Point HandEnd(Point centre, double length, double angle) {
  return {centre.x + static_cast<int>(std::trunc(std::cos(angle) * length)),
          centre.y + static_cast<int>(std::trunc(std::sin(angle) * length))};
}

// One hand from the centre, ending where the angle and length put it; the pixels it can ink.
Region DrawHand(Canvas& canvas, Point centre, double length, double angle, int penWidth) {
  const Point end = HandEnd(centre, length, angle);
  canvas.MoveTo(centre.x, centre.y);
  canvas.LineTo(end.x, end.y);
  return InkOfLine(centre.x, centre.y, end.x, end.y, penWidth);
}

constexpr int FaceRadius = FaceSize / 2;
double SecondAngle(int second) {
  return (second - 15) * std::numbers::pi / 30;
}
double MinuteAngle(int minutes) {
  return (minutes - 15) * std::numbers::pi / 30;
}
double HourAngle(int hours, int minutes) {
  return (hours + minutes / 60.0 - 3) * std::numbers::pi / 6;
}
constexpr double HourHandLength = FaceRadius * 0.6;
// The hub as the canvas draws its 4 pixel ellipse with a 3 pixel pen: 6 pixels across.
constexpr double HubRadius = 3;

}  // namespace

ClockPicture::ClockPicture(CanvasMaker makeCanvas, PixelBuffer artwork, std::string captionText)
    : picture_(OpaqueArtwork(std::move(artwork))),
      makeCanvas_(std::move(makeCanvas)),
      canvas_(makeCanvas_(picture_)),
      CaptionText_(std::move(captionText)) {
  const Size size = picture_.GetSize();
  smooth_ = size != Size{PictureWidth, PictureHeight};
  scaleX_ = static_cast<double>(size.width) / PictureWidth;
  scaleY_ = static_cast<double>(size.height) / PictureHeight;
  scale_ = smooth_ ? (scaleX_ + scaleY_) / 2 : 1.0;
  captionAreaBottom_ = size.height;
  // Nothing is drawn yet: the picture is still the artwork.
  for (int f = 0; f < FaceCount; ++f) {
    faceSquare_[f] = FaceSquare(static_cast<Face>(f), size);
    FaceBackground_[f] = picture_.Copy(faceSquare_[f]);
    captionAreaBottom_ = std::min(captionAreaBottom_, faceSquare_[f].top);
  }
  SetCaptionFont(*canvas_, CaptionPoints);
  PrepareCaption();
}

ClockPicture::~ClockPicture() = default;

PixelBuffer ClockPicture::LoadArtwork() {
  PixelBuffer artwork(ArtworkWidth, ArtworkHeight);
  const std::size_t count = artwork.Stride() * static_cast<std::size_t>(ArtworkHeight);
  std::copy_n(ArtworkPixels, count, artwork.Data());
  return artwork;
}

PixelBuffer BuiltinArtwork(Size) {
  return ClockPicture::LoadArtwork();
}

void ClockPicture::CaptureFaces() {
  // Made now rather than one by one in the first minute's ticks.
  for (int f = 0; f < FaceCount; ++f) {
    for (int second = 0; second < 60; ++second) SecondHand(static_cast<Face>(f), second);
  }
  for (int f = 0; f < FaceCount; ++f) drawnFaceTime_[f].reset();
  FacesCaptured_ = true;
  captionPending_ = true;
}

Region ClockPicture::PaintBoxSekundePaint(TDaySeconds localFaceTime, TDaySeconds utcFaceTime) {
  Region changed;
  if (!FacesCaptured_) return changed;
  // The saver's own times lie within the day; any other count would unpack into a second
  // past the sixty hands that are made.
  const auto ofDay = [](TDaySeconds t) {
    return (t % SecondsPerDay + SecondsPerDay) % SecondsPerDay;
  };
  localFaceTime = ofDay(localFaceTime);
  utcFaceTime = ofDay(utcFaceTime);
  // A face at the time it already shows would be drawn pixel for pixel as it is.
  if (drawnFaceTime_[LocalFace] != localFaceTime) {
    changed += DrawFace(LocalFace, localFaceTime);
  }
  if (drawnFaceTime_[UtcFace] != utcFaceTime) {
    changed += DrawFace(UtcFace, utcFaceTime);
  }
  changed += DrawCaption();
  return changed;
}

Region ClockPicture::DrawFace(Face face, TDaySeconds faceTime) {
  const Rect square = faceSquare_[face];
  // Only where hands lay differs from the artwork: that much is the artwork again without
  // copying the square whole, which a tick would spend most of its time on.
  const PixelBuffer& background = FaceBackground_[face];
  Pixel* const pixels = picture_.Data();
  const std::size_t stride = picture_.Stride();
  const auto at = [&](int x, int y) {
    return pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x);
  };
  const auto restore = [&](const Rect& area) {
    const Rect ink = area & square;
    if (ink.IsEmpty()) return;
    const std::size_t bytes = static_cast<std::size_t>(ink.width) * sizeof(Pixel);
    for (int y = ink.top; y < ink.Bottom(); ++y) {
      std::memcpy(at(ink.left, y), background.Row(y - square.top) + (ink.left - square.left),
                  bytes);
    }
  };
  const auto stamp = [&](const HandStamp& hand) {
    if (hand.smooth) {
      for (const auto& [point, colour] : hand.pixels) {
        Pixel& pixel = *at(point.x, point.y);
        pixel = OverOpaque(colour, pixel);
      }
    } else {
      for (const auto& [point, colour] : hand.pixels) *at(point.x, point.y) = colour;
    }
  };

  std::uint8_t h = 0, m = 0, s = 0;
  UnpackDaySeconds(faceTime, h, m, s);
  const HandStamp& second = SecondHand(face, s);
  UpperHands& upper = upperHands_[face];
  const std::optional<TDaySeconds> drawn = drawnFaceTime_[face];
  drawnFaceTime_[face] = faceTime;
  const auto drawnSecond = [&]() -> const Region& {
    std::uint8_t dh = 0, dm = 0, ds = 0;
    UnpackDaySeconds(*drawn, dh, dm, ds);
    return secondHands_[face][ds].inked;
  };

  if (drawn && upper.hours == h && upper.minutes == m && smooth_) {
    // Only the second moved, and only where it lay and lies can a pixel differ: that much,
    // closely, goes back to the artwork, since smooth hands are laid over what is under
    // them and would darken their edges tick by tick. The rectangles do not overlap, so
    // the hands on top go back on once each.
    const Region changed = (drawnSecond() + second.inked) & square;
    for (const Rect& part : changed) restore(part);
    stamp(second);
    const auto& upperPixels = upper.stamp.pixels;  // row by row, as rendered
    for (const Rect& part : changed) {
      auto it = std::lower_bound(upperPixels.begin(), upperPixels.end(), part.top,
                                 [](const auto& p, int y) { return p.first.y < y; });
      for (; it != upperPixels.end() && it->first.y < part.Bottom(); ++it) {
        if (it->first.x < part.left || it->first.x >= part.Right()) continue;
        Pixel& pixel = *at(it->first.x, it->first.y);
        pixel = OverOpaque(it->second, pixel);
      }
    }
    return changed;
  }
  if (drawn && upper.hours == h && upper.minutes == m) {
    // Only the second moved: the minute hand, hour hand and hub stay, and only where the
    // second hand lay and lies now can a pixel differ. Each box is a single rectangle.
    const Rect was = drawnSecond().BoundingRect() & square;
    const Rect is = second.inked.BoundingRect() & square;
    restore(was);
    stamp(second);
    // The second hand lies under the others: they go back on top where it was or is.
    for (const auto& [point, colour] : upper.stamp.pixels) {
      if (was.Contains(point) || is.Contains(point)) *at(point.x, point.y) = colour;
    }
    return Region(was) + is;
  }

  // Before the first tick since the faces were captured, anything may lie on the square.
  Region changed = square;
  if (drawn) changed = (drawnSecond() + upper.stamp.inked) & square;
  for (const Rect& ink : changed) restore(ink);

  // Every hand is stamped from a copy made once: the second hand's sixty positions when the
  // faces are captured, the minute hand, hour hand and hub, which lie over it, whenever the
  // minute changes. No canvas draws on a tick.
  if (upper.hours != h || upper.minutes != m) {
    upper.hours = h;
    upper.minutes = m;
    upper.stamp = MakeUpperHands(face, h, m);
  }
  stamp(second);
  stamp(upper.stamp);

  // Only where the old hands were restored and the new ones drawn can a pixel differ, so
  // the screen need not compare the whole face.
  return changed + ((second.inked + upper.stamp.inked) & square);
}

const ClockPicture::HandStamp& ClockPicture::SecondHand(Face face, int second) {
  HandStamp& stamp = secondHands_[face][second];
  if (stamp.inked.IsEmpty()) stamp = MakeSecondHand(face, second);
  return stamp;
}

// Smooth hands follow the canvas's: from the middle of the centre pixel to the middle of
// the pixel where the canvas would end them, pens as much wider as the picture is larger.
ClockPicture::HandStamp ClockPicture::MakeSecondHand(Face face, int second) const {
  const int r = FaceRadius;
  if (!smooth_) {
    return MakeStamp(faceSquare_[face], [&](Canvas& canvas) {
      canvas.SetPenColor(SecondHandColor);
      canvas.SetPenWidth(1);
      return DrawHand(canvas, Point{r, r}, r, SecondAngle(second), 1);
    });
  }
  const Point centre{FaceRect[face].left + r, FaceRect[face].top + r};
  const Point end = HandEnd(centre, r, SecondAngle(second));
  SmoothShapes shapes;
  shapes.Capsule(ScaledX(centre.x), ScaledY(centre.y), ScaledX(end.x), ScaledY(end.y), scale_,
                 ToPixel(SecondHandColor));
  return MakeSmoothStamp(faceSquare_[face], shapes);
}

ClockPicture::HandStamp ClockPicture::MakeUpperHands(Face face, int hours, int minutes) const {
  const int r = FaceRadius;
  if (!smooth_) {
    return MakeStamp(faceSquare_[face], [&](Canvas& canvas) {
      const Point centre{r, r};  // in the square
      canvas.SetPenColor(HandColor);
      canvas.SetPenWidth(2);
      Region inked = DrawHand(canvas, centre, r, MinuteAngle(minutes), 2);
      canvas.SetPenWidth(3);
      inked += DrawHand(canvas, centre, HourHandLength, HourAngle(hours, minutes), 3);
      canvas.SetBrushColor(HubColor);
      canvas.SetPenColor(HubColor);
      canvas.Ellipse(r - 2, r - 2, r + 2, r + 2);
      return inked + InkOfLine(r - 2, r - 2, r + 2, r + 2, 3);
    });
  }
  const Point centre{FaceRect[face].left + r, FaceRect[face].top + r};
  const double cx = ScaledX(centre.x);
  const double cy = ScaledY(centre.y);
  SmoothShapes shapes;
  const Point minuteEnd = HandEnd(centre, r, MinuteAngle(minutes));
  shapes.Capsule(cx, cy, ScaledX(minuteEnd.x), ScaledY(minuteEnd.y), 2 * scale_,
                 ToPixel(HandColor));
  const Point hourEnd = HandEnd(centre, HourHandLength, HourAngle(hours, minutes));
  shapes.Capsule(cx, cy, ScaledX(hourEnd.x), ScaledY(hourEnd.y), 3 * scale_, ToPixel(HandColor));
  shapes.Disc(cx, cy, HubRadius * scale_, ToPixel(HubColor));
  return MakeSmoothStamp(faceSquare_[face], shapes);
}

// Clipped to the square, as outside it nothing is ever erased.
ClockPicture::HandStamp ClockPicture::MakeSmoothStamp(const Rect& square,
                                                      const SmoothShapes& shapes) {
  SmoothShapes::Layer layer = shapes.Render(square);
  HandStamp stamp;
  stamp.pixels = std::move(layer.pixels);
  stamp.inked = std::move(layer.touched);
  stamp.smooth = true;
  return stamp;
}

// Hands drawn twice, over black and over white, on a copy of the face square: a pixel of
// the same colour in both is theirs. The canvas draws without smoothing, so every other
// pixel shows what lies under them. Round pen ends reach a pixel past the square at 12 and
// 9 o'clock; outside it nothing is ever erased, so such a pixel would stay behind: the copy
// is the square alone.
ClockPicture::HandStamp ClockPicture::MakeStamp(const Rect& square,
                                                const std::function<Region(Canvas&)>& draw) const {
  PixelBuffer onBlack(square.width, square.height, 0xFF000000);
  PixelBuffer onWhite(square.width, square.height, 0xFFFFFFFF);
  Region inked;
  for (PixelBuffer* pixels : {&onBlack, &onWhite}) {
    const std::unique_ptr<Canvas> canvas = makeCanvas_(*pixels);
    canvas->SetPenStyle(PenStyle::Solid);
    canvas->SetBrushStyle(BrushStyle::Solid);
    inked = draw(*canvas);
  }
  HandStamp stamp;
  stamp.inked = inked.Translated(square.left, square.top);
  for (const Rect& part : inked& onBlack.Bounds()) {
    for (int y = part.top; y < part.Bottom(); ++y) {
      const Pixel* black = onBlack.Row(y);
      const Pixel* white = onWhite.Row(y);
      for (int x = part.left; x < part.Right(); ++x) {
        if (black[x] == white[x]) {
          stamp.pixels.emplace_back(Point{square.left + x, square.top + y}, black[x]);
        }
      }
    }
  }
  return stamp;
}

void ClockPicture::PrepareCaption() {
  if (CaptionText_.empty()) return;

  // Laid out in the 800 x 600 layout's pixels whatever the picture's size, so that it
  // fits and breaks alike at every size.
  std::string slice;
  double sliceX = 0;  // picture x of the slice's left edge
  int points = SmallestCaptionPoints;
  const bool whole = CaptionText_.size() <= WholeCaptionBytes;
  if (whole) {
    slice = ShownCaption(CaptionText_);
    points = FitCaptionPoints(*canvas_, slice);
    sliceX = (PictureWidth - canvas_->TextWidth(slice)) / 2;
  } else {
    // So long a caption fits at no size: even the narrowest glyphs at the smallest size
    // take more than three pixels each.
    canvas_->SetFontSize(points);
    // 256 possible bytes, 256 advances: enough to place a caption of any length.
    std::array<double, 256> advance{};
    for (int b = 0; b < 256; ++b) {
      const char shown = b == '0' ? ZeroShownAs : static_cast<char>(b);
      advance[static_cast<std::size_t>(b)] = canvas_->TextAdvance(std::string_view(&shown, 1));
    }
    double width = 0;
    for (const char c : CaptionText_) width += advance[static_cast<unsigned char>(c)];
    const long long x = (PictureWidth - std::llround(width)) / 2;

    // Whole glyphs of margin on both sides catch ink that overhangs its advance.
    const double margin = 2.0 * PointsToPixels(points);
    double pos = static_cast<double>(x);
    std::size_t first = 0;
    while (first < CaptionText_.size() &&
           pos + advance[static_cast<unsigned char>(CaptionText_[first])] < -margin) {
      pos += advance[static_cast<unsigned char>(CaptionText_[first])];
      ++first;
    }
    std::size_t last = first;
    double end = pos;
    while (last < CaptionText_.size() && last - first < MaxSliceBytes &&
           end < PictureWidth + margin) {
      end += advance[static_cast<unsigned char>(CaptionText_[last])];
      ++last;
    }
    slice = ShownCaption(std::string_view(CaptionText_).substr(first, last - first));
    // Where the whole text would put it, between pixels if so, for the same glyph positions.
    sliceX = pos;
  }
  if (sliceX >= PictureWidth) return;  // wholly right of the picture: nothing to draw

  // In the picture's own pixels, in a font as much larger: as sharp as the screen shows it.
  // A whole caption is centred on its own width at that size, which rounding of the font
  // size makes a little other than the layout's width scaled.
  double textX = sliceX;
  int textY = CaptionTop;
  if (smooth_) {
    canvas_->SetFontScale(scale_);
    textX = whole ? static_cast<double>((picture_.Width() - canvas_->TextWidth(slice)) / 2)
                  : sliceX * scaleX_;
    textY = static_cast<int>(std::lround(CaptionTop * scaleY_));
  }
  const TextBox text = canvas_->MeasureText(slice);
  const int x = static_cast<int>(std::floor(textX));
  const Rect box = Rect{x, textY, canvas_->TextWidth(slice), text.height} |
                   text.ink.Translated(x, textY + text.ascent);
  if (smooth_) canvas_->SetFontScale(1);
  const int margin = static_cast<int>(std::ceil(2 * scale_));
  const Rect area = Rect::FromEdges(box.left - margin, box.top - margin, box.Right() + margin,
                                    box.Bottom() + margin) &
                    Rect{0, 0, picture_.Width(), captionAreaBottom_};
  if (area.IsEmpty()) return;

  // Drawn once onto the artwork of its area: showing it again never thickens its edges.
  captionStrip_ = picture_.Copy(area);
  {
    const std::unique_ptr<Canvas> strip = makeCanvas_(captionStrip_);
    SetCaptionFont(*strip, points);
    if (smooth_) strip->SetFontScale(scale_);
    strip->TextOut(textX - area.left, static_cast<double>(textY - area.top), slice);
  }
  captionRect_ = area;
}

Region ClockPicture::DrawCaption() {
  if (!captionPending_ || captionRect_.IsEmpty()) return {};
  canvas_->CopyRect(captionRect_, captionStrip_, captionStrip_.Bounds());
  captionPending_ = false;
  return captionRect_;
}
