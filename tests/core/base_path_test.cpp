#include "core/base_path.h"

#include <gtest/gtest.h>

namespace {

TEST(MakeBasePath, ReplacesOnlyTheFileNamesExtension) {
  const struct {
    const char* exe;
    const char* base;
  } cases[] = {
      {"/opt/x/clock.scr", "/opt/x/clock.in1"},
      {"/home/u/.local/bin/dualclock", "/home/u/.local/bin/dualclock.in1"},
      {"/tools.old/saver", "/tools.old/saver.in1"},
      {"/a/b.c.d", "/a/b.c.in1"},
      {"/a/b.", "/a/b.in1"},
      {"/a/.hidden", "/a/.in1"},
      {"dualclock", "dualclock.in1"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeBasePath(c.exe), c.base) << c.exe;
}

TEST(PlaceBasePath, MovesToTheUsersFolderOnlyWhenTheExecutablesFolderIsReadOnly) {
  const struct {
    const char* base;
    bool writable;
    const char* userFolder;
    const char* placed;
  } cases[] = {
      {"/opt/x/clock.in1", true, "/home/u/.config/dualclock", "/opt/x/clock.in1"},
      {"/usr/bin/dualclock.in1", false, "/home/u/.config/dualclock",
       "/home/u/.config/dualclock/dualclock.in1"},
      {"/usr/bin/dualclock.in1", false, "/home/u/.config/dualclock/",
       "/home/u/.config/dualclock/dualclock.in1"},
      {"/usr/bin/dualclock.in1", false, "", ""},  // no home: nowhere
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceBasePath(c.base, c.writable, c.userFolder), c.placed) << c.base;
  }
}

TEST(IsSystemFolder, ThePackageManagersFoldersAndTheInstallPrefix) {
  const struct {
    const char* folder;
    const char* prefix;
    bool system;
  } cases[] = {
      {"/usr/bin", "/usr/local", true},
      {"/usr/libexec/xscreensaver", "/usr/local", true},
      {"/usr/local/bin", "/usr/local", true},
      {"/bin", "/usr/local", true},
      {"/sbin", "/usr/local", true},
      {"/opt/clock", "/usr/local", true},
      {"/srv/tools/bin", "/srv/tools", true},
      {"/srv/tools/bin", "/srv/tools/", true},
      {"/srv/tools", "/srv/tools", true},
      {"/home/u/bin", "/usr/local", false},
      {"/usr2/bin", "/usr/local", false},  // a name that only starts like one
      {"/optional", "/usr/local", false},
      {"/srv/toolsets", "/srv/tools", false},
      {"/tmp/x", "/", false},  // a prefix of "/" would make everything a system folder
      {"/tmp/x", "", false},
      {"/", "/usr/local", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSystemFolder(c.folder, c.prefix), c.system) << c.folder << " " << c.prefix;
  }
}

TEST(FolderOf, IsThePathUpToTheFileName) {
  EXPECT_EQ(FolderOf("/usr/bin/dualclock"), "/usr/bin");
  EXPECT_EQ(FolderOf("/dualclock"), "/");
  EXPECT_EQ(FolderOf("dualclock"), ".");
}

}  // namespace
