/*
 * Applies the base path rule to Windows paths: the executable's extension is replaced by in1, or
 * .in1 is appended when its file name has none.
 */
#include "win32/win32_base_path.h"

namespace {

// Where the file name begins: just after the last \, / or :, or 0 for a bare name.
std::size_t NameStart(std::string_view path) {
  const auto end = path.find_last_of("\\/:");
  return end == std::string_view::npos ? 0 : end + 1;
}

}  // namespace

std::string WindowsBasePath(std::string_view executablePath) {
  const std::size_t nameStart = NameStart(executablePath);
  const auto dot = executablePath.rfind('.');
  // A dot before nameStart belongs to a folder: "C:\my.dir\saver" gives "C:\my.dir\saver.in1",
  // while "C:\saver.scr" gives "C:\saver.in1".
  if (dot == std::string_view::npos || dot < nameStart) {
    return std::string(executablePath) + ".in1";
  }
  return std::string(executablePath.substr(0, dot + 1)) + "in1";
}

std::string WindowsFolderOf(std::string_view path) {
  const std::size_t nameStart = NameStart(path);
  if (nameStart == 0) return ".";
  // Examples: "C:\a\b.scr" gives "C:\a", "C:\b.scr" gives "C:\" and "\b.scr" gives "\".
  const char end = path[nameStart - 1];
  // A drive or a root keeps its separator: "C:" alone means the drive's current folder.
  if (end == ':' || nameStart == 1 || path[nameStart - 2] == ':') {
    return std::string(path.substr(0, nameStart));
  }
  return std::string(path.substr(0, nameStart - 1));
}

std::string WindowsPlaceBasePath(std::string_view basePath, bool executableFolderWritable,
                                 std::string_view userFolder) {
  if (executableFolderWritable || userFolder.empty()) return std::string(basePath);
  std::string placed(userFolder);
  if (placed.back() != '\\' && placed.back() != '/') placed.push_back('\\');
  placed.append(basePath.substr(NameStart(basePath)));
  return placed;
}
