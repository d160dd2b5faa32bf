#pragma once

#include <string>

// True when files can be created in folder by this process (a read-only mount or a
// system folder of another owner says no).
bool FolderIsWritable(const std::string& folder);

// The user's own configuration folder for this program (~/.config/dualclock on Linux);
// empty when the system names none.
std::string UserConfigFolder();

// Creates folder and its parents as needed; false, with reason, when that fails.
bool MakeFolder(const std::string& folder, std::string* reason);
