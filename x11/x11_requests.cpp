#include "x11/x11_requests.h"

#include <algorithm>

namespace {

std::int64_t Area(const QRect& r) {
  return static_cast<std::int64_t>(r.width()) * r.height();
}

}  // namespace

int RowsPerRequest(int width, std::uint32_t maxRequestBytes) {
  const std::uint32_t budget =
      std::min(maxRequestBytes > kPutImageHeaderBytes ? maxRequestBytes - kPutImageHeaderBytes : 0,
               kMaxPutBytes);
  const auto rowBytes = static_cast<std::uint32_t>(std::max(width, 1)) * 4u;
  return std::max(1, static_cast<int>(budget / rowBytes));
}

std::vector<QRect> CoalesceRects(const std::vector<QRect>& rects, std::int64_t requestCostPixels) {
  std::vector<QRect> boxes;
  for (const QRect& r : rects) {
    if (!r.isEmpty()) boxes.push_back(r);
  }
  // Each merge saves a request and adds at most its cost in pixels, so the waste stays
  // bounded by the requests saved. Overlapping boxes merge the more readily: their common
  // pixels would otherwise go twice.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      for (std::size_t j = i + 1; j < boxes.size();) {
        const QRect joined = boxes[i] | boxes[j];
        if (Area(joined) <= Area(boxes[i]) + Area(boxes[j]) + requestCostPixels) {
          boxes[i] = joined;
          boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        } else {
          ++j;
        }
      }
    }
  }
  return boxes;
}
