#pragma once

#include <cstdint>
#include <string>

#include "core/mode.h"

// The saver full screen until it closes; on X11 and on Wayland straight on the server or
// compositor with a loop of its own, elsewhere in a Qt window. The exit code.
int RunSaver(const std::string& settingsFile, int& argc, char** argv);

// The saver drawn into a host's window (0: the root window) until a termination signal,
// with the settings file's record as the host's switches change it; the file is only read.
int RunHosted(const std::string& settingsFile, const HostSettings& host, std::uint32_t window,
              int& argc, char** argv);
