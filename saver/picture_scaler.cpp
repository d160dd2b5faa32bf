#include "saver/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Changes are found in blocks of picture pixels.
constexpr int kBlock = 8;
// Reported parts are the same few rectangles tick after tick; more is a change of layout.
constexpr std::size_t kShownParts = 8;

struct Tap {
  int near;
  int far;
  std::uint32_t weight;  // of far, in 1/256
};

// The picture pixels a target pixel blends depend on that pixel alone, never on which
// part of the target is being repainted: a part scaled again matches its neighbours,
// scaled at another time, without a seam.
Tap TapAt(int targetPixel, int pictureSize, int targetSize) {
  // Pixel centres line up, so that the picture is neither shifted nor cut at an edge.
  double at = (targetPixel + 0.5) * pictureSize / targetSize - 0.5;
  at = std::clamp(at, 0.0, static_cast<double>(pictureSize - 1));
  const int near = static_cast<int>(at);
  const int far = std::min(near + 1, pictureSize - 1);
  return {near, far, static_cast<std::uint32_t>(std::lround((at - near) * 256))};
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
inline QRgb Blend(QRgb a, QRgb b, std::uint32_t weightOfB) {
  const std::uint32_t weightOfA = 256 - weightOfB;
  const std::uint32_t redBlue =
      (((a & 0x00FF00FF) * weightOfA + (b & 0x00FF00FF) * weightOfB) >> 8) & 0x00FF00FF;
  const std::uint32_t alphaGreen =
      (((a >> 8) & 0x00FF00FF) * weightOfA + ((b >> 8) & 0x00FF00FF) * weightOfB) & 0xFF00FF00;
  return redBlue | alphaGreen;
}
}  // namespace

void PictureScaler::SetPicture(const QImage* picture) {
  picture_ = picture;
  shown_.clear();
}

void PictureScaler::SetTargetSize(QSize size) {
  target_ = size;
}

QRect PictureScaler::ScaledRect(const QRect& pictureRect) const {
  if (picture_ == nullptr || picture_->isNull() || target_.isEmpty()) return {};
  const QRect r = pictureRect & picture_->rect();
  if (r.isEmpty()) return {};
  const int pictureWidth = picture_->width();
  const int pictureHeight = picture_->height();
  const int width = target_.width();
  const int height = target_.height();
  const int left =
      FirstTargetPixel(pictureWidth, width, [&](const Tap& t) { return t.far >= r.left(); });
  const int right =
      FirstTargetPixel(pictureWidth, width, [&](const Tap& t) { return t.near > r.right(); });
  const int top =
      FirstTargetPixel(pictureHeight, height, [&](const Tap& t) { return t.far >= r.top(); });
  const int bottom =
      FirstTargetPixel(pictureHeight, height, [&](const Tap& t) { return t.near > r.bottom(); });
  if (left >= right || top >= bottom) return {};
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRegion PictureScaler::ChangedTargetRegion(const QRegion& pictureRegion) {
  QRegion dirty;
  if (picture_ == nullptr || pictureRegion.isEmpty()) return dirty;
  for (const QRect& r : ActuallyChanged(pictureRegion)) dirty += ScaledRect(r);
  return dirty;
}

// Compares the reported parts with what was shown there before, block by block, so that
// a face whose second hand moved costs the pixels of two thin lines, not the whole face.
// A part inside one reported before is compared with that one's copy: a face reports its
// whole square once, then only where its hands were and are.
QRegion PictureScaler::ActuallyChanged(const QRegion& pictureRegion) {
  QRegion changed;
  const QImage& picture = *picture_;
  const int bytesPerPixel = picture.depth() / 8;
  std::vector<QRect> rects;
  for (const QRect& reported : pictureRegion) {
    const QRect r = reported & picture.rect();
    if (r.isEmpty()) continue;
    auto part = std::find_if(shown_.begin(), shown_.end(),
                             [&](const ShownPart& p) { return p.rect.contains(r); });
    if (part == shown_.end()) {
      if (shown_.size() == kShownParts) shown_.erase(shown_.begin());
      shown_.push_back({r, picture.copy(r)});
      FollowReported(r, shown_.size() - 1);
      changed += r;
      continue;
    }
    FollowReported(r, static_cast<std::size_t>(part - shown_.begin()));
    QImage& before = part->pixels;
    // Fetched once: each non-const scan line access checks whether the copy must detach.
    uchar* const beforeBits = before.bits();
    const auto beforeStride = static_cast<std::size_t>(before.bytesPerLine());
    const QPoint offset = r.topLeft() - part->rect.topLeft();
    const std::size_t rowBytes = static_cast<std::size_t>(r.width()) * bytesPerPixel;
    const int blockColumns = (r.width() + kBlock - 1) / kBlock;
    std::vector<bool> blockChanged(static_cast<std::size_t>(blockColumns), false);
    rects.clear();
    for (int by = 0; by < r.height(); by += kBlock) {
      std::fill(blockChanged.begin(), blockChanged.end(), false);
      bool any = false;
      for (int y = by; y < std::min(by + kBlock, r.height()); ++y) {
        const uchar* now = picture.constScanLine(r.top() + y) + r.left() * bytesPerPixel;
        uchar* was = beforeBits + static_cast<std::size_t>(offset.y() + y) * beforeStride +
                     offset.x() * bytesPerPixel;
        if (std::memcmp(now, was, rowBytes) == 0) continue;  // most rows of a face
        for (int column = 0; column < blockColumns; ++column) {
          const std::size_t from = static_cast<std::size_t>(column) * kBlock * bytesPerPixel;
          const std::size_t bytes = std::min<std::size_t>(kBlock * bytesPerPixel, rowBytes - from);
          if (std::memcmp(now + from, was + from, bytes) != 0) blockChanged[column] = true;
        }
        std::memcpy(was, now, rowBytes);
        any = true;
      }
      if (!any) continue;
      // Neighbouring changed blocks go as one rectangle; the rows of rectangles come out
      // sorted, as a region is built from them without merging one by one.
      const int height = std::min(kBlock, r.height() - by);
      for (int column = 0; column < blockColumns;) {
        if (!blockChanged[column]) {
          ++column;
          continue;
        }
        const int first = column;
        while (column < blockColumns && blockChanged[column]) ++column;
        const int left = first * kBlock;
        const int right = std::min(column * kBlock, r.width());
        rects.emplace_back(r.left() + left, r.top() + by, right - left, height);
      }
    }
    if (rects.empty()) continue;
    QRegion partChanged;
    partChanged.setRects(rects.data(), static_cast<int>(rects.size()));
    changed += partChanged;
  }
  return changed;
}

// What is shown within a reported part is the picture as it is now, so every other copy
// that overlaps the part must hold that too; else a later report compared with a stale copy
// would miss a pixel changed back to what that copy held.
void PictureScaler::FollowReported(const QRect& reported, std::size_t except) {
  const QImage& picture = *picture_;
  const int bytesPerPixel = picture.depth() / 8;
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    if (i == except) continue;
    ShownPart& part = shown_[i];
    const QRect overlap = part.rect & reported;
    if (overlap.isEmpty()) continue;
    uchar* const bits = part.pixels.bits();
    const auto stride = static_cast<std::size_t>(part.pixels.bytesPerLine());
    const QPoint offset = overlap.topLeft() - part.rect.topLeft();
    const std::size_t rowBytes = static_cast<std::size_t>(overlap.width()) * bytesPerPixel;
    for (int y = 0; y < overlap.height(); ++y) {
      std::memcpy(bits + static_cast<std::size_t>(offset.y() + y) * stride +
                      static_cast<std::size_t>(offset.x()) * bytesPerPixel,
                  picture.constScanLine(overlap.top() + y) + overlap.left() * bytesPerPixel,
                  rowBytes);
    }
  }
}

// The taps change only with the picture's or the target's size.
void PictureScaler::PrepareTaps() {
  const QSize pictureSize = picture_->size();
  if (pictureSize == tapsPictureSize_ && target_ == tapsTargetSize_) return;
  const auto fill = [](AxisTaps& taps, int pictureExtent, int targetExtent) {
    taps.near.resize(static_cast<std::size_t>(targetExtent));
    taps.far.resize(static_cast<std::size_t>(targetExtent));
    taps.weight.resize(static_cast<std::size_t>(targetExtent));
    for (int i = 0; i < targetExtent; ++i) {
      const Tap t = TapAt(i, pictureExtent, targetExtent);
      taps.near[i] = t.near;
      taps.far[i] = t.far;
      taps.weight[i] = t.weight;
    }
  };
  fill(columns_, pictureSize.width(), target_.width());
  fill(rows_, pictureSize.height(), target_.height());
  tapsPictureSize_ = pictureSize;
  tapsTargetSize_ = target_;
}

// Each picture row is stretched across once and then blended into every target row that
// uses it, rather than stretched again for each of them.
void PictureScaler::Scale(const QRect& targetRect, std::uint32_t* out, std::size_t stride) {
  if (picture_ == nullptr || picture_->isNull() || targetRect.isEmpty()) return;
  Q_ASSERT(picture_->format() == QImage::Format_RGB32);
  Q_ASSERT(QRect(QPoint(0, 0), target_).contains(targetRect));
  PrepareTaps();
  const QImage& picture = *picture_;
  const int width = targetRect.width();
  const auto stretch = [&](int pictureRow, std::vector<std::uint32_t>& row) {
    row.resize(static_cast<std::size_t>(width));
    const QRgb* in = reinterpret_cast<const QRgb*>(picture.constScanLine(pictureRow));
    const int* near = columns_.near.data() + targetRect.left();
    const int* far = columns_.far.data() + targetRect.left();
    const std::uint32_t* weight = columns_.weight.data() + targetRect.left();
    for (int x = 0; x < width; ++x) row[x] = Blend(in[near[x]], in[far[x]], weight[x]);
  };
  int upperRow = -1;
  int lowerRow = -1;
  auto* line = reinterpret_cast<unsigned char*>(out);
  for (int y = 0; y < targetRect.height(); ++y, line += stride) {
    const int targetY = targetRect.top() + y;
    const int near = rows_.near[targetY];
    const int far = rows_.far[targetY];
    if (upperRow != near) {
      if (lowerRow == near) {
        std::swap(upper_, lower_);
        std::swap(upperRow, lowerRow);
      } else {
        stretch(near, upper_);
        upperRow = near;
      }
    }
    auto* row = reinterpret_cast<std::uint32_t*>(line);
    const std::uint32_t rowWeight = rows_.weight[targetY];
    if (rowWeight == 0) {
      std::copy_n(upper_.data(), width, row);
      continue;
    }
    if (lowerRow != far) {
      stretch(far, lower_);
      lowerRow = far;
    }
    for (int x = 0; x < width; ++x) row[x] = Blend(upper_[x], lower_[x], rowWeight);
  }
}
