/*
 * Paints a picture scaled by the core's scaler, which works in device pixels, while Qt's geometry,
 * paint regions and repaints are logical; ToDevice and ToLogical convert between the two. Each
 * entry point first calls FollowDeviceSize, so the scaler's target matches the current size and
 * pixel ratio. Painting scales each dirty rectangle into one reused strip image, a few rows at a
 * time, and draws each strip at its logical position.
 */
#include "qt/image_control.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "qt/qt_convert.h"

namespace {
// Scaled rows go to the screen this many at a time, so that a full repaint needs no
// screen-sized buffer.
constexpr int kStripRows = 16;
}  // namespace

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {
  // The control fills every pixel it is asked to paint, so Qt need not clear underneath first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // Tracking reports moves with no button held, which mouseMoveEvent passes on.
  setMouseTracking(true);
  setCursor(Qt::BlankCursor);
}

void ImageControl::SetPicture(const PixelBuffer* picture) {
  scaler_.SetPicture(picture);
  update();
}

void ImageControl::FollowDeviceSize() {
  const qreal ratio = devicePixelRatioF();
  scaler_.SetTargetSize(Size{static_cast<int>(std::lround(width() * ratio)),
                             static_cast<int>(std::lround(height() * ratio))});
}

// Rounds outward so the device rectangle covers every device pixel the logical one touches: at
// ratio 1.5, logical pixels 1 to 2 become device 1 (floor of 1.5) to 4 (ceil of 4.5, minus one).
QRect ImageControl::ToDevice(const QRect& logical) const {
  const qreal ratio = devicePixelRatioF();
  const QPoint topLeft(static_cast<int>(std::floor(logical.left() * ratio)),
                       static_cast<int>(std::floor(logical.top() * ratio)));
  const QPoint end(static_cast<int>(std::ceil((logical.right() + 1) * ratio)),
                   static_cast<int>(std::ceil((logical.bottom() + 1) * ratio)));
  return QRect(topLeft, end - QPoint(1, 1));
}

// Rounds outward the same way, so a repaint of the logical rectangle covers all the changed device
// pixels.
QRect ImageControl::ToLogical(const QRect& device) const {
  const qreal ratio = devicePixelRatioF();
  const QPoint topLeft(static_cast<int>(std::floor(device.left() / ratio)),
                       static_cast<int>(std::floor(device.top() / ratio)));
  const QPoint end(static_cast<int>(std::ceil((device.right() + 1) / ratio)),
                   static_cast<int>(std::ceil((device.bottom() + 1) / ratio)));
  return QRect(topLeft, end - QPoint(1, 1));
}

QRect ImageControl::ScaledRect(const QRect& pictureRect) {
  FollowDeviceSize();
  const QRect device = ToQRect(scaler_.ScaledRect(FromQRect(pictureRect)));
  // An empty device rectangle maps to an empty QRect, where the outward rounding could otherwise
  // yield a one-pixel one.
  return device.isEmpty() ? QRect() : ToLogical(device);
}

void ImageControl::PictureChanged(const Region& pictureRegion) {
  FollowDeviceSize();
  QRegion dirty;
  for (const Rect& r : scaler_.ChangedTargetRegion(pictureRegion)) dirty += ToLogical(ToQRect(r));
  // Painted at once rather than posted: a posted update costs the event loop another
  // wake-up each tick.
  if (!dirty.isEmpty()) repaint(dirty);
}

void ImageControl::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const PixelBuffer* picture = scaler_.Picture();
  if (picture == nullptr || picture->IsNull()) {
    painter.fillRect(event->rect(), Qt::black);  // opaque: nothing else paints here
    return;
  }
  FollowDeviceSize();
  const QSize device = ToQSize(scaler_.TargetSize());
  // The strip only grows, and only in width; its height stays kStripRows, so a narrower control
  // reuses it.
  if (strip_.width() < device.width()) {
    strip_ = QImage(device.width(), kStripRows, QImage::Format_RGB32);
  }
  // With the ratio set, drawImage places the strip's pixels one to one on device pixels rather
  // than enlarging them.
  strip_.setDevicePixelRatio(devicePixelRatioF());
  const qreal ratio = devicePixelRatioF();
  for (const QRect& part : event->region()) {
    // Each part of the paint region is widened to whole device pixels and clipped to the scaled
    // picture's size.
    const QRect r = ToDevice(part) & QRect(QPoint(0, 0), device);
    for (int y = r.top(); y <= r.bottom(); y += kStripRows) {
      // The last strip of a rectangle may be shorter: rows 0 to 39 go as 16, 16 and 8.
      const QRect rows(r.left(), y, r.width(), std::min(kStripRows, r.bottom() + 1 - y));
      scaler_.Scale(FromQRect(rows), reinterpret_cast<std::uint32_t*>(strip_.bits()),
                    static_cast<std::size_t>(strip_.bytesPerLine()));
      // Device coordinates divide back to logical ones for the painter; the source rect takes only
      // the rows and width just scaled.
      painter.drawImage(QPointF(rows.left() / ratio, rows.top() / ratio), strip_,
                        QRect(QPoint(0, 0), rows.size()));
    }
  }
}

void ImageControl::mouseMoveEvent(QMouseEvent* event) {
  // Logical coordinates in the control's own system, rounded to whole pixels.
  const QPoint at = event->position().toPoint();
  emit mouseMoved(event->modifiers(), at.x(), at.y());
}
