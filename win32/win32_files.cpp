/*
 * Chooses where the settings go: beside the executable when its folder passes both the write probe
 * and the ownership check, else in userFolder.
 */
#include "win32/win32_files.h"

#include "core/base_path.h"
#include "win32/win32_folders.h"

FilePlacement PlaceFiles(const std::string& exePath, const std::string& userFolder) {
  // Beside the program only where nobody else could put files there.
  const std::string folder = FolderOf(exePath, WindowsPaths);
  const bool own = FolderIsWritable(folder) && FolderIsOwn(folder);
  const std::string placed =
      PlaceBasePath(MakeBasePath(exePath, WindowsPaths), own, userFolder, WindowsPaths);
  if (placed.empty()) return {{}, "no folder for the settings: the system names none"};
  std::string reason;
  // Folders are made only when the settings leave the executable's folder; an existing folder
  // counts as success.
  if (!own && !MakeFolders(userFolder, &reason)) {
    return {{}, "cannot make the folder " + userFolder + ": " + reason};
  }
  return {placed, {}};
}
