#pragma once

#include <string>

// True when this process can create files in folder and nobody else but root can: a
// folder others can write (/tmp, or a group's shared folder) lets them put links or FIFOs
// at our files' names. It belongs to the user or root; a group that may write it is the
// user's own private group.
bool FolderIsWritableAndNotShared(const std::string& folder);

// The user's own configuration folder for this program: $XDG_CONFIG_HOME/dualclock when
// that is an absolute path, else HOME's .config/dualclock, HOME taken from the account
// when the environment has none. Empty when no home can be found.
std::string UserConfigFolder();
// The same from given values; any of them may be null.
std::string UserConfigFolder(const char* xdgConfigHome, const char* home, const char* accountHome);

// Creates folder and its parents as needed; false, with reason, when that fails.
bool MakeFolder(const std::string& folder, std::string* reason);
