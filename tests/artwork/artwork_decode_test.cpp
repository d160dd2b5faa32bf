// stb_image's reading of each stored drawing against Qt's reading of the file it came from:
// the bytes carried in the program are the file's, and decoded alike.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include "artwork/artwork_loader.h"

namespace {

TEST(StoredDrawings, DecodeAsQtReadsTheirFiles) {
  ASSERT_FALSE(StoredDrawings().empty());
  for (const StoredDrawing& drawing : StoredDrawings()) {
    const QImage file =
        QImage(QString(DUALCLOCK_SOURCE_DIR "/core/assets/") + QString::fromUtf8(drawing.name))
            .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(file.isNull()) << drawing.name;
    const PixelBuffer decoded = DecodeDrawing(drawing);
    ASSERT_EQ(decoded.Width(), file.width()) << drawing.name;
    ASSERT_EQ(decoded.Height(), file.height()) << drawing.name;
    for (int y = 0; y < file.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(file.constScanLine(y));
      for (int x = 0; x < file.width(); ++x) {
        ASSERT_EQ(decoded.At(x, y), line[x] | 0xFF000000u)
            << drawing.name << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
