/*
 * Records SIGTERM, SIGINT and SIGHUP in flags and wakes an event loop through a self-pipe. The
 * handler also arms the shutdown watchdog.
 */
#include "posix/termination.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "posix/shutdown_watchdog.h"

namespace {

volatile std::sig_atomic_t g_requested = 0;
volatile std::sig_atomic_t g_signal = 0;
int g_pipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int number) {
  g_requested = 1;
  // Only the first signal is kept.
  if (g_signal == 0) g_signal = number;
  // The event loop may never get to read the pipe when the display hangs.
  ArmShutdownWatchdog(number);
  // The pipe is non-blocking, so a full pipe makes write fail instead of blocking the handler.
  if (g_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_pipe[1], &byte, 1);
  }
}

}  // namespace

void InstallTerminationHandlers() {
  // Created once; if pipe2 fails, both ends stay -1 and only the flags report the request.
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

bool TerminationRequested() {
  return g_requested != 0;
}

int TerminationSignal() {
  return g_signal;
}

void EndByTerminationSignal() {
  EndBySignal(g_signal);
}

int TerminationFd() {
  return g_pipe[0];
}

void DrainTerminationFd() {
  char drain[64];
  while (g_pipe[0] >= 0 && ::read(g_pipe[0], drain, sizeof drain) > 0) {
  }
}
