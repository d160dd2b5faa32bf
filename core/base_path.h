#pragma once

#include <string>
#include <string_view>

// Stem of every file name of the program: the executable's path with its extension
// replaced by "in1". Set once at start, before any window exists.
extern std::string BasePath;

// How a system writes paths. On Windows "\\" and "/" both separate folders and "C:" ends a
// drive, so that a dot in a folder's name is not taken for the file name's extension.
struct PathSyntax {
  std::string_view separators;  // characters that end a folder's name (or a drive's)
  char joiner;                  // put between a folder and a name
  bool drives;                  // "C:" names a drive
};
inline constexpr PathSyntax PosixPaths{"/", '/', false};
inline constexpr PathSyntax WindowsPaths{"\\/:", '\\', true};

// Only the file name part is searched for the last "."; without one, ".in1" is appended.
std::string MakeBasePath(std::string_view executablePath, PathSyntax syntax = PosixPaths);

// The folder part of a path ("/", "\\" or "C:\\" for a file at a root, "C:" for a file in
// the drive's current folder, "." for a bare name).
std::string FolderOf(std::string_view path, PathSyntax syntax = PosixPaths);

// A folder of the system rather than of a user: one the package manager owns (/usr, /bin,
// /sbin, /lib..., /opt, /snap, /nix) or under `installPrefix`, the prefix this program was
// built for. A copy there keeps its files in the user's folder even when run by root, who
// can write it. `folder` is an absolute path without "." or ".." parts.
bool IsSystemFolder(std::string_view folder, std::string_view installPrefix);

// Beside the executable when its folder is writable; otherwise (a system-wide install, a
// shared folder) the same name in the user's own folder. Empty when there is none: a
// shared folder is no place to fall back on.
std::string PlaceBasePath(std::string_view basePath, bool executableFolderWritable,
                          std::string_view userFolder, PathSyntax syntax = PosixPaths);

// The settings file that goes with a base path.
std::string SettingsFileName(std::string_view basePath);
