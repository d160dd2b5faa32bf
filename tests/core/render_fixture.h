#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <string>

#include "core/clock_picture.h"
#include "core/opdate.h"
#include "qt/qt_canvas.h"
#include "qt/qt_convert.h"

// The picture seen through Qt's types, which the checks are written in.
class QtPicture {
 public:
  QtPicture(const QImage& artwork, std::string caption)
      : picture_(MakeCanvas, ToPixelBuffer(artwork), std::move(caption)) {}
  const std::string& CaptionText() const { return picture_.CaptionText(); }
  void CaptureFaces() { picture_.CaptureFaces(); }
  bool FacesCaptured() const { return picture_.FacesCaptured(); }
  QRegion PaintBoxSekundePaint(TDaySeconds local, TDaySeconds utc) {
    return ToQRegion(picture_.PaintBoxSekundePaint(local, utc));
  }
  // A view of the picture's pixels as they stand.
  QImage Picture() const { return WrapPixels(picture_.Picture()); }

 private:
  ClockPicture picture_;
};

// An 800 x 600 artwork whose every pixel differs from its neighbours' and from every colour
// the saver draws (red, yellow, grey, white): wrong erasing or drawing shows at once.
QImage SyntheticArtwork();

// The bounding box of the pixels where two images of one size differ, inside area.
QRect DiffBox(const QImage& a, const QImage& b, const QRect& area);

// Whether every pixel that differs between a and b lies in region.
bool ChangesWithin(const QImage& before, const QImage& after, const QRegion& region);
