#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <cstdint>
#include <vector>

// Stretches a picture to a target size with bilinear smoothing, part by part: a change of
// the picture costs only the target pixels that the changed picture pixels reach, and a
// part scaled on its own matches its neighbours scaled at another time without a seam.
// Knows nothing of screens, so every presentation shares it.
class PictureScaler {
 public:
  // The picture is not owned; it must outlive the scaler or be replaced first. Its format
  // is QImage::Format_RGB32.
  void SetPicture(const QImage* picture);
  const QImage* Picture() const { return picture_; }

  void SetTargetSize(QSize size);
  QSize TargetSize() const { return target_; }

  // The target pixels whose smoothed value depends on the given picture pixels.
  QRect ScaledRect(const QRect& pictureRect) const;

  // The picture may have changed within the given picture pixels: the target pixels that
  // must be shown anew, found by comparing with what the picture held there last time.
  QRegion ChangedTargetRegion(const QRegion& pictureRegion);

  // Scales the given target pixels into rows of `stride` bytes starting at `out`, in the
  // picture's RGB32 pixels. The rectangle must lie within the target.
  void Scale(const QRect& targetRect, std::uint32_t* out, std::size_t stride);

 private:
  // For each target pixel along one axis: the two picture pixels it blends and the
  // second one's weight in 1/256.
  struct AxisTaps {
    std::vector<int> near;
    std::vector<int> far;
    std::vector<std::uint32_t> weight;
  };

  QRegion ActuallyChanged(const QRegion& pictureRegion);
  void FollowReported(const QRect& reported, std::size_t except);
  void PrepareTaps();

  const QImage* picture_ = nullptr;
  QSize target_;
  QSize tapsPictureSize_;  // the sizes the taps were made for
  QSize tapsTargetSize_;
  AxisTaps columns_;
  AxisTaps rows_;
  std::vector<std::uint32_t> upper_, lower_;  // picture rows stretched across, reused
  // The picture as last shown, kept only where changes were reported.
  struct ShownPart {
    QRect rect;
    QImage pixels;
  };
  std::vector<ShownPart> shown_;
};
