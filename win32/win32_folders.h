#pragma once

#include <string>

// True when this process can create a file in folder, found out by creating one: the
// folder's access rules, its read-only attribute and the drive's all count, as they would
// for the program's own files.
bool FolderIsWritable(const std::string& folder);

// True when no other ordinary account can write folder, so that nobody else can put a
// settings file or a lock file beside the program: its owner and every entry of its access
// list that grants a write right name this user or the system's own accounts (SYSTEM,
// Administrators, TrustedInstaller), which count as root does on Linux. A folder without an
// access list, or one that cannot be read, is not the user's own.
bool FolderIsOwn(const std::string& folder);

// The user's roaming application data folder (%APPDATA%) with "\dualclock" added; empty
// when the system names none.
std::string UserDataFolder();

// Creates folder and its parents as needed; false, with the system's reason, when that fails.
bool MakeFolders(const std::string& folder, std::string* reason);
