#pragma once

#include <cstdint>

#include "core/second_schedule.h"

// The saver's repeating timer for a loop of its own: every so many milliseconds, waited out
// in poll()'s timeout; or, once on the second, a timer descriptor on the real-time clock set
// for just after the next whole second, which also wakes when the clock is set.
class WaylandTimer {
 public:
  WaylandTimer() = default;
  ~WaylandTimer();
  WaylandTimer(const WaylandTimer&) = delete;
  WaylandTimer& operator=(const WaylandTimer&) = delete;

  void Set(int intervalMs, bool enabled);
  // From the next tick on; Set ends it.
  void SetOnSecond();

  // What poll() waits on: the descriptor (-1 when none) and the timeout (-1: none).
  int Fd() const { return onSecond_ && enabled_ ? fd_ : -1; }
  int TimeoutMs() const;

  // The descriptor woke poll(): read it empty.
  void Drain();

  // Whether a tick is due now; if so, the next one is scheduled.
  bool Due();
  // After the tick, with the real-time clock as read before it: on the second, the next one
  // just after the next whole second.
  void Ticked(std::int64_t realtimeNs);

 private:
  bool Arm(std::int64_t realtimeNs);

  int intervalMs_ = 0;
  bool enabled_ = false;
  bool onSecond_ = false;
  std::int64_t deadlineNs_ = 0;  // CLOCK_MONOTONIC, while not on the second
  bool fired_ = false;           // the descriptor expired or the clock was set
  int fd_ = -1;
  SecondSchedule seconds_;
};
