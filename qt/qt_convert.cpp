/*
 * Converts between pixel buffers and Qt images: WrapPixels shares the buffer's memory without
 * copying, ToQImage copies it, and ToPixelBuffer copies an image of any format row by row into a
 * new buffer.
 */
#include "qt/qt_convert.h"

#include <cstring>

QImage WrapPixels(PixelBuffer& pixels) {
  // The stride counts pixels but QImage takes bytes per line, hence the multiplication by the
  // pixel size.
  return QImage(reinterpret_cast<uchar*>(pixels.Data()), pixels.Width(), pixels.Height(),
                static_cast<qsizetype>(pixels.Stride() * sizeof(Pixel)), QImage::Format_RGB32);
}

QImage WrapPixels(const PixelBuffer& pixels) {
  return QImage(reinterpret_cast<const uchar*>(pixels.Data()), pixels.Width(), pixels.Height(),
                static_cast<qsizetype>(pixels.Stride() * sizeof(Pixel)), QImage::Format_RGB32);
}

QImage ToQImage(const PixelBuffer& pixels) {
  return WrapPixels(pixels).copy();
}

PixelBuffer ToPixelBuffer(const QImage& image) {
  // A null image gives an empty buffer.
  if (image.isNull()) return {};
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  PixelBuffer pixels(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y) {
    // Copied one row at a time, since the image's line length may differ from the buffer's stride.
    std::memcpy(pixels.Row(y), rgb.constScanLine(y),
                static_cast<std::size_t>(rgb.width()) * sizeof(Pixel));
  }
  return pixels;
}
