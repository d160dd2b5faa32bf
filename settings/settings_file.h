#pragma once

#include <string>

#include "settings/settings_format.h"

// The settings file on disk, at the path its caller names.

// What the file holds; a file that cannot be read holds nothing (every line absent).
// Reading stops after the third line.
SettingsRecord ReadSettingsFile(const std::string& path);

struct SaveResult {
  bool ok = false;
  std::string error;  // the reason, in words, when !ok (UTF-8)
};

// Replaces the file in one step: on failure the old file stays as it was.
SaveResult WriteSettingsFile(const std::string& path, const SettingsRecord& record);
