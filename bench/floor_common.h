// What both floor programs (floor.c on X11, floor_wayland.c) share: the command line, the
// signals that end them, the wall clock.
#pragma once

#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static volatile sig_atomic_t stop_requested = 0;

static void on_signal(int sig) {
  (void)sig;
  stop_requested = 1;
}

static int64_t now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

// Reads "[seconds]" and blocks SIGTERM, SIGINT and SIGHUP outside ppoll, which waits with
// *during_wait: none is missed between a check and the wait. Returns when to end
// (INT64_MAX: at a signal), or -1 after printing the usage.
static int64_t floor_start(int argc, char** argv, const char* name, sigset_t* during_wait) {
  double limit_s = 0;
  if (argc > 2 || (argc == 2 && (limit_s = strtod(argv[1], NULL)) <= 0)) {
    fprintf(stderr, "usage: %s [seconds]\n", name);
    return -1;
  }
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGHUP);
  sigprocmask(SIG_BLOCK, &blocked, during_wait);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = on_signal;
  sigaction(SIGTERM, &action, NULL);
  sigaction(SIGINT, &action, NULL);
  sigaction(SIGHUP, &action, NULL);
  return limit_s > 0 ? now_ns() + (int64_t)(limit_s * 1e9) : INT64_MAX;
}
