#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/pixels.h"

// Stretches a picture to a target size with bilinear smoothing (one of the target's size is
// copied as it is), part by part: a change of the picture costs only the target pixels
// that the changed picture pixels reach, and a part scaled on its own matches its
// neighbours scaled at another time without a seam.
// Knows nothing of screens, so every presentation shares it.
class PictureScaler {
 public:
  // The picture is not owned; it must outlive the scaler or be replaced first.
  void SetPicture(const PixelBuffer* picture);
  const PixelBuffer* Picture() const { return picture_; }

  void SetTargetSize(Size size);
  Size TargetSize() const { return target_; }

  // The target pixels whose smoothed value depends on the given picture pixels.
  Rect ScaledRect(const Rect& pictureRect) const;

  // The picture may have changed within the given picture pixels: the target pixels that
  // must be shown anew, found by comparing with what the picture held there last time.
  Region ChangedTargetRegion(const Region& pictureRegion);

  // Scales the given target pixels into rows of `stride` bytes starting at `out`, in the
  // picture's pixels. The rectangle must lie within the target.
  void Scale(const Rect& targetRect, std::uint32_t* out, std::size_t stride);

 private:
  // For each target pixel along one axis: the two picture pixels it blends and the
  // second one's weight in 1/256.
  struct AxisTaps {
    std::vector<int> nearPixel;
    std::vector<int> farPixel;
    std::vector<std::uint32_t> weight;
  };

  bool OneToOne() const { return picture_->GetSize() == target_; }
  Region ActuallyChanged(const Region& pictureRegion);
  void FollowReported(const Rect& reported, std::size_t except);
  void PrepareTaps();

  const PixelBuffer* picture_ = nullptr;
  Size target_;
  Size tapsPictureSize_;  // the sizes the taps were made for
  Size tapsTargetSize_;
  AxisTaps columns_;
  AxisTaps rows_;
  std::vector<std::uint32_t> upper_, lower_;  // picture rows stretched across, reused
  // The picture as last shown, kept only where changes were reported.
  struct ShownPart {
    Rect rect;
    PixelBuffer pixels;
  };
  std::vector<ShownPart> shown_;
};
