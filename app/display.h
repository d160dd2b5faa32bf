#pragma once

#include <string>

// Why no window can be shown, in words for a person; empty when the display that the
// toolkit will use can be reached, or when that is the toolkit's own business (an
// offscreen or other platform named in QT_QPA_PLATFORM). Checked before the toolkit
// starts, whose own report ends with advice to reinstall.
std::string DisplayProblem();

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
