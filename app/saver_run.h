#pragma once

#include <cstdint>
#include <string>

// The saver full screen until it closes; on X11 straight on the server with a loop of its
// own, elsewhere in a Qt window. The exit code.
int RunSaver(const std::string& settingsFile, int& argc, char** argv);

// The saver drawn into a host's window (0: the root window) until a termination signal.
int RunHosted(const std::string& settingsFile, std::uint32_t window, int& argc, char** argv);
