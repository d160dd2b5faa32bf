#pragma once

#include <string>

// The settings dialog of the Windows program, modal, owned by owner (a window handle as
// the host passes it; 0 or a handle that names no window: none). Loads from and saves to
// settingsFile. OK and Enter save and close; a failed save is reported and the dialog
// stays open; Escape, Abbruch and the close box close without saving. True when saved.
bool RunSettingsDialog(const std::string& settingsFile, unsigned long long owner);
