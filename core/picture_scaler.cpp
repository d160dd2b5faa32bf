#include "core/picture_scaler.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace {
// Changes are found in blocks of picture pixels.
constexpr int kBlock = 8;
// Reported parts are the same few rectangles tick after tick; more is a change of layout.
constexpr std::size_t kShownParts = 8;

struct Tap {
  int nearPixel;
  int farPixel;
  std::uint32_t weight;  // of farPixel, in 1/256
};

// The picture pixels a target pixel blends depend on that pixel alone, never on which
// part of the target is being repainted: a part scaled again matches its neighbours,
// scaled at another time, without a seam.
Tap TapAt(int targetPixel, int pictureSize, int targetSize) {
  // Pixel centres line up, so that the picture is neither shifted nor cut at an edge.
  double at = (targetPixel + 0.5) * pictureSize / targetSize - 0.5;
  at = std::clamp(at, 0.0, static_cast<double>(pictureSize - 1));
  const int nearPixel = static_cast<int>(at);
  const int farPixel = std::min(nearPixel + 1, pictureSize - 1);
  return {nearPixel, farPixel, static_cast<std::uint32_t>(std::lround((at - nearPixel) * 256))};
}

// First target pixel in [0, targetSize] for which the test holds; taps only grow.
template <typename Test>
int FirstTargetPixel(int pictureSize, int targetSize, Test test) {
  int low = 0;
  int high = targetSize;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (test(TapAt(middle, pictureSize, targetSize))) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// Both RGB32 pixels blended, channel by channel, two channels per multiplication.
inline Pixel Blend(Pixel a, Pixel b, std::uint32_t weightOfB) {
  const std::uint32_t weightOfA = 256 - weightOfB;
  const std::uint32_t redBlue =
      (((a & 0x00FF00FF) * weightOfA + (b & 0x00FF00FF) * weightOfB) >> 8) & 0x00FF00FF;
  const std::uint32_t alphaGreen =
      (((a >> 8) & 0x00FF00FF) * weightOfA + ((b >> 8) & 0x00FF00FF) * weightOfB) & 0xFF00FF00;
  return redBlue | alphaGreen;
}
}  // namespace

void PictureScaler::SetPicture(const PixelBuffer* picture) {
  picture_ = picture;
  shown_.clear();
}

void PictureScaler::SetTargetSize(Size size) {
  target_ = size;
}

Rect PictureScaler::ScaledRect(const Rect& pictureRect) const {
  if (picture_ == nullptr || picture_->IsNull() || target_.IsEmpty()) return {};
  const Rect r = pictureRect & picture_->Bounds();
  if (r.IsEmpty()) return {};
  // A far pixel of weight 0 would reach a pixel further up and left for nothing.
  if (OneToOne()) return r;
  const int pictureWidth = picture_->Width();
  const int pictureHeight = picture_->Height();
  const int width = target_.width;
  const int height = target_.height;
  const int lastColumn = r.Right() - 1;
  const int lastRow = r.Bottom() - 1;
  const int left =
      FirstTargetPixel(pictureWidth, width, [&](const Tap& t) { return t.farPixel >= r.left; });
  const int right =
      FirstTargetPixel(pictureWidth, width, [&](const Tap& t) { return t.nearPixel > lastColumn; });
  const int top =
      FirstTargetPixel(pictureHeight, height, [&](const Tap& t) { return t.farPixel >= r.top; });
  const int bottom =
      FirstTargetPixel(pictureHeight, height, [&](const Tap& t) { return t.nearPixel > lastRow; });
  if (left >= right || top >= bottom) return {};
  return Rect::FromEdges(left, top, right, bottom);
}

Region PictureScaler::ChangedTargetRegion(const Region& pictureRegion) {
  Region dirty;
  if (picture_ == nullptr || pictureRegion.IsEmpty()) return dirty;
  for (const Rect& r : ActuallyChanged(pictureRegion)) dirty += ScaledRect(r);
  return dirty;
}

// Compares the reported parts with what was shown there before, block by block, so that
// a face whose second hand moved costs the pixels of two thin lines, not the whole face.
// A part inside one reported before is compared with that one's copy: a face reports its
// whole square once, then only where its hands were and are.
Region PictureScaler::ActuallyChanged(const Region& pictureRegion) {
  Region changed;
  const PixelBuffer& picture = *picture_;
  std::vector<bool> blockChanged;
  for (const Rect& reported : pictureRegion) {
    const Rect r = reported & picture.Bounds();
    if (r.IsEmpty()) continue;
    auto part = std::find_if(shown_.begin(), shown_.end(),
                             [&](const ShownPart& p) { return p.rect.Contains(r); });
    if (part == shown_.end()) {
      if (shown_.size() == kShownParts) shown_.erase(shown_.begin());
      shown_.push_back({r, picture.Copy(r)});
      FollowReported(r, shown_.size() - 1);
      changed += r;
      continue;
    }
    FollowReported(r, static_cast<std::size_t>(part - shown_.begin()));
    PixelBuffer& before = part->pixels;
    const int offsetX = r.left - part->rect.left;
    const int offsetY = r.top - part->rect.top;
    const std::size_t rowBytes = static_cast<std::size_t>(r.width) * sizeof(Pixel);
    const int blockColumns = (r.width + kBlock - 1) / kBlock;
    blockChanged.assign(static_cast<std::size_t>(blockColumns), false);
    for (int by = 0; by < r.height; by += kBlock) {
      std::fill(blockChanged.begin(), blockChanged.end(), false);
      bool any = false;
      for (int y = by; y < std::min(by + kBlock, r.height); ++y) {
        const Pixel* now = picture.Row(r.top + y) + r.left;
        Pixel* was = before.Row(offsetY + y) + offsetX;
        if (std::memcmp(now, was, rowBytes) == 0) continue;  // most rows of a face
        for (int column = 0; column < blockColumns; ++column) {
          const int from = column * kBlock;
          const std::size_t bytes =
              static_cast<std::size_t>(std::min(kBlock, r.width - from)) * sizeof(Pixel);
          if (std::memcmp(now + from, was + from, bytes) != 0) blockChanged[column] = true;
        }
        std::memcpy(was, now, rowBytes);
        any = true;
      }
      if (!any) continue;
      // Neighbouring changed blocks go as one rectangle.
      const int height = std::min(kBlock, r.height - by);
      for (int column = 0; column < blockColumns;) {
        if (!blockChanged[column]) {
          ++column;
          continue;
        }
        const int first = column;
        while (column < blockColumns && blockChanged[column]) ++column;
        const int left = first * kBlock;
        const int right = std::min(column * kBlock, r.width);
        changed += Rect{r.left + left, r.top + by, right - left, height};
      }
    }
  }
  return changed;
}

// What is shown within a reported part is the picture as it is now, so every other copy
// that overlaps the part must hold that too; else a later report compared with a stale copy
// would miss a pixel changed back to what that copy held.
void PictureScaler::FollowReported(const Rect& reported, std::size_t except) {
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    if (i == except) continue;
    ShownPart& part = shown_[i];
    const Rect overlap = part.rect & reported;
    if (overlap.IsEmpty()) continue;
    part.pixels.CopyFrom(overlap.Translated(-part.rect.left, -part.rect.top), *picture_,
                         overlap.TopLeft());
  }
}

// The taps change only with the picture's or the target's size.
void PictureScaler::PrepareTaps() {
  const Size pictureSize = picture_->GetSize();
  if (pictureSize == tapsPictureSize_ && target_ == tapsTargetSize_) return;
  const auto fill = [](AxisTaps& taps, int pictureExtent, int targetExtent) {
    taps.nearPixel.resize(static_cast<std::size_t>(targetExtent));
    taps.farPixel.resize(static_cast<std::size_t>(targetExtent));
    taps.weight.resize(static_cast<std::size_t>(targetExtent));
    for (int i = 0; i < targetExtent; ++i) {
      const Tap t = TapAt(i, pictureExtent, targetExtent);
      taps.nearPixel[i] = t.nearPixel;
      taps.farPixel[i] = t.farPixel;
      taps.weight[i] = t.weight;
    }
  };
  fill(columns_, pictureSize.width, target_.width);
  fill(rows_, pictureSize.height, target_.height);
  tapsPictureSize_ = pictureSize;
  tapsTargetSize_ = target_;
}

// Each picture row is stretched across once and then blended into every target row that
// uses it, rather than stretched again for each of them.
void PictureScaler::Scale(const Rect& targetRect, std::uint32_t* out, std::size_t stride) {
  if (picture_ == nullptr || picture_->IsNull() || targetRect.IsEmpty()) return;
  assert((Rect{0, 0, target_.width, target_.height}.Contains(targetRect)));
  const PixelBuffer& picture = *picture_;
  if (OneToOne()) {
    // Drawn at the size it is shown: the rows as they are.
    auto* line = reinterpret_cast<unsigned char*>(out);
    for (int y = targetRect.top; y < targetRect.Bottom(); ++y, line += stride) {
      std::copy_n(picture.Row(y) + targetRect.left, targetRect.width,
                  reinterpret_cast<std::uint32_t*>(line));
    }
    return;
  }
  PrepareTaps();
  const int width = targetRect.width;
  const auto stretch = [&](int pictureRow, std::vector<std::uint32_t>& row) {
    row.resize(static_cast<std::size_t>(width));
    const Pixel* in = picture.Row(pictureRow);
    const int* nearPixel = columns_.nearPixel.data() + targetRect.left;
    const int* farPixel = columns_.farPixel.data() + targetRect.left;
    const std::uint32_t* weight = columns_.weight.data() + targetRect.left;
    for (int x = 0; x < width; ++x) row[x] = Blend(in[nearPixel[x]], in[farPixel[x]], weight[x]);
  };
  int upperRow = -1;
  int lowerRow = -1;
  auto* line = reinterpret_cast<unsigned char*>(out);
  for (int y = 0; y < targetRect.height; ++y, line += stride) {
    const int targetY = targetRect.top + y;
    const int nearPixel = rows_.nearPixel[targetY];
    const int farPixel = rows_.farPixel[targetY];
    if (upperRow != nearPixel) {
      if (lowerRow == nearPixel) {
        std::swap(upper_, lower_);
        std::swap(upperRow, lowerRow);
      } else {
        stretch(nearPixel, upper_);
        upperRow = nearPixel;
      }
    }
    auto* row = reinterpret_cast<std::uint32_t*>(line);
    const std::uint32_t rowWeight = rows_.weight[targetY];
    if (rowWeight == 0) {
      std::copy_n(upper_.data(), width, row);
      continue;
    }
    if (lowerRow != farPixel) {
      stretch(farPixel, lower_);
      lowerRow = farPixel;
    }
    for (int x = 0; x < width; ++x) row[x] = Blend(upper_[x], lower_[x], rowWeight);
  }
}
