#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include "core/pixels.h"
#include "core/presentation.h"

// The core's geometry, pixels and keys in Qt's terms and back, where Qt meets the core.

inline QRect ToQRect(const Rect& r) {
  return QRect(r.left, r.top, r.width, r.height);
}
inline Rect FromQRect(const QRect& r) {
  return r.isEmpty() ? Rect{} : Rect{r.x(), r.y(), r.width(), r.height()};
}
inline QSize ToQSize(Size s) {
  return QSize(s.width, s.height);
}

// An image on the buffer's own pixels: drawing on it draws on the buffer, which must outlive
// it and keep its size meanwhile.
QImage WrapPixels(PixelBuffer& pixels);
QImage WrapPixels(const PixelBuffer& pixels);  // read only
// Deep copies, any image format made RGB32.
QImage ToQImage(const PixelBuffer& pixels);
PixelBuffer ToPixelBuffer(const QImage& image);

inline ShiftState FromQtModifiers(Qt::KeyboardModifiers m) {
  return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier),
          m.testFlag(Qt::AltModifier), m.testFlag(Qt::MetaModifier)};
}
