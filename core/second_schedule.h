#pragma once

#include <cstdint>
#include <optional>

// When the saver's timer comes round once the hands can only change with the wall-clock
// second: just after each whole second of the real-time clock. Each wait is worked out from
// the clock as just read, so a clock that stands still or was set is followed rather than
// waited out or chased.
class SecondSchedule {
 public:
  // Past the second, so that the clock read on waking already shows it.
  static constexpr std::int64_t kMarginNs = 2'000'000;
  // No wait is longer: a clock that jumps or stands still costs at most this.
  static constexpr std::int64_t kMaxWaitNs = 1'000'000'000;

  // How long to wait after a wake-up that read the real-time clock at `realtimeNs`
  // (nanoseconds since the epoch).
  std::int64_t NextWaitNs(std::int64_t realtimeNs);

  // The clock was set: the next reading is taken as it comes.
  void ClockChanged() { aimedSecond_.reset(); }

 private:
  std::optional<std::int64_t> aimedSecond_;  // the second the last wait was meant to reach
};

// The real-time clock, in nanoseconds since the epoch.
std::int64_t RealtimeNowNs();
