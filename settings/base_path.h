#pragma once

#include <string>
#include <string_view>

// Stem of every file name of the program: the executable's path with its extension
// replaced by "in1". Set once at start, before any window exists.
extern std::string BasePath;

// Only the file name part is searched for the last "."; without one, ".in1" is appended.
std::string MakeBasePath(std::string_view executablePath);
