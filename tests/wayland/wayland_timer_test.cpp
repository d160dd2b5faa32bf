#include "wayland/wayland_timer.h"

#include <gtest/gtest.h>
#include <poll.h>

namespace {

constexpr std::int64_t kSecondNs = 1'000'000'000;

// Waits for the timer as the saver's loop does; false when it did not come within the time.
bool WaitFor(WaylandTimer& timer, int timeoutMs) {
  pollfd fd{timer.Fd(), POLLIN, 0};
  const int wait = timer.TimeoutMs() >= 0 ? timer.TimeoutMs() : timeoutMs;
  if (::poll(&fd, 1, wait) < 0) return false;
  if (fd.revents != 0) timer.Drain();
  return timer.Due();
}

TEST(WaylandTimer, RepeatsEveryIntervalUntilDisabled) {
  WaylandTimer timer;
  timer.Set(50, true);
  EXPECT_EQ(timer.Fd(), -1);
  EXPECT_GT(timer.TimeoutMs(), 0);
  EXPECT_LE(timer.TimeoutMs(), 50);
  EXPECT_FALSE(timer.Due());
  ASSERT_TRUE(WaitFor(timer, 1000));
  ASSERT_TRUE(WaitFor(timer, 1000));
  timer.Set(50, false);
  EXPECT_EQ(timer.TimeoutMs(), -1);
  EXPECT_FALSE(timer.Due());
}

// On the second, each tick comes just after a whole second of the real-time clock, woken by
// the descriptor rather than by a timeout.
TEST(WaylandTimer, OnTheSecondComesJustAfterEachWholeSecond) {
  WaylandTimer timer;
  timer.Set(300, true);
  timer.SetOnSecond();
  timer.Ticked(RealtimeNowNs());  // the tick that switched
  ASSERT_GE(timer.Fd(), 0);
  EXPECT_EQ(timer.TimeoutMs(), -1);
  for (int tick = 0; tick < 2; ++tick) {
    ASSERT_TRUE(WaitFor(timer, 1500)) << "tick " << tick;
    const std::int64_t now = RealtimeNowNs();
    EXPECT_GE(now % kSecondNs, SecondSchedule::kMarginNs) << "before the second";
    EXPECT_LT(now % kSecondNs, 100'000'000) << "long after the second";
    EXPECT_FALSE(timer.Due()) << "one wake-up, one tick";
    timer.Ticked(now);
  }
}

}  // namespace
