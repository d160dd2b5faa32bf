/*
 * Tests where the per-user config folder lies and whether a folder may be used: UserConfigFolder
 * tries XDG, then home, then account, and FolderIsWritableAndNotShared rejects folders others can
 * write.
 */
#include "platform/user_folder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>

namespace {

// An XDG value counts only if absolute; otherwise a non-empty home, then the account, gets
// "/.config/dualclock" appended, without doubling a trailing slash. With all three missing the
// result is empty.
TEST(UserConfigFolder, FollowsXdgThenHomeThenTheAccount) {
  const struct {
    const char* xdg;
    const char* home;
    const char* account;
    const char* folder;
  } cases[] = {
      {"/x/cfg", "/home/u", "/home/a", "/x/cfg/dualclock"},
      {nullptr, "/home/u", "/home/a", "/home/u/.config/dualclock"},
      {"", "/home/u/", "/home/a", "/home/u/.config/dualclock"},
      {"relative/cfg", "/home/u", "/home/a", "/home/u/.config/dualclock"},  // not a path
      {nullptr, nullptr, "/home/a", "/home/a/.config/dualclock"},           // never "/.config"
      {nullptr, "", "/home/a", "/home/a/.config/dualclock"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UserConfigFolder(c.xdg, c.home, c.account), c.folder)
        << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
  }
}

// Write permission for others makes the folder refused, even with the sticky bit set; a missing
// folder is refused too.
TEST(FolderIsWritableAndNotShared, RefusesAFolderEveryoneCanWrite) {
  namespace fs = std::filesystem;
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  EXPECT_TRUE(FolderIsWritableAndNotShared(folder));
  fs::permissions(folder, fs::perms::others_write, fs::perm_options::add);
  EXPECT_FALSE(FolderIsWritableAndNotShared(folder));
  fs::permissions(folder, fs::perms::sticky_bit, fs::perm_options::add);  // as /tmp
  EXPECT_FALSE(FolderIsWritableAndNotShared(folder));
  EXPECT_FALSE(FolderIsWritableAndNotShared(folder + "/missing"));
}

}  // namespace
