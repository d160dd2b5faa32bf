#include "saver/clock_picture.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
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

// The pixels the hub covers, around the face's centre: drawn once on black and once on
// white, those in the hub's colour on both. The canvas draws without smoothing, so a pixel
// is the hub's or untouched.
std::vector<QPoint> HubPixels() {
  constexpr int centre = 8;
  QImage onBlack(2 * centre + 1, 2 * centre + 1, QImage::Format_RGB32);
  QImage onWhite(onBlack.size(), QImage::Format_RGB32);
  onBlack.fill(Qt::black);
  onWhite.fill(Qt::white);
  for (QImage* image : {&onBlack, &onWhite}) {
    Canvas canvas(*image);
    canvas.SetPenStyle(PenStyle::Solid);
    canvas.SetPenWidth(3);  // the hour hand's pen, still set when the hub is drawn
    canvas.SetBrushStyle(BrushStyle::Solid);
    canvas.SetBrushColor(HubColor);
    canvas.SetPenColor(HubColor);
    canvas.Ellipse(centre - 2, centre - 2, centre + 2, centre + 2);
  }
  const QRgb hub = ToQColor(HubColor).rgb();
  std::vector<QPoint> pixels;
  for (int y = 0; y < onBlack.height(); ++y) {
    for (int x = 0; x < onBlack.width(); ++x) {
      if (onBlack.pixel(x, y) == hub && onWhite.pixel(x, y) == hub) {
        pixels.emplace_back(x - centre, y - centre);
      }
    }
  }
  return pixels;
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
  hubPixels_ = HubPixels();
  PrepareCaption();
}

ClockPicture::~ClockPicture() = default;

QImage ClockPicture::LoadArtwork() {
  return OpaqueArtwork(QImage(QStringLiteral(":/saver/assets/bild.png")));
}

void ClockPicture::CaptureFaces() {
  for (int f = 0; f < FaceCount; ++f) {
    drawnFaceTime_[f].reset();
    inked_[f] = FaceQRect(static_cast<Face>(f));
  }
  FacesCaptured_ = true;
  captionPending_ = true;
}

QRegion ClockPicture::PaintBoxSekundePaint(TDaySeconds localFaceTime, TDaySeconds utcFaceTime) {
  QRegion changed;
  if (!FacesCaptured_) return changed;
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
  Canvas& canvas = *canvas_;
  // Round pen ends reach a pixel past the square at 12 and 9 o'clock; outside it nothing is
  // ever erased, so such a pixel would stay behind.
  canvas.SetClipRect(square);
  // Only where the old hands lay differs from the artwork: the square is the artwork again
  // without copying it whole, which a tick would spend most of its time on.
  for (const QRect& ink : inked_[face] & square) {
    canvas.CopyRect(ink, FaceBackground_[face], ink.translated(-square.topLeft()));
  }
  QRegion inked;
  canvas.SetPenStyle(PenStyle::Solid);
  canvas.SetPenWidth(1);
  canvas.SetPenColor(SecondHandColor);
  canvas.SetBrushStyle(BrushStyle::Solid);

  std::uint8_t h = 0, m = 0, s = 0;
  UnpackDaySeconds(faceTime, h, m, s);
  const int r = FaceSize / 2;
  const int cx = square.left() + r;
  const int cy = square.top() + r;
  constexpr double pi = std::numbers::pi;

  const auto hand = [&](double length, double angle, int penWidth) {
    const int x = cx + static_cast<int>(std::trunc(std::cos(angle) * length));
    const int y = cy + static_cast<int>(std::trunc(std::sin(angle) * length));
    canvas.MoveTo(cx, cy);
    canvas.LineTo(x, y);
    inked += InkOfLine(cx, cy, x, y, penWidth);
  };
  hand(r, (s - 15) * pi / 30, 1);

  canvas.SetPenColor(HandColor);
  canvas.SetPenWidth(2);
  hand(r, (m - 15) * pi / 30, 2);

  const double hh = h + m / 60.0;
  canvas.SetPenWidth(3);
  hand(r * 0.6, (hh - 3) * pi / 6, 3);

  // The hub is the same pixels every time, whatever lies under it: stamped, not drawn.
  const QRgb hub = ToQColor(HubColor).rgb();
  for (const QPoint& offset : hubPixels_) {
    const QPoint at(cx + offset.x(), cy + offset.y());
    if (square.contains(at)) reinterpret_cast<QRgb*>(picture_.scanLine(at.y()))[at.x()] = hub;
  }
  inked += InkOfLine(cx - 2, cy - 2, cx + 2, cy + 2, 3);
  canvas.ClearClipRect();
  // Only where the old hands were restored and the new ones drawn can a pixel differ, so
  // the screen need not compare the whole face.
  QRegion changed = (inked_[face] + inked) & square;
  inked_[face] = inked;

  drawnFaceTime_[face] = faceTime;
  return changed;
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
