#include "core/second_schedule.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr std::int64_t kSecondNs = 1'000'000'000;

std::int64_t FloorSecond(std::int64_t ns) {
  return ns >= 0 ? ns / kSecondNs : -((-ns + kSecondNs - 1) / kSecondNs);
}

}  // namespace

std::int64_t SecondSchedule::NextWaitNs(std::int64_t realtimeNs) {
  const std::int64_t second = FloorSecond(realtimeNs);
  // Woken but the clock is still in the second it was waited out of: it stands still or
  // runs slow. Aiming at the next second again would wake at once, over and over. (Further
  // back, it was set back: that is followed.)
  if (aimedSecond_ && second == *aimedSecond_ - 1) return kMaxWaitNs;
  aimedSecond_ = second + 1;
  return std::min(kMaxWaitNs, (second + 1) * kSecondNs + kMarginNs - realtimeNs);
}

std::int64_t RealtimeNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}
