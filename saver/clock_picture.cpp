#include "saver/clock_picture.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string_view>
#include <vector>

#include "platform/ansi.h"
#include "saver/canvas.h"

namespace {

constexpr TColor SecondHandColor = 0x0000FF;  // red
constexpr TColor HandColor = 0x00FFFF;        // yellow
constexpr TColor HubColor = 0x808080;         // grey
constexpr TColor CaptionColor = 0xFFFFFF;     // white
constexpr int CaptionTop = 10;
constexpr char ZeroShownAs = '\xD8';  // slashed zero in Windows-1252

// Up to this many bytes the caption is measured and drawn as one text, kerning included;
// beyond it only the visible part is, found from per-byte advances.
constexpr std::size_t WholeCaptionBytes = 1024;
// Enough bytes for any visible slice; more only costs time.
constexpr std::size_t MaxSliceBytes = 2048;

// The caption is cut off above the faces, so its strip never covers a hand.
constexpr int CaptionAreaBottom = FaceRect[LocalFace].top;

void SetCaptionFont(Canvas& canvas) {
  canvas.SetFontName("Verdana");
  canvas.SetFontStyle(FontStyle{});
  canvas.SetFontSize(40);
  canvas.SetFontColor(CaptionColor);
  canvas.SetBrushStyle(BrushStyle::Clear);
}

std::string ShownCaption(std::string_view text) {
  std::string shown(text);
  std::replace(shown.begin(), shown.end(), '0', ZeroShownAs);
  return shown;
}

// A missing artwork leaves a black picture rather than nothing to draw on.
QImage OpaqueArtwork(const QImage& artwork) {
  if (!artwork.isNull()) return artwork.convertToFormat(QImage::Format_RGB32);
  QImage black(PictureWidth, PictureHeight, QImage::Format_RGB32);
  black.fill(Qt::black);
  return black;
}

QRect FaceQRect(Face face) {
  const PictureRect& r = FaceRect[face];
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Every pixel a line of this pen width can ink, with a pixel to spare for round ends.
QRect InkOfLine(int x1, int y1, int x2, int y2, int penWidth) {
  const int reach = penWidth + 1;
  return QRect(QPoint(std::min(x1, x2) - reach, std::min(y1, y2) - reach),
               QPoint(std::max(x1, x2) + reach, std::max(y1, y2) + reach));
}

// One hand from the centre, ending where the angle and length put it; the pixels it can ink.
QRegion DrawHand(Canvas& canvas, QPoint centre, double length, double angle, int penWidth) {
  const int x = centre.x() + static_cast<int>(std::trunc(std::cos(angle) * length));
  const int y = centre.y() + static_cast<int>(std::trunc(std::sin(angle) * length));
  canvas.MoveTo(centre.x(), centre.y());
  canvas.LineTo(x, y);
  return InkOfLine(centre.x(), centre.y(), x, y, penWidth);
}

}  // namespace

ClockPicture::ClockPicture(const QImage& artwork, std::string captionText)
    : picture_(OpaqueArtwork(artwork).copy()),
      canvas_(std::make_unique<Canvas>(picture_)),
      CaptionText_(std::move(captionText)) {
  // Nothing is drawn yet: the picture is still the artwork.
  for (int f = 0; f < FaceCount; ++f) {
    FaceBackground_[f] = picture_.copy(FaceQRect(static_cast<Face>(f)));
  }
  SetCaptionFont(*canvas_);
  PrepareCaption();
}

ClockPicture::~ClockPicture() = default;

QImage ClockPicture::LoadArtwork() {
  return OpaqueArtwork(QImage(QStringLiteral(":/saver/assets/bild.png")));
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

QRegion ClockPicture::PaintBoxSekundePaint(TDaySeconds localFaceTime, TDaySeconds utcFaceTime) {
  QRegion changed;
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

QRegion ClockPicture::DrawFace(Face face, TDaySeconds faceTime) {
  const QRect square = FaceQRect(face);
  // Only where hands lay differs from the artwork: that much is the artwork again without
  // copying the square whole, which a tick would spend most of its time on.
  const QImage& background = FaceBackground_[face];
  // Fetched once: each non-const scan line access checks whether the image must detach.
  QRgb* const pixels = reinterpret_cast<QRgb*>(picture_.bits());
  const auto stride = static_cast<std::size_t>(picture_.bytesPerLine()) / sizeof(QRgb);
  const auto at = [&](int x, int y) {
    return pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x);
  };
  const auto restore = [&](const QRect& area) {
    const QRect ink = area & square;
    if (ink.isEmpty()) return;
    const std::size_t bytes = static_cast<std::size_t>(ink.width()) * sizeof(QRgb);
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
      std::memcpy(
          at(ink.left(), y),
          background.constScanLine(y - square.top()) + (ink.left() - square.left()) * sizeof(QRgb),
          bytes);
    }
  };
  const auto stamp = [&](const HandStamp& hand) {
    for (const auto& [point, colour] : hand.pixels) *at(point.x(), point.y()) = colour;
  };

  std::uint8_t h = 0, m = 0, s = 0;
  UnpackDaySeconds(faceTime, h, m, s);
  const HandStamp& second = SecondHand(face, s);
  UpperHands& upper = upperHands_[face];
  const std::optional<TDaySeconds> drawn = drawnFaceTime_[face];
  drawnFaceTime_[face] = faceTime;
  const auto drawnSecond = [&]() -> const QRegion& {
    std::uint8_t dh = 0, dm = 0, ds = 0;
    UnpackDaySeconds(*drawn, dh, dm, ds);
    return secondHands_[face][ds].inked;
  };

  if (drawn && upper.hours == h && upper.minutes == m) {
    // Only the second moved: the minute hand, hour hand and hub stay, and only where the
    // second hand lay and lies now can a pixel differ. Each box is a single rectangle.
    const QRect was = drawnSecond().boundingRect() & square;
    const QRect is = second.inked.boundingRect() & square;
    restore(was);
    stamp(second);
    // The second hand lies under the others: they go back on top where it was or is.
    const auto inside = [](const QRect& box, QPoint p) {  // QRect::contains is not inline
      return p.x() >= box.left() && p.x() <= box.right() && p.y() >= box.top() &&
             p.y() <= box.bottom();
    };
    for (const auto& [point, colour] : upper.stamp.pixels) {
      if (inside(was, point) || inside(is, point)) *at(point.x(), point.y()) = colour;
    }
    return QRegion(was) + is;
  }

  // Before the first tick since the faces were captured, anything may lie on the square.
  QRegion changed = square;
  if (drawn) changed = (drawnSecond() + upper.stamp.inked) & square;
  for (const QRect& ink : changed) restore(ink);

  // Every hand is stamped from a copy made once: the second hand's sixty positions when the
  // faces are captured, the minute hand, hour hand and hub, which lie over it, whenever the
  // minute changes. No painter runs on a tick.
  if (upper.hours != h || upper.minutes != m) {
    const int r = FaceSize / 2;
    const QPoint centre(r, r);  // in the square
    const double hh = h + m / 60.0;
    upper.hours = h;
    upper.minutes = m;
    upper.stamp = MakeStamp(square, [&](Canvas& canvas) {
      canvas.SetPenColor(HandColor);
      canvas.SetPenWidth(2);
      QRegion inked = DrawHand(canvas, centre, r, (m - 15) * std::numbers::pi / 30, 2);
      canvas.SetPenWidth(3);
      inked += DrawHand(canvas, centre, r * 0.6, (hh - 3) * std::numbers::pi / 6, 3);
      canvas.SetBrushColor(HubColor);
      canvas.SetPenColor(HubColor);
      canvas.Ellipse(r - 2, r - 2, r + 2, r + 2);
      return inked + InkOfLine(r - 2, r - 2, r + 2, r + 2, 3);
    });
  }
  stamp(second);
  stamp(upper.stamp);

  // Only where the old hands were restored and the new ones drawn can a pixel differ, so
  // the screen need not compare the whole face.
  return changed + ((second.inked + upper.stamp.inked) & square);
}

const ClockPicture::HandStamp& ClockPicture::SecondHand(Face face, int second) {
  HandStamp& stamp = secondHands_[face][second];
  if (stamp.inked.isEmpty()) {
    const int r = FaceSize / 2;
    stamp = MakeStamp(FaceQRect(face), [&](Canvas& canvas) {
      canvas.SetPenColor(SecondHandColor);
      canvas.SetPenWidth(1);
      return DrawHand(canvas, QPoint(r, r), r, (second - 15) * std::numbers::pi / 30, 1);
    });
  }
  return stamp;
}

// Hands drawn twice, over black and over white, on a copy of the face square: a pixel of
// the same colour in both is theirs. The canvas draws without smoothing, so every other
// pixel shows what lies under them. Round pen ends reach a pixel past the square at 12 and
// 9 o'clock; outside it nothing is ever erased, so such a pixel would stay behind: the copy
// is the square alone.
ClockPicture::HandStamp ClockPicture::MakeStamp(const QRect& square,
                                                const std::function<QRegion(Canvas&)>& draw) {
  QImage onBlack(square.size(), QImage::Format_RGB32);
  QImage onWhite(square.size(), QImage::Format_RGB32);
  onBlack.fill(Qt::black);
  onWhite.fill(Qt::white);
  QRegion inked;
  for (QImage* image : {&onBlack, &onWhite}) {
    Canvas canvas(*image);
    canvas.SetPenStyle(PenStyle::Solid);
    canvas.SetBrushStyle(BrushStyle::Solid);
    inked = draw(canvas);
  }
  HandStamp stamp;
  stamp.inked = inked.translated(square.topLeft());
  for (const QRect& part : inked& onBlack.rect()) {
    for (int y = part.top(); y <= part.bottom(); ++y) {
      const QRgb* black = reinterpret_cast<const QRgb*>(onBlack.constScanLine(y));
      const QRgb* white = reinterpret_cast<const QRgb*>(onWhite.constScanLine(y));
      for (int x = part.left(); x <= part.right(); ++x) {
        if (black[x] == white[x])
          stamp.pixels.emplace_back(square.topLeft() + QPoint(x, y), black[x]);
      }
    }
  }
  return stamp;
}

void ClockPicture::PrepareCaption() {
  if (CaptionText_.empty()) return;

  const QFont& font = canvas_->Font();
  std::string slice;
  double sliceX = 0;  // picture x of the slice's left edge
  if (CaptionText_.size() <= WholeCaptionBytes) {
    slice = ShownCaption(CaptionText_);
    sliceX = (PictureWidth - canvas_->TextWidth(slice)) / 2;
  } else {
    // 256 possible bytes, 256 advances: enough to place a caption of any length.
    const QFontMetricsF metrics(font);
    std::array<double, 256> advance{};
    for (int b = 0; b < 256; ++b) {
      const char shown = b == '0' ? ZeroShownAs : static_cast<char>(b);
      advance[b] = metrics.horizontalAdvance(AnsiToText(std::string_view(&shown, 1)));
    }
    double width = 0;
    for (const char c : CaptionText_) width += advance[static_cast<unsigned char>(c)];
    const long long x = (PictureWidth - std::llround(width)) / 2;

    // Whole glyphs of margin on both sides catch ink that overhangs its advance.
    const double margin = 2.0 * font.pixelSize();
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

  const QString shown = AnsiToText(slice);
  const QFontMetrics metrics(font);
  const int x = static_cast<int>(std::floor(sliceX));
  QRect box(x, CaptionTop, metrics.horizontalAdvance(shown), metrics.height());
  box |= metrics.boundingRect(shown).translated(x, CaptionTop + metrics.ascent());
  const QRect area = box.adjusted(-2, -2, 2, 2) & QRect(0, 0, PictureWidth, CaptionAreaBottom);
  if (area.isEmpty()) return;

  // Drawn once onto the artwork of its area: showing it again never thickens its edges.
  captionStrip_ = picture_.copy(area);
  Canvas strip(captionStrip_);
  SetCaptionFont(strip);
  strip.TextOut(sliceX - area.left(), static_cast<double>(CaptionTop - area.top()), slice);
  captionRect_ = area;
}

QRegion ClockPicture::DrawCaption() {
  if (!captionPending_ || captionRect_.isEmpty()) return {};
  canvas_->CopyRect(captionRect_, captionStrip_, captionStrip_.rect());
  captionPending_ = false;
  return captionRect_;
}
