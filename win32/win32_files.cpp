#include "win32/win32_files.h"

#include "core/base_path.h"
#include "win32/win32_folders.h"

FilePlacement PlaceFiles(const std::string& exePath, const std::string& userFolder) {
  const bool writable = FolderIsWritable(FolderOf(exePath, WindowsPaths));
  const std::string placed =
      PlaceBasePath(MakeBasePath(exePath, WindowsPaths), writable, userFolder, WindowsPaths);
  if (placed.empty()) return {{}, "no folder for the settings: the system names none"};
  std::string reason;
  if (!writable && !MakeFolders(userFolder, &reason)) {
    return {{}, "cannot make the folder " + userFolder + ": " + reason};
  }
  return {placed, {}};
}
