#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <vector>

class QRegion;

// Shows a picture stretched to the control's size with bilinear smoothing, frugally: a
// change of the picture repaints only the screen pixels that the changed picture pixels
// reach. Opaque: the parent window never paints under it, and so never repaints by itself
// when the picture changes.
class ImageControl : public QWidget {
  Q_OBJECT

 public:
  explicit ImageControl(QWidget* parent);

  // The picture is not owned; it must outlive the control or be replaced first. Its
  // format is QImage::Format_RGB32.
  void SetPicture(const QImage* picture);

  // The picture may have changed within the given picture pixels; repaints what did.
  void PictureChanged(const QRegion& pictureRegion);

  // The control's pixels whose smoothed value depends on the given picture pixels.
  QRect ScaledRect(const QRect& pictureRect) const;

 signals:
  // The pointer moved over the control.
  void mouseMoved(Qt::KeyboardModifiers modifiers, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // For each control pixel along one axis: the two picture pixels it blends and the
  // second one's weight in 1/256.
  struct AxisTaps {
    std::vector<int> near;
    std::vector<int> far;
    std::vector<std::uint32_t> weight;
  };

  QRegion ActuallyChanged(const QRegion& pictureRegion);
  void PrepareTaps();
  void ScaleRows(const QRect& rect);

  const QImage* picture_ = nullptr;
  QSize tapsPictureSize_;  // the sizes the taps were made for
  QSize tapsControlSize_;
  AxisTaps columns_;
  AxisTaps rows_;
  QImage strip_;                     // a few scaled rows, reused
  std::vector<QRgb> upper_, lower_;  // picture rows stretched across, reused
  // The picture as last shown, kept only where changes were reported.
  struct ShownPart {
    QRect rect;
    QImage pixels;
  };
  std::vector<ShownPart> shown_;
};
