#include "win32/win32_files.h"

#include "win32/win32_base_path.h"
#include "win32/win32_folders.h"

FilePlacement PlaceFiles(const std::string& exePath, const std::string& userFolder) {
  const std::string basePath = WindowsBasePath(exePath);
  // Beside the program only where nobody else could put files there.
  const std::string folder = WindowsFolderOf(exePath);
  if (FolderIsWritable(folder) && FolderIsOwn(folder)) return {basePath, {}};
  if (userFolder.empty()) return {{}, "no folder for the settings: the system names none"};
  std::string reason;
  if (!MakeFolders(userFolder, &reason)) {
    return {{}, "cannot make the folder " + userFolder + ": " + reason};
  }
  return {WindowsPlaceBasePath(basePath, false, userFolder), {}};
}
