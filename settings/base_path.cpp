/*
 * Builds the program's file-name stem from the executable path; the global holds the result.
 */
#include "settings/base_path.h"

std::string BasePath;

std::string MakeBasePath(std::string_view executablePath) {
  const auto slash = executablePath.find_last_of('/');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const auto dot = executablePath.rfind('.');
  // A dot inside a directory name is ignored: "a.b/c" gives "a.b/c.in1".
  if (dot == std::string_view::npos || dot < nameStart) {
    return std::string(executablePath) + ".in1";
  }
  // Keeps the dot, so "x/s.exe" gives "x/s.in1".
  return std::string(executablePath.substr(0, dot + 1)) + "in1";
}
