#include "saver/image_control.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Changes are found in blocks of picture pixels.
constexpr int kBlock = 8;
// Reported parts are the same few rectangles tick after tick; more is a change of layout.
constexpr std::size_t kShownParts = 8;
// Scaled rows go to the screen this many at a time, so that a full repaint needs no
// screen-sized buffer.
constexpr int kStripRows = 16;

struct Tap {
  int near;
  int far;
  std::uint32_t weight;  // of far, in 1/256
};

// The picture pixels a control pixel blends depend on that pixel alone, never on which
// part of the control is being repainted: a part scaled again matches its neighbours,
// scaled at another time, without a seam.
Tap TapAt(int controlPixel, int pictureSize, int controlSize) {
  // Pixel centres line up, so that the picture is neither shifted nor cut at an edge.
  double at = (controlPixel + 0.5) * pictureSize / controlSize - 0.5;
  at = std::clamp(at, 0.0, static_cast<double>(pictureSize - 1));
  const int near = static_cast<int>(at);
  const int far = std::min(near + 1, pictureSize - 1);
  return {near, far, static_cast<std::uint32_t>(std::lround((at - near) * 256))};
}

// First control pixel in [0, controlSize] for which the test holds; taps only grow.
template <typename Test>
int FirstControlPixel(int pictureSize, int controlSize, Test test) {
  int low = 0;
  int high = controlSize;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (test(TapAt(middle, pictureSize, controlSize))) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// Both RGB32 pixels blended, channel by channel, two channels per multiplication.
inline QRgb Blend(QRgb a, QRgb b, std::uint32_t weightOfB) {
  const std::uint32_t weightOfA = 256 - weightOfB;
  const std::uint32_t redBlue =
      (((a & 0x00FF00FF) * weightOfA + (b & 0x00FF00FF) * weightOfB) >> 8) & 0x00FF00FF;
  const std::uint32_t alphaGreen =
      (((a >> 8) & 0x00FF00FF) * weightOfA + ((b >> 8) & 0x00FF00FF) * weightOfB) & 0xFF00FF00;
  return redBlue | alphaGreen;
}
}  // namespace

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setCursor(Qt::BlankCursor);
}

void ImageControl::SetPicture(const QImage* picture) {
  picture_ = picture;
  shown_.clear();
  update();
}

QRect ImageControl::ScaledRect(const QRect& pictureRect) const {
  if (picture_ == nullptr || picture_->isNull() || width() <= 0 || height() <= 0) return {};
  const QRect r = pictureRect & picture_->rect();
  if (r.isEmpty()) return {};
  const int pictureWidth = picture_->width();
  const int pictureHeight = picture_->height();
  const int left =
      FirstControlPixel(pictureWidth, width(), [&](const Tap& t) { return t.far >= r.left(); });
  const int right =
      FirstControlPixel(pictureWidth, width(), [&](const Tap& t) { return t.near > r.right(); });
  const int top =
      FirstControlPixel(pictureHeight, height(), [&](const Tap& t) { return t.far >= r.top(); });
  const int bottom =
      FirstControlPixel(pictureHeight, height(), [&](const Tap& t) { return t.near > r.bottom(); });
  if (left >= right || top >= bottom) return {};
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void ImageControl::PictureChanged(const QRegion& pictureRegion) {
  if (picture_ == nullptr || pictureRegion.isEmpty()) return;
  QRegion dirty;
  for (const QRect& r : ActuallyChanged(pictureRegion)) dirty += ScaledRect(r);
  // Painted at once rather than posted: a posted update costs the event loop another
  // wake-up each tick.
  if (!dirty.isEmpty()) repaint(dirty);
}

// Compares the reported parts with what was shown there before, block by block, so that
// a face whose second hand moved costs the pixels of two thin lines, not the whole face.
QRegion ImageControl::ActuallyChanged(const QRegion& pictureRegion) {
  QRegion changed;
  const QImage& picture = *picture_;
  for (const QRect& reported : pictureRegion) {
    const QRect r = reported & picture.rect();
    if (r.isEmpty()) continue;
    auto part =
        std::find_if(shown_.begin(), shown_.end(), [&](const ShownPart& p) { return p.rect == r; });
    if (part == shown_.end()) {
      if (shown_.size() == kShownParts) shown_.erase(shown_.begin());
      shown_.push_back({r, picture.copy(r)});
      changed += r;
      continue;
    }
    QImage& before = part->pixels;
    const int bytesPerPixel = picture.depth() / 8;
    const std::size_t rowBytes = static_cast<std::size_t>(r.width()) * bytesPerPixel;
    const int blockColumns = (r.width() + kBlock - 1) / kBlock;
    std::vector<bool> blockChanged(static_cast<std::size_t>(blockColumns), false);
    for (int by = 0; by < r.height(); by += kBlock) {
      std::fill(blockChanged.begin(), blockChanged.end(), false);
      bool any = false;
      for (int y = by; y < std::min(by + kBlock, r.height()); ++y) {
        const uchar* now = picture.constScanLine(r.top() + y) + r.left() * bytesPerPixel;
        uchar* was = before.scanLine(y);
        if (std::memcmp(now, was, rowBytes) == 0) continue;  // most rows of a face
        for (int column = 0; column < blockColumns; ++column) {
          const std::size_t from = static_cast<std::size_t>(column) * kBlock * bytesPerPixel;
          const std::size_t bytes = std::min<std::size_t>(kBlock * bytesPerPixel, rowBytes - from);
          if (std::memcmp(now + from, was + from, bytes) != 0) blockChanged[column] = true;
        }
        std::memcpy(was, now, rowBytes);
        any = true;
      }
      if (!any) continue;
      for (int column = 0; column < blockColumns; ++column) {
        if (!blockChanged[column]) continue;
        changed +=
            QRect(r.left() + column * kBlock, r.top() + by,
                  std::min(kBlock, r.width() - column * kBlock), std::min(kBlock, r.height() - by));
      }
    }
  }
  return changed;
}

// The taps change only with the picture's or the control's size.
void ImageControl::PrepareTaps() {
  const QSize pictureSize = picture_->size();
  if (pictureSize == tapsPictureSize_ && size() == tapsControlSize_) return;
  const auto fill = [](AxisTaps& taps, int pictureExtent, int controlExtent) {
    taps.near.resize(static_cast<std::size_t>(controlExtent));
    taps.far.resize(static_cast<std::size_t>(controlExtent));
    taps.weight.resize(static_cast<std::size_t>(controlExtent));
    for (int i = 0; i < controlExtent; ++i) {
      const Tap t = TapAt(i, pictureExtent, controlExtent);
      taps.near[i] = t.near;
      taps.far[i] = t.far;
      taps.weight[i] = t.weight;
    }
  };
  fill(columns_, pictureSize.width(), width());
  fill(rows_, pictureSize.height(), height());
  tapsPictureSize_ = pictureSize;
  tapsControlSize_ = size();
}

// Scales the given control pixels, at most kStripRows rows of them, into strip_. Each
// picture row is stretched across once and then blended into every control row that
// uses it, rather than stretched again for each of them.
void ImageControl::ScaleRows(const QRect& rect) {
  const QImage& picture = *picture_;
  const int width = rect.width();
  const auto stretch = [&](int pictureRow, std::vector<QRgb>& out) {
    out.resize(static_cast<std::size_t>(width));
    const QRgb* in = reinterpret_cast<const QRgb*>(picture.constScanLine(pictureRow));
    const int* near = columns_.near.data() + rect.left();
    const int* far = columns_.far.data() + rect.left();
    const std::uint32_t* weight = columns_.weight.data() + rect.left();
    for (int x = 0; x < width; ++x) out[x] = Blend(in[near[x]], in[far[x]], weight[x]);
  };
  int upperRow = -1;
  int lowerRow = -1;
  for (int y = 0; y < rect.height(); ++y) {
    const int controlY = rect.top() + y;
    const int near = rows_.near[controlY];
    const int far = rows_.far[controlY];
    if (upperRow != near) {
      if (lowerRow == near) {
        std::swap(upper_, lower_);
        std::swap(upperRow, lowerRow);
      } else {
        stretch(near, upper_);
        upperRow = near;
      }
    }
    QRgb* out = reinterpret_cast<QRgb*>(strip_.scanLine(y));
    const std::uint32_t rowWeight = rows_.weight[controlY];
    if (rowWeight == 0) {
      std::copy_n(upper_.data(), width, out);
      continue;
    }
    if (lowerRow != far) {
      stretch(far, lower_);
      lowerRow = far;
    }
    for (int x = 0; x < width; ++x) out[x] = Blend(upper_[x], lower_[x], rowWeight);
  }
}

void ImageControl::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (picture_ == nullptr || picture_->isNull()) {
    painter.fillRect(event->rect(), Qt::black);  // opaque: nothing else paints here
    return;
  }
  Q_ASSERT(picture_->format() == QImage::Format_RGB32);
  PrepareTaps();
  if (strip_.width() < width()) strip_ = QImage(width(), kStripRows, QImage::Format_RGB32);
  for (const QRect& part : event->region()) {
    const QRect r = part & rect();
    for (int y = r.top(); y <= r.bottom(); y += kStripRows) {
      const QRect rows(r.left(), y, r.width(), std::min(kStripRows, r.bottom() + 1 - y));
      ScaleRows(rows);
      painter.drawImage(rows.topLeft(), strip_, QRect(QPoint(0, 0), rows.size()));
    }
  }
}

void ImageControl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit mouseMoved(event->modifiers(), at.x(), at.y());
}
