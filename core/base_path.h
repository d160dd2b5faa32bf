#pragma once

#include <string>
#include <string_view>

// Stem of every file name of the program: the executable's path with its extension
// replaced by "in1". Set once at start, before any window exists.
extern std::string BasePath;

// Only the file name part is searched for the last "."; without one, ".in1" is appended.
std::string MakeBasePath(std::string_view executablePath);

// The folder part of a path ("/" for a file at the root, "." for a bare name).
std::string FolderOf(std::string_view path);

// A folder of the system rather than of a user: one the package manager owns (/usr, /bin,
// /sbin, /lib..., /opt, /snap, /nix) or under `installPrefix`, the prefix this program was
// built for. A copy there keeps its files in the user's folder even when run by root, who
// can write it. `folder` is an absolute path without "." or ".." parts.
bool IsSystemFolder(std::string_view folder, std::string_view installPrefix);

// Beside the executable when its folder is writable; otherwise (a system-wide install, a
// shared folder) the same name in the user's own folder. Empty when there is none: a
// shared folder is no place to fall back on.
std::string PlaceBasePath(std::string_view basePath, bool executableFolderWritable,
                          std::string_view userFolder);

// The settings file that goes with a base path.
std::string SettingsFileName(std::string_view basePath);
