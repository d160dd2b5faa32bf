#pragma once

#include <string>
#include <string_view>

// The base path rule of base_path.h for Windows paths, where "\" and "/" both separate
// folders and "C:" ends a drive: a dot in a folder's name must not be taken for the
// file name's extension.

std::string WindowsBasePath(std::string_view executablePath);

// The folder part, "C:\" for a file at a drive's root, "." for a bare name.
std::string WindowsFolderOf(std::string_view path);

// Beside the executable when its folder is writable, else the same name in userFolder
// (unless that is empty).
std::string WindowsPlaceBasePath(std::string_view basePath, bool executableFolderWritable,
                                 std::string_view userFolder);
