#pragma once

#include <string>

struct xcb_connection_t;

// Why no window can be shown, in words for a person; empty when the display that the
// toolkit will use can be reached, or when that is the toolkit's own business (an
// offscreen or other platform named in QT_QPA_PLATFORM). Checked before the toolkit
// starts, whose own report ends with advice to reinstall.
std::string DisplayProblem(bool keepX = false);

// The connection to the X server that DisplayProblem(true) made, kept for the saver rather
// than connecting a second time; a null connection when it kept none. The taker owns it.
struct CheckedX {
  xcb_connection_t* connection = nullptr;
  int screen = 0;
};
CheckedX TakeCheckedX();
// Closes a kept connection nobody took.
void DropCheckedX();

// The same from given environment values (any may be null), with the connection attempts
// left to the caller's functions.
struct DisplayEnvironment {
  const char* qpaPlatform = nullptr;
  const char* display = nullptr;
  const char* waylandDisplay = nullptr;
  const char* runtimeDir = nullptr;
};
std::string DisplayProblem(const DisplayEnvironment& env, bool (*canConnectX)(const char*),
                           bool (*canConnectWayland)(const std::string& socket));
