#include "posix/user_folder.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// A group of the user's alone: the user's own primary group, named as the user, with no
// other member listed.
bool PrivateGroup(gid_t group) {
  const passwd* user = ::getpwuid(::geteuid());
  if (user == nullptr || user->pw_gid != group) return false;
  const std::string name = user->pw_name;
  const ::group* entry = ::getgrgid(group);
  return entry != nullptr && name == entry->gr_name &&
         (entry->gr_mem == nullptr || entry->gr_mem[0] == nullptr);
}

}  // namespace

bool FolderIsWritableAndNotShared(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || (st.st_mode & S_IWOTH) != 0) return false;
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
  if ((st.st_mode & S_IWGRP) != 0 && !PrivateGroup(st.st_gid)) return false;
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string UserConfigFolder(const char* xdgConfigHome, const char* home, const char* accountHome) {
  const auto given = [](const char* value) { return value != nullptr && *value != '\0'; };
  if (given(xdgConfigHome) && xdgConfigHome[0] == '/') {
    return std::string(xdgConfigHome) + "/dualclock";
  }
  const char* base = given(home) ? home : (given(accountHome) ? accountHome : nullptr);
  if (base == nullptr) return {};
  std::string folder(base);
  if (folder.back() != '/') folder.push_back('/');
  return folder + ".config/dualclock";
}

std::string UserConfigFolder() {
  const char* home = std::getenv("HOME");
  const passwd* account = home == nullptr || *home == '\0' ? ::getpwuid(::getuid()) : nullptr;
  return UserConfigFolder(std::getenv("XDG_CONFIG_HOME"), home,
                          account != nullptr ? account->pw_dir : nullptr);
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
