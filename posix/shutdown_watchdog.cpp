/*
 * A one-shot SIGALRM deadline run by the state in g_state. Prepare installs the handler and sets
 * Prepared; the start deadline moves between Prepared and Starting; arming moves Prepared or
 * Starting to Armed; disarming sets Done, from which no compare-exchange starts. Compare-exchanges
 * let the main thread and a signal handler race without both arming. The handler acts only in
 * Starting or Armed: it removes the lock file, writes one line and ends the process.
 */
#include "posix/shutdown_watchdog.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

enum State : int { Idle, Prepared, Starting, Armed, Done };

std::atomic<int> g_state{Idle};
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");
// Written by PrepareShutdownWatchdog, before the handler it installs can run.
unsigned g_seconds = 0;
bool g_endBySignal = false;
// Only the first nonzero termination signal is kept: the exchange succeeds only from 0.
std::atomic<int> g_signal{0};
// The path is copied before the handler can run, which must not allocate.
char g_lockPath[4096];

constexpr char Message[] =
    "dualclock: the window system did not let the program end in time; ended without it\n";
std::atomic<DeadlineCleanup> g_cleanup{nullptr};
// Written before the deadline can pass.
char g_startMessage[128];

extern "C" void OnDeadline(int) {
  const int state = g_state.load();
  // An alarm that fires after disarming, or while merely Prepared, does nothing.
  if (state != Armed && state != Starting) return;
  if (g_lockPath[0] != '\0') ::unlink(g_lockPath);
  const char* message = state == Starting ? g_startMessage : Message;
  if (const DeadlineCleanup cleanup = g_cleanup.load()) {
    // A null result from the cleanup keeps the usual line.
    if (const char* instead = cleanup()) message = instead;
  }
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message, std::strlen(message));
  if (g_endBySignal && g_signal.load() != 0) EndBySignal(g_signal.load());
  ::_exit(1);
}

}  // namespace

void PrepareShutdownWatchdog(const std::string& lockPath, unsigned seconds, bool endBySignal) {
  g_endBySignal = endBySignal;
  if (lockPath.size() >= sizeof g_lockPath) {
    g_lockPath[0] = '\0';  // too long to copy: still ends the process, leaves the file
  } else {
    std::memcpy(g_lockPath, lockPath.c_str(), lockPath.size() + 1);
  }
  g_seconds = seconds;
  struct sigaction action {};
  action.sa_handler = OnDeadline;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  g_state.store(Prepared);
}

void ArmShutdownWatchdog(int terminationSignal) noexcept {
  int none = 0;
  if (terminationSignal != 0) g_signal.compare_exchange_strong(none, terminationSignal);
  int expected = Prepared;
  if (g_state.compare_exchange_strong(expected, Armed)) {
    ::alarm(g_seconds);
    return;
  }
  // Ending while still connecting: whichever deadline comes first.
  expected = Starting;
  if (g_state.compare_exchange_strong(expected, Armed)) {
    // Reads what is left of the start deadline and keeps the earlier one: 3 seconds left against a
    // 10-second limit keeps 3, while 0 (nothing pending) takes the full 10.
    const unsigned left = ::alarm(0);
    ::alarm(left != 0 && left < g_seconds ? left : g_seconds);
  }
}

void SetDeadlineCleanup(DeadlineCleanup cleanup) noexcept {
  g_cleanup.store(cleanup);
}

void ArmStartDeadline(unsigned seconds) {
  std::snprintf(g_startMessage, sizeof g_startMessage,
                "dualclock: the display did not answer within %u seconds\n", seconds);
  int expected = Prepared;
  // Only from Prepared: ignored once armed or done.
  if (g_state.compare_exchange_strong(expected, Starting)) ::alarm(seconds);
}

void DisarmStartDeadline() noexcept {
  int expected = Starting;
  // Goes back only if no termination armed the watchdog meanwhile, so a shutdown deadline is never
  // cancelled here.
  if (g_state.compare_exchange_strong(expected, Prepared)) ::alarm(0);
}

bool ShutdownWatchdogArmed() noexcept {
  return g_state.load() == Armed;
}

void DisarmShutdownWatchdog() noexcept {
  g_state.store(Done);
  ::alarm(0);
}

// The default action is restored and the signal unblocked, since it may be blocked inside its own
// handler, so raise ends the process by it. A signal whose default is to ignore returns, and
// _exit(1) follows.
void EndBySignal(int number) noexcept {
  if (number > 0) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(number, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(number);
  }
  ::_exit(1);
}
