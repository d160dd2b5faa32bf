// When the armed saver wakes: just after each second of the real-time clock, never
// chasing a clock that stands still, never waiting more than a second.
#include "core/second_schedule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Nanoseconds per millisecond and per second. kT is a whole second, so kT % kS == 0, and it still
// fits in int64.
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kS = 1'000'000'000;
constexpr std::int64_t kT = 1'765'000'000 * kS;  // some whole second

// One clock reading given to NextWaitNs and the wait it must return.
struct Reading {
  std::int64_t realtimeNs;
  std::int64_t waitNs;
};

struct ScheduleCase {
  const char* name;
  std::vector<Reading> readings;  // one schedule, reading after reading
};

TEST(SecondSchedule, WaitsFollowTheClockJustRead) {
  // Worked through the first case: at kT + 300 ms the next second is 700 ms away, plus the margin.
  // At kT + 1 s + m + 1 ms it is kS - m - 1 ms, plus m.
  const std::int64_t m = SecondSchedule::kMarginNs;
  const ScheduleCase cases[] = {
      {"mid-second, then on each second",
       {{kT + 300 * kMs, 700 * kMs + m},
        {kT + kS + m + 1 * kMs, kS - 1 * kMs},
        {kT + 2 * kS + m, kS}}},
      {"on the second itself: capped, yet past the next", {{kT, kS}, {kT + kS, kS}}},
      {"just before a second", {{kT + kS - 1 * kMs, 1 * kMs + m}}},
      {"a clock that stands still just before a second is not chased",
       {{kT + kS - 100, 100 + m}, {kT + kS - 100, kS}, {kT + kS - 100, kS}}},
      {"a clock that stands still mid-second",
       {{kT + 500 * kMs, 500 * kMs + m}, {kT + 500 * kMs, kS}, {kT + 500 * kMs, kS}}},
      {"a clock set forward",
       {{kT + 100 * kMs, 900 * kMs + m}, {kT + 3600 * kS + 250 * kMs, 750 * kMs + m}}},
      {"a clock set back by an hour",
       {{kT + 100 * kMs, 900 * kMs + m}, {kT - 3600 * kS + 400 * kMs, 600 * kMs + m}}},
      {"before 1970", {{-500 * kMs, 500 * kMs + m}, {m, kS}}},
  };
  for (const ScheduleCase& c : cases) {
    // A fresh schedule for each case: the still-clock cases show that an unchanged reading is
    // answered with a full second.
    SecondSchedule s;
    for (std::size_t i = 0; i < c.readings.size(); ++i) {
      EXPECT_EQ(s.NextWaitNs(c.readings[i].realtimeNs), c.readings[i].waitNs)
          << c.name << ", reading " << i;
    }
  }
}

// After ClockChanged, the same frozen reading again waits for its second: 100 ns plus the margin.
TEST(SecondSchedule, ASetClockIsTakenAsItComes) {
  SecondSchedule s;
  const std::int64_t frozen = kT + kS - 100;
  s.NextWaitNs(frozen);
  EXPECT_EQ(s.NextWaitNs(frozen), SecondSchedule::kMaxWaitNs);
  s.ClockChanged();
  EXPECT_EQ(s.NextWaitNs(frozen), 100 + SecondSchedule::kMarginNs);
}

}  // namespace
