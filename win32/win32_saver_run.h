#pragma once

#include <string>

// Runs the saver full screen (preview 0) or inside the preview's window, with the settings
// the file holds; the exit status.
int RunWin32Saver(const std::string& settingsFile, unsigned long long preview);
