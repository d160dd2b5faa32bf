#include "core/keyboard_grab.h"

#include <algorithm>

namespace {
// The window is usually on the screen within these; a failure after them is real.
constexpr int kEveryTickFailures = 5;
// At 300 ms a tick, about three seconds.
constexpr int kLongestDelayTicks = 10;
// Said once the asks are about a second apart (some four seconds in).
constexpr int kSayAfterFailures = 8;
}  // namespace

bool GrabSchedule::Due() {
  if (wait_ > 0) {
    --wait_;
    return false;
  }
  return true;
}

bool GrabSchedule::Failed() {
  if (failures_ < kSayAfterFailures + 1) ++failures_;
  wait_ = DelayTicks(failures_) - 1;
  return failures_ == kSayAfterFailures;
}

int GrabSchedule::DelayTicks(int failures) {
  if (failures <= kEveryTickFailures) return 1;
  const int doublings = std::min(failures - kEveryTickFailures, 4);
  return std::min(1 << doublings, kLongestDelayTicks);
}
