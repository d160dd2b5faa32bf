#pragma once

#include <string>

// True when nobody but the user and root can write folder: a folder others can write
// (/tmp, a group's shared folder, one whose access list names another user or a group)
// lets them put links or FIFOs at our files' names. It belongs to the user or root; a
// group that may write it is the user's own private group.
bool FolderIsNotShared(const std::string& folder);

// The same, and this process can create files in it.
bool FolderIsWritableAndNotShared(const std::string& folder);

// The user's own configuration folder for this program: $XDG_CONFIG_HOME/dualclock when
// that is an absolute path, else HOME's .config/dualclock, HOME taken from the account
// when the environment has none. Empty when no home can be found.
std::string UserConfigFolder();
// The same from given values; any of them may be null.
std::string UserConfigFolder(const char* xdgConfigHome, const char* home, const char* accountHome);

// Creates folder and its parents as needed; false, with reason, when that fails.
bool MakeFolder(const std::string& folder, std::string* reason);
