#pragma once

#include <cstddef>
#include <string>

#include "core/settings_format.h"

// The settings file on disk, at the path its caller names (bytes, as the system takes them).

// A file larger than this is not read at all: far above any caption a person types or a
// screen can show, well below what would cost noticeable time or memory to read.
inline constexpr std::size_t SettingsFileLimit = std::size_t{64} << 20;

// What the file holds. A file that cannot be read holds nothing (every line absent): a
// missing one, a folder, a FIFO, a device, anything but a regular file, one larger than
// SettingsFileLimit, one reached through a link that is not the user's own (below).
// Reading stops after the third line.
SettingsRecord ReadSettingsFile(const std::string& path);

struct SaveResult {
  bool ok = false;
  std::string error;  // the reason, in words, when !ok
};

// Replaces the file in one step: on failure the old file stays as it was. Symbolic links
// on the way are followed, and the last one's target replaced, only while every one of
// them belongs to the user or root and lies in a folder that does too and nobody else can
// write; otherwise the save is refused, as the file is not read either. A record whose
// texts hold a line break is refused, as it would change the lines that follow.
SaveResult WriteSettingsFile(const std::string& path, const SettingsRecord& record);

// The process must end at once (a deadline in a signal handler) while a save may be under
// way: removes that save's temporary file, so that only the old file stays. True when a
// save was abandoned. Safe in a signal handler.
bool AbandonSaveInProgress() noexcept;
