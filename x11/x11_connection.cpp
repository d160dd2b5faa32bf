#include "x11/x11_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/shm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

std::unique_ptr<X11Connection> X11Connection::Open(std::string* error, xcb_connection_t* made,
                                                   int screenNumber) {
  xcb_connection_t* connection = made != nullptr ? made : xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    *error = "cannot connect to the X server";
    return nullptr;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    xcb_disconnect(connection);
    *error = "the X server has no such screen";
    return nullptr;
  }
  // What the saver asks of the server before its first picture, asked at once rather than
  // a round trip each.
  xcb_prefetch_extension_data(connection, &xcb_shm_id);
  xcb_prefetch_extension_data(connection, &xcb_randr_id);
  xcb_prefetch_maximum_request_length(connection);
  return std::unique_ptr<X11Connection>(new X11Connection(connection, screens.data));
}

X11Connection::X11Connection(xcb_connection_t* connection, xcb_screen_t* screen)
    : connection_(connection), screen_(screen) {
  // poll() calls a local socket writable only while at most a quarter of its send buffer
  // waits for the reader, and xcb polls before each write: with the default buffer a tick
  // at 3840 x 2160 (some 110 KB) waits for the server part way, a wake-up each time. The
  // kernel caps this at net.core.wmem_max. Ticks by PutImage need it, not those through
  // shared memory.
  const int fd = xcb_get_file_descriptor(connection_);
  int sendBuffer = 0;
  socklen_t size = sizeof sendBuffer;
  constexpr int kSendBuffer = 1 << 20;
  if (::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, &size) == 0 &&
      sendBuffer < kSendBuffer) {
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
  }
  if (DebugRequested(std::getenv("DUALCLOCK_DEBUG"))) errors_.emplace();
}

X11Connection::~X11Connection() {
  if (clockChanges_ >= 0) ::close(clockChanges_);
  xcb_flush(connection_);
  xcb_disconnect(connection_);
}

void X11Connection::SetTimerOnSecond() {
  timerOnSecond_ = true;
  if (clockChanges_ < 0) WatchClockChanges();
}

// A timer that never comes due but is cancelled, and its descriptor made readable, whenever
// the real-time clock is set (by hand, by NTP stepping it, on resuming from suspend).
void X11Connection::WatchClockChanges() {
  if (clockChanges_ < 0)
    clockChanges_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (clockChanges_ < 0) return;  // then each wait's cap is all that follows a jump
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  itimerspec never{};
  never.it_value.tv_sec = now.tv_sec + 100L * 365 * 24 * 3600;
  if (::timerfd_settime(clockChanges_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &never,
                        nullptr) != 0) {
    ::close(clockChanges_);
    clockChanges_ = -1;
  }
}

void X11Connection::SetTimer(int intervalMs, bool enabled) {
  timerOnSecond_ = false;
  const bool starts = enabled && (!timerEnabled_ || intervalMs != timerIntervalMs_);
  timerIntervalMs_ = intervalMs;
  timerEnabled_ = enabled;
  if (starts) deadlineNs_ = NowNs() + static_cast<std::int64_t>(intervalMs) * 1'000'000;
}

int X11Connection::Run(int terminationFd, X11EventHandler& handler) {
  terminationFd_ = terminationFd;
  handler_ = &handler;
  const int status = RunLoop(*this);
  handler_ = nullptr;
  if (!serverGone_) xcb_flush(connection_);
  return status;
}

void X11Connection::Dispatch(const xcb_generic_event_t* event) {
  if ((event->response_type & 0x7F) != 0) {
    if (handler_ != nullptr) handler_->Handle(event);
    return;
  }
  // Errors of requests whose replies nobody waits for.
  if (!errors_) return;
  const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
  if (const auto line = errors_->Note(error->error_code, error->major_code, error->minor_code)) {
    std::fprintf(stderr, "dualclock: %s\n", line->c_str());
  }
}

bool X11Connection::Broken() {
  if (xcb_connection_has_error(connection_) == 0) return false;
  serverGone_ = true;
  closed_ = true;
  return true;
}

void X11Connection::DispatchIncoming() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    Dispatch(event);
    std::free(event);
  }
}

bool X11Connection::DispatchQueued() {
  bool any = false;
  while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) {
    any = true;
    Dispatch(event);
    std::free(event);
  }
  return any;
}

void X11Connection::Flush() {
  xcb_flush(connection_);
}

int X11Connection::TimeoutMs() {
  if (!timerEnabled_) return -1;
  const std::int64_t left = deadlineNs_ - NowNs();
  // Rounded up: waking a little early would only mean a second wake-up.
  return left <= 0 ? 0 : static_cast<int>((left + 999'999) / 1'000'000);
}

LoopSteps::Wake X11Connection::Wait(int timeoutMs) {
  // poll() passes over the descriptors that are -1.
  pollfd fds[3] = {{xcb_get_file_descriptor(connection_), POLLIN, 0},
                   {terminationFd_, POLLIN, 0},
                   {timerOnSecond_ ? clockChanges_ : -1, POLLIN, 0}};
  const int ready = ::poll(fds, 3, timeoutMs);
  if (ready < 0 && errno != EINTR) return Wake::Failed;
  if (ready <= 0) return Wake::Timeout;
  if ((fds[1].revents & POLLIN) != 0) {
    char drain[64];
    while (::read(terminationFd_, drain, sizeof drain) > 0) {
    }
    return Wake::Termination;
  }
  if (fds[2].revents != 0) {
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t cancelled =
        ::read(clockChanges_, &expirations, sizeof expirations);
    WatchClockChanges();
    // The hands show the new time now, and the seconds go on from it.
    seconds_.ClockChanged();
    deadlineNs_ = NowNs();
  }
  return fds[0].revents != 0 ? Wake::Input : Wake::Timeout;
}

void X11Connection::Terminate() {
  if (handler_ != nullptr) handler_->Terminate();
  closed_ = true;
}

void X11Connection::TickIfDue() {
  if (!timerEnabled_ || NowNs() < deadlineNs_) return;
  const std::int64_t interval = static_cast<std::int64_t>(timerIntervalMs_) * 1'000'000;
  deadlineNs_ += interval;
  // After a stall the timer goes on from now rather than catching up.
  if (deadlineNs_ <= NowNs()) deadlineNs_ = NowNs() + interval;
  // Read before the tick paints: a second that begins while it paints is still shown.
  const std::int64_t realtime = RealtimeNowNs();
  const std::int64_t monotonic = NowNs();
  if (handler_ != nullptr) handler_->Tick();
  // This tick may be the one that switched.
  if (timerEnabled_ && timerOnSecond_) deadlineNs_ = monotonic + seconds_.NextWaitNs(realtime);
}
