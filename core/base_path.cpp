/*
 * Derives the program's paths from the executable's path: the stem all its files share, the folder
 * part, whether a folder belongs to the system, where the stem goes when the executable's folder
 * is not writable, and the settings file beside it. Every split goes through NameStart, so a
 * PathSyntax decides which characters end a folder's name.
 */
#include "core/base_path.h"

std::string BasePath;

namespace {

// The index just past the last separator, 0 for a bare name: "C:\\a.b\\x" with WindowsPaths gives
// 7.
std::size_t NameStart(std::string_view path, PathSyntax syntax) {
  const auto end = path.find_last_of(syntax.separators);
  return end == std::string_view::npos ? 0 : end + 1;
}

}  // namespace

std::string MakeBasePath(std::string_view executablePath, PathSyntax syntax) {
  const std::size_t nameStart = NameStart(executablePath, syntax);
  const auto dot = executablePath.rfind('.');
  // A dot before the name lies in a folder's name: "/a.b/run" gives "/a.b/run.in1", while
  // "run.exe" gives "run.in1".
  if (dot == std::string_view::npos || dot < nameStart) {
    return std::string(executablePath) + ".in1";
  }
  return std::string(executablePath.substr(0, dot + 1)) + "in1";
}

std::string FolderOf(std::string_view path, PathSyntax syntax) {
  const std::size_t nameStart = NameStart(path, syntax);
  if (nameStart == 0) return ".";
  // A root or a drive keeps its separator: "C:" alone means the drive's current folder.
  const bool drive = syntax.drives &&
                     (path[nameStart - 1] == ':' || (nameStart >= 2 && path[nameStart - 2] == ':'));
  // "/x" gives "/"; "C:\\x" keeps "C:\\" and "C:x" gives "C:".
  if (nameStart == 1 || drive) return std::string(path.substr(0, nameStart));
  return std::string(path.substr(0, nameStart - 1));
}

namespace {

// `folder` is `top` or inside it; `top` without a trailing slash, never "/".
bool Within(std::string_view folder, std::string_view top) {
  while (top.size() > 1 && top.back() == '/') top.remove_suffix(1);
  // A prefix of "/" or an empty one matches nothing, and "/usrx" is not within "/usr".
  if (top.size() <= 1 || folder.substr(0, top.size()) != top) return false;
  return folder.size() == top.size() || folder[top.size()] == '/';
}

}  // namespace

bool IsSystemFolder(std::string_view folder, std::string_view installPrefix) {
  for (const std::string_view top :
       {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/opt", "/snap", "/nix"}) {
    if (Within(folder, top)) return true;
  }
  return Within(folder, installPrefix);
}

std::string PlaceBasePath(std::string_view basePath, bool executableFolderWritable,
                          std::string_view userFolder, PathSyntax syntax) {
  if (executableFolderWritable) return std::string(basePath);
  if (userFolder.empty()) return {};
  std::string placed(userFolder);
  if (placed.back() != '/' && placed.back() != syntax.joiner) placed.push_back(syntax.joiner);
  placed.append(basePath.substr(NameStart(basePath, syntax)));
  return placed;
}

std::string SettingsFileName(std::string_view basePath) {
  return std::string(basePath) + ".ini";
}
