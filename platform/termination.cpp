/*
 * Turns SIGTERM, SIGINT and SIGHUP into a flag, a signal number and a byte on a non-blocking pipe
 * that TerminationNotifier watches. InstallTerminationHandlers must run before a notifier is
 * built, or the notifier stays disabled.
 */
#include "platform/termination.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

#include "platform/shutdown_watchdog.h"

namespace {

volatile std::sig_atomic_t g_requested = 0;
volatile std::sig_atomic_t g_signal = 0;
int g_pipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int number) {
  g_requested = 1;
  // Only the first signal's number is kept; later ones leave it as it is.
  if (g_signal == 0) g_signal = number;
  // The event loop may never get to read the pipe when the display hangs.
  ArmShutdownWatchdog(number);
  if (g_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_pipe[1], &byte, 1);
  }
}

}  // namespace

void InstallTerminationHandlers() {
  // If pipe2 fails, both ends stay -1: the handler writes nothing and only the flag remains.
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

TerminationNotifier::TerminationNotifier(QObject* parent)
    : QObject(parent), notifier_(new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this)) {
  notifier_->setEnabled(g_pipe[0] >= 0);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char drain[64];
    // The pipe is emptied before the emit, so several bytes waiting give one signal.
    while (::read(g_pipe[0], drain, sizeof drain) > 0) {
    }
    emit terminationRequested();
  });
}
