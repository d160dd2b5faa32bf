/*
 * Small filesystem helpers for the user's configuration folder; each reports failure by its return
 * value rather than by throwing.
 */
#include "platform/user_folder.h"

#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

bool FolderIsWritable(const std::string& folder) {
  // Creating files needs both write and search permission on the folder, and access checks them
  // for the real user ID.
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string UserConfigFolder() {
  // The generic location needs no application object: the entry asks before one exists.
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (base.isEmpty()) return {};
  return QFile::encodeName(base).toStdString() + "/dualclock";
}

bool MakeFolder(const std::string& folder, std::string* reason) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    if (reason != nullptr) *reason = ec.message();
    return false;
  }
  return true;
}
