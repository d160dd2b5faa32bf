#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include "core/picture_scaler.h"

// Shows a picture stretched to the control's size in device pixels with bilinear
// smoothing, frugally: a change of the picture repaints only the screen pixels that the
// changed picture pixels reach. Opaque: the parent window never paints under it, and so
// never repaints by itself when the picture changes.
class ImageControl : public QWidget {
  Q_OBJECT

 public:
  explicit ImageControl(QWidget* parent);

  // The picture is not owned; it must outlive the control or be replaced first.
  void SetPicture(const PixelBuffer* picture);

  // The picture may have changed within the given picture pixels; repaints what did.
  void PictureChanged(const Region& pictureRegion);

  // The control's pixels, in its own coordinates, whose smoothed value depends on the
  // given picture pixels.
  QRect ScaledRect(const QRect& pictureRect);

 signals:
  // The pointer moved over the control.
  void mouseMoved(Qt::KeyboardModifiers modifiers, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // The scaler works in device pixels, so that a scale factor of 2 scales the picture
  // once to the screen's real pixels rather than enlarging a smaller copy.
  void FollowDeviceSize();
  QRect ToDevice(const QRect& logical) const;
  QRect ToLogical(const QRect& device) const;

  PictureScaler scaler_;
  QImage strip_;  // a few scaled rows, reused
};
