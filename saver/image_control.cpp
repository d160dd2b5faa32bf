#include "saver/image_control.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// A smoothed pixel blends the two nearest picture pixels each way; two picture pixels of
// margin also cover the fixed-point rounding of the painter's sampling positions.
constexpr int kMarginPicturePixels = 2;
// The painter's smoothing depends on where a clipped span starts, so the picture is
// always scaled in the same fixed tiles of the control: a tile scaled again for a change
// then matches its neighbours, scaled at another time, without a seam.
constexpr int kTile = 32;
// Changes are found in blocks of picture pixels.
constexpr int kBlock = 8;
// Reported parts are the same few rectangles tick after tick; more is a change of layout.
constexpr std::size_t kShownParts = 8;
}  // namespace

ImageControl::ImageControl(QWidget* parent)
    : QWidget(parent), tile_(kTile, kTile, QImage::Format_RGB32) {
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
  if (picture_ == nullptr || picture_->isNull() || pictureRect.isEmpty()) return {};
  const double sx = static_cast<double>(width()) / picture_->width();
  const double sy = static_cast<double>(height()) / picture_->height();
  const int left = static_cast<int>(std::floor((pictureRect.left() - kMarginPicturePixels) * sx));
  const int top = static_cast<int>(std::floor((pictureRect.top() - kMarginPicturePixels) * sy));
  const int right = static_cast<int>(
      std::ceil((pictureRect.left() + pictureRect.width() + kMarginPicturePixels) * sx));
  const int bottom = static_cast<int>(
      std::ceil((pictureRect.top() + pictureRect.height() + kMarginPicturePixels) * sy));
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & rect();
}

void ImageControl::PictureChanged(const QRegion& pictureRegion) {
  if (picture_ == nullptr || pictureRegion.isEmpty()) return;
  QRegion dirty;
  for (const QRect& r : ActuallyChanged(pictureRegion)) dirty += ScaledRect(r);
  if (!dirty.isEmpty()) update(dirty);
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

void ImageControl::ScaleTile(const QRect& tile) {
  QPainter painter(&tile_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.translate(-tile.x(), -tile.y());
  painter.drawImage(QRectF(0, 0, width(), height()), *picture_);
}

void ImageControl::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (picture_ == nullptr || picture_->isNull()) {
    painter.fillRect(event->rect(), Qt::black);  // opaque: nothing else paints here
    return;
  }
  // Every tile the repaint touches is scaled whole and shown as far as the repaint goes.
  const QRect bounds = event->rect() & rect();
  if (bounds.isEmpty()) return;
  const QRegion& region = event->region();
  for (int y = bounds.top() / kTile * kTile; y <= bounds.bottom(); y += kTile) {
    for (int x = bounds.left() / kTile * kTile; x <= bounds.right(); x += kTile) {
      const QRect tile = QRect(x, y, kTile, kTile) & rect();
      if (!region.intersects(tile)) continue;
      ScaleTile(tile);
      painter.drawImage(tile.topLeft(), tile_, QRect(QPoint(0, 0), tile.size()));
    }
  }
}

void ImageControl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit mouseMoved(event->modifiers(), at.x(), at.y());
}
