/*
 * Checks where settings live and which folders may hold them: which folder UserConfigFolder picks
 * from an xdg value, a home value and an account's home, and when FolderIsWritableAndNotShared and
 * FolderIsNotShared refuse a folder that others could write or plant links in. The owner and group
 * cases need root and skip otherwise. The access-list cases run setfacl on a fresh temporary
 * folder for each case, so no list carries over from one case to the next.
 */
#include "posix/user_folder.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>

namespace {

// The table traces the order: an xdg value counts only when it is absolute and gives xdg plus
// /dualclock. Otherwise a non-empty home gets /.config/dualclock, with a trailing slash dropped
// ("/home/u/" gives "/home/u/.config/dualclock"). An empty or null home falls back to the
// account's folder. With none of the three the result is empty, never "/.config/dualclock".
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

TEST(FolderIsWritableAndNotShared, RefusesAFolderEveryoneCanWrite) {
  namespace fs = std::filesystem;
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  EXPECT_TRUE(FolderIsWritableAndNotShared(folder));
  // A fresh temporary folder is accepted first, so the refusal that follows comes from the
  // others-write bit alone.
  fs::permissions(folder, fs::perms::others_write, fs::perm_options::add);
  EXPECT_FALSE(FolderIsWritableAndNotShared(folder));
  // The sticky bit stops others removing each other's entries but not creating new names, so the
  // folder stays refused.
  fs::permissions(folder, fs::perms::sticky_bit, fs::perm_options::add);  // as /tmp
  EXPECT_FALSE(FolderIsWritableAndNotShared(folder));
  // A path that does not exist is refused, not taken as ours.
  EXPECT_FALSE(FolderIsWritableAndNotShared(folder + "/missing"));
}

// A folder another user owns, or a group shares, lets others plant links at our names:
// not "ours", even when this process (root) can write it.
TEST(FolderIsWritableAndNotShared, RefusesAFolderAnotherUserOrAGroupCanWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the folder to others";
  namespace fs = std::filesystem;
  // The group named users must exist; the test fails rather than skips without it, since its gid
  // makes the shared-group case.
  const group* users = ::getgrnam("users");
  ASSERT_NE(users, nullptr);
  const struct {
    const char* what;
    uid_t owner;
    gid_t group;
    fs::perms mode;
    bool ours;
  } cases[] = {
      {"own, 0755", 0, 0,
       fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
           fs::perms::others_read | fs::perms::others_exec,
       true},
      {"group users may write, 2775", 0, users->gr_gid,
       fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid | fs::perms::others_read |
           fs::perms::others_exec,
       false},
      {"nobody's, 0755", 65534, 65534,
       fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
           fs::perms::others_read | fs::perms::others_exec,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // Root can write every one of these folders, so the verdict rests on owner, group and mode
    // alone, not on this process's access.
    ASSERT_EQ(::chown(folder.c_str(), c.owner, c.group), 0);
    fs::permissions(folder, c.mode);
    EXPECT_EQ(FolderIsWritableAndNotShared(folder), c.ours);
  }
}

// The group-write bit of a folder with an access list shows the list's mask: the list's
// own entries say who may write. setfacl sets them as a user would.
TEST(FolderIsWritableAndNotShared, AnAccessListThatLetsOthersWriteSharesTheFolder) {
  namespace fs = std::filesystem;
  // The running user's uid names the owner in a setfacl entry, showing that a list naming only the
  // owner does not share the folder.
  const QString self = QString::number(::geteuid());
  const struct {
    const char* what;
    QStringList setfacl;  // arguments before the folder
    bool ours;
    bool groupUsers = false;  // else the folder's group is the user's own, as on Debian
  } cases[] = {
      {"no access list", {}, true},
      {"the owner named alone", {"-m", "u:" + self + ":rwx"}, true},
      {"another user may write", {"-m", "u:65534:rwx"}, false},
      {"another user may read", {"-m", "u:65534:r-x"}, true},
      {"a named group may write", {"-m", "g:users:rwx"}, false},
      {"the mask takes write away", {"-n", "-m", "u:65534:rwx,g:users:rwx,m::r-x"}, true},
      {"the user's private group may write", {"-m", "g::rwx,u:65534:r-x"}, true},
      {"everyone may write", {"-m", "o::rwx,u:65534:r-x"}, false},
      // Last: skipped unless root.
      {"the folder's group users may write", {"-m", "g::rwx,u:65534:r-x"}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // Mode 0755 leaves only the owner able to write before any list, so each case is decided by
    // the entries setfacl adds.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    // This case is last because GTEST_SKIP leaves the whole test, so skipping here costs no other
    // case.
    if (c.groupUsers) {
      if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the folder to group users";
      ASSERT_EQ(::chown(folder.c_str(), ::geteuid(), ::getgrnam("users")->gr_gid), 0);
    }
    if (!c.setfacl.isEmpty()) {
      QProcess setfacl;
      // In the mask case, -n stops setfacl from recomputing the mask, so the given m::r-x keeps
      // the named user and group from writing.
      setfacl.start("setfacl", c.setfacl + QStringList{dir.path()});
      ASSERT_TRUE(setfacl.waitForFinished(10000));
      ASSERT_EQ(setfacl.exitCode(), 0) << setfacl.readAllStandardError().toStdString();
    }
    // Both checks must agree on every list.
    EXPECT_EQ(FolderIsWritableAndNotShared(folder), c.ours);
    EXPECT_EQ(FolderIsNotShared(folder), c.ours);
  }
}

}  // namespace
