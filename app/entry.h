#pragma once

#include <string>

#include "core/mode.h"

// What the two Linux programs share from the command line to the lock's release: the
// answers that touch no file, the host's run without a lock, and the lock around a window.
// Each program brings the windows it shows.
struct EntryRoom {
  // Before the settings folder or the lock is touched: a program that hands the request
  // on (and does not return) or returns to run it here.
  void (*handOver)(const Request& request, const std::string& executable, char** argv) = nullptr;
  // The saver or the dialog, with the lock held and the display checked; the exit status.
  int (*runWindow)(Request::Action action, const std::string& settingsFile, int& argc,
                   char** argv) = nullptr;
  // The executable whose name and folder the lock and settings files take; by default the
  // running program.
  std::string (*executable)(const char* argv0) = nullptr;
  // Whether runWindow takes the display check's X connection (TakeCheckedX); otherwise it is
  // closed before runWindow starts.
  bool takesCheckedX = false;
};

int RunEntry(int argc, char** argv, const EntryRoom& room);

// Removes the lock of this run, if any; for a toolkit's fatal error.
void ReleaseRunLock();

// One line on standard error, "dualclock: " first.
void Report(const std::string& what);
