#pragma once

#include <cstdint>
#include <string>

#include "core/mode.h"

// The saver full screen, straight on the X server or the Wayland compositor with a loop of
// its own, until it closes. The exit code.
int RunSaver(const std::string& settingsFile);

// The saver drawn into a host's window (0: the root window) until a termination signal,
// with the settings file's record as the host's switches change it; the file is only read.
int RunHosted(const std::string& settingsFile, const HostSettings& host, std::uint32_t window);

// A settings file reached through a link someone else could turn is neither read nor
// written; the run goes on without it, and one line on standard error says why.
void SayWhenTheSettingsAreNotOurs(const std::string& settingsFile);
