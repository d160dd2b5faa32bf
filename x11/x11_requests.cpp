#include "x11/x11_requests.h"

#include <algorithm>

int RowsPerRequest(int width, std::uint32_t maxRequestBytes) {
  const std::uint32_t budget =
      std::min(maxRequestBytes > kPutImageHeaderBytes ? maxRequestBytes - kPutImageHeaderBytes : 0,
               kMaxPutBytes);
  const auto rowBytes = static_cast<std::uint32_t>(std::max(width, 1)) * 4u;
  return std::max(1, static_cast<int>(budget / rowBytes));
}

namespace {

// Sequence numbers wrap at 32 bits; those in flight are never half the range apart.
bool Before(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(a - b) < 0;
}

// Rows start on cache lines, wherever the server copies them from.
constexpr std::uint32_t kAlignment = 64;

}  // namespace

SegmentRing::SegmentRing(std::uint32_t bytes) : bytes_(bytes / kAlignment * kAlignment) {}

std::int64_t SegmentRing::Reserve(std::uint32_t bytes) {
  reserved_ = -1;
  const std::uint64_t size =
      (static_cast<std::uint64_t>(bytes) + kAlignment - 1) / kAlignment * kAlignment;
  if (size == 0 || size > bytes_) return -1;
  std::uint32_t begin = head_;
  if (spans_.empty()) {
    begin = 0;  // the pages used last, not new ones
  } else {
    const std::uint32_t oldest = spans_.front().begin;
    if (head_ > oldest) {  // in flight: [oldest, head_)
      if (head_ + size > bytes_) {
        if (size > oldest) return -1;
        begin = 0;
      }
    } else if (head_ + size > oldest) {  // in flight: [oldest, end) and [0, head_)
      return -1;
    }
  }
  reserved_ = begin;
  reservedEnd_ = begin + static_cast<std::uint32_t>(size);
  return begin;
}

void SegmentRing::Sent(std::uint32_t sequence) {
  if (reserved_ < 0) return;
  spans_.push_back({static_cast<std::uint32_t>(reserved_), reservedEnd_, sequence});
  unfenced_ += reservedEnd_ - static_cast<std::uint32_t>(reserved_);
  head_ = reservedEnd_;
  reserved_ = -1;
}

bool SegmentRing::WantsFence(bool starved) const {
  // Sooner would wake the saver more often; later would leave less room for the ticks
  // until the answer comes. Rectangles of at most a quarter of the ring therefore always
  // find room while less than half of it waits for a fence. Starved, with no fence on the
  // way, a fence is the only way back to the ring.
  if (unfenced_ == 0) return false;
  return unfenced_ >= bytes_ / 2 || (starved && fences_.empty());
}

void SegmentRing::FenceSent(std::uint32_t sequence) {
  fences_.push_back(sequence);
  unfenced_ = 0;
}

void SegmentRing::FenceAnswered() {
  if (fences_.empty()) return;
  const std::uint32_t fence = fences_.front();
  fences_.pop_front();
  while (!spans_.empty() && Before(spans_.front().sequence, fence)) spans_.pop_front();
}
