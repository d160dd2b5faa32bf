#include "posix/user_folder.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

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

bool UserOrRoot(uid_t user) {
  return user == ::geteuid() || user == 0;
}

// The access list as the kernel hands it over: a version, then entries of a tag, the
// permissions and an id, all little-endian.
constexpr char AccessListName[] = "system.posix_acl_access";
constexpr std::uint32_t AccessListVersion = 2;
constexpr std::size_t AccessListHeader = 4;
constexpr std::size_t AccessListEntry = 8;
enum : std::uint16_t {
  UserObjTag = 0x01,
  UserTag = 0x02,
  GroupObjTag = 0x04,
  GroupTag = 0x08,
  MaskTag = 0x10,
  OtherTag = 0x20
};
constexpr std::uint16_t WritePermission = 2;

std::uint32_t LittleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// The folder's access list; none when it has only what its mode shows (or its file system
// keeps none). An error other than those counts as a list nobody can vouch for: empty.
std::optional<std::vector<unsigned char>> AccessList(const std::string& folder) {
  std::vector<unsigned char> bytes;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::getxattr(folder.c_str(), AccessListName, nullptr, 0);
    if (size < 0) {
      if (errno == ENODATA || errno == ENOTSUP) return std::nullopt;
      return std::vector<unsigned char>{};
    }
    bytes.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::getxattr(folder.c_str(), AccessListName, bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return bytes;
    }
    if (errno != ERANGE) return std::vector<unsigned char>{};  // it grew meanwhile: again
  }
  return std::vector<unsigned char>{};
}

// Whether the access list lets anyone write but the user, root and the user's private
// group. The mode's group bits show only the list's mask, so its entries decide; one that
// cannot be read as an access list lets anyone write.
bool AccessListLetsOthersWrite(const std::vector<unsigned char>& list, gid_t owningGroup) {
  if (list.size() < AccessListHeader || (list.size() - AccessListHeader) % AccessListEntry != 0 ||
      LittleEndian(list, 0, 4) != AccessListVersion) {
    return true;
  }
  struct Entry {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  };
  std::vector<Entry> entries;
  bool maskWrites = true;  // no mask: nothing masked
  for (std::size_t at = AccessListHeader; at < list.size(); at += AccessListEntry) {
    const Entry entry{static_cast<std::uint16_t>(LittleEndian(list, at, 2)),
                      static_cast<std::uint16_t>(LittleEndian(list, at + 2, 2)),
                      LittleEndian(list, at + 4, 4)};
    if (entry.tag == MaskTag) maskWrites = (entry.permissions & WritePermission) != 0;
    entries.push_back(entry);
  }
  for (const Entry& entry : entries) {
    const bool writes = (entry.permissions & WritePermission) != 0;
    switch (entry.tag) {
      case UserObjTag:  // the owner, judged by the caller
      case MaskTag:
        break;
      case UserTag:
        if (writes && maskWrites && !UserOrRoot(entry.id)) return true;
        break;
      case GroupObjTag:
        if (writes && maskWrites && !PrivateGroup(owningGroup)) return true;
        break;
      case GroupTag:
        if (writes && maskWrites && !PrivateGroup(entry.id)) return true;
        break;
      case OtherTag:
        if (writes) return true;
        break;
      default:
        return true;
    }
  }
  return false;
}

}  // namespace

bool FolderIsNotShared(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & S_IWOTH) != 0 || !UserOrRoot(st.st_uid)) return false;
  if (const std::optional<std::vector<unsigned char>> list = AccessList(folder)) {
    return !AccessListLetsOthersWrite(*list, st.st_gid);
  }
  return (st.st_mode & S_IWGRP) == 0 || PrivateGroup(st.st_gid);
}

bool FolderIsWritableAndNotShared(const std::string& folder) {
  return FolderIsNotShared(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0;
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
