// How often the saver asks for a keyboard it could not grab.
#include "core/keyboard_grab.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The ticks (from 1) on which a keyboard that is never had is asked for.
std::vector<int> AskedOn(int ticks, int* said) {
  GrabSchedule schedule;
  std::vector<int> asked;
  for (int tick = 1; tick <= ticks; ++tick) {
    if (!schedule.Due()) continue;
    asked.push_back(tick);
    if (schedule.Failed()) ++*said;
  }
  return asked;
}

TEST(GrabSchedule, EveryTickAtFirstThenLessOftenButNeverGivenUp) {
  int said = 0;
  const std::vector<int> asked = AskedOn(40, &said);
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 12, 20, 30, 40}));
  EXPECT_EQ(said, 1);

  said = 0;
  const std::vector<int> hours = AskedOn(12 * 3600, &said);  // an hour at 300 ms
  EXPECT_EQ(said, 1);
  ASSERT_GE(hours.size(), 2u);
  for (std::size_t i = 1; i < hours.size(); ++i) {
    ASSERT_LE(hours[i] - hours[i - 1], 10) << "a gap of more than three seconds at " << hours[i];
  }
  EXPECT_GE(hours.back(), 12 * 3600 - 10);
}

TEST(GrabSchedule, DelayGrowsToACap) {
  const int expected[] = {1, 1, 1, 1, 1, 1, 2, 4, 8, 10, 10, 10};
  for (int failures = 0; failures < 12; ++failures) {
    EXPECT_EQ(GrabSchedule::DelayTicks(failures), expected[failures]) << failures;
  }
  EXPECT_EQ(GrabSchedule::DelayTicks(1'000'000), 10);
}

}  // namespace
