#pragma once

#include <string>

struct FilePlacement {
  std::string basePath;  // empty when there is nowhere to put the files
  std::string error;     // why, naming the folder
};

// The base path for the executable at exePath: beside it when the user can write its
// folder and no other ordinary account can (FolderIsOwn), else in userFolder
// (%APPDATA%\dualclock for the program), made when missing. The usual home of a screen
// saver, C:\Windows\System32, is not the user's to write.
FilePlacement PlaceFiles(const std::string& exePath, const std::string& userFolder);
