#include "wayland/wayland_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <utility>

namespace {

std::int64_t MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

WaylandTimer::~WaylandTimer() {
  if (fd_ >= 0) ::close(fd_);
}

void WaylandTimer::Set(int intervalMs, bool enabled) {
  onSecond_ = false;
  const bool starts = enabled && (!enabled_ || intervalMs != intervalMs_);
  intervalMs_ = intervalMs;
  enabled_ = enabled;
  if (starts) deadlineNs_ = MonotonicNs() + static_cast<std::int64_t>(intervalMs) * 1'000'000;
}

void WaylandTimer::SetOnSecond() {
  onSecond_ = true;
  if (fd_ < 0) fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
}

int WaylandTimer::TimeoutMs() const {
  if (!enabled_ || Fd() >= 0) return -1;
  const std::int64_t left = deadlineNs_ - MonotonicNs();
  // Rounded up: waking a little early would only mean a second wake-up.
  return left <= 0 ? 0 : static_cast<int>((left + 999'999) / 1'000'000);
}

void WaylandTimer::Drain() {
  std::uint64_t expirations = 0;
  if (::read(fd_, &expirations, sizeof expirations) > 0) {
    fired_ = true;
  } else if (errno == ECANCELED) {
    // The clock was set: the hands show the new time now, and the seconds go on from it.
    seconds_.ClockChanged();
    fired_ = true;
  }
}

bool WaylandTimer::Due() {
  if (!enabled_) return false;
  if (Fd() >= 0) return std::exchange(fired_, false);
  const std::int64_t now = MonotonicNs();
  if (now < deadlineNs_) return false;
  const std::int64_t interval = static_cast<std::int64_t>(intervalMs_) * 1'000'000;
  deadlineNs_ += interval;
  // After a stall the timer goes on from now rather than catching up.
  if (deadlineNs_ <= now) deadlineNs_ = now + interval;
  return true;
}

void WaylandTimer::Ticked(std::int64_t realtimeNs) {
  if (!enabled_ || !onSecond_) return;
  const std::int64_t waitNs = seconds_.NextWaitNs(realtimeNs);
  if (fd_ < 0 || !Arm(realtimeNs + waitNs)) {
    // Without the descriptor only each wait's cap follows a clock that was set.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    deadlineNs_ = MonotonicNs() + waitNs;
  }
}

// Set on the real-time clock itself, the timer comes due at the second even when the clock
// is slewed meanwhile, and is cancelled when it is set.
bool WaylandTimer::Arm(std::int64_t realtimeNs) {
  itimerspec at{};
  at.it_value.tv_sec = static_cast<time_t>(realtimeNs / 1'000'000'000);
  at.it_value.tv_nsec = static_cast<long>(realtimeNs % 1'000'000'000);
  return ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) == 0;
}
