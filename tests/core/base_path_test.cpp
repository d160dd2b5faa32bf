/*
 * Table-driven checks of the path helpers that decide where the saver keeps its files:
 * MakeBasePath turns an executable's path into a base path ending ".in1", PlaceBasePath moves that
 * base into a user folder when needed, IsSystemFolder judges folders against an install prefix,
 * and FolderOf cuts a path down to its folder. Each case gives a PathSyntax, so the same helpers
 * are held to POSIX rules, where only "/" separates, and to Windows rules, where "\\", "/" and a
 * drive's colon all end a folder.
 */
#include "core/base_path.h"

#include <gtest/gtest.h>

namespace {

// Only the last dot of the file name counts, never one in a folder: "/tools.old/saver" gains
// ".in1", "/a/b.c.d" loses only ".d", and "/a/.hidden" becomes "/a/.in1". Under POSIX,
// "/a/x.y\\saver" has the file name "x.y\\saver", whose last dot gives "/a/x.in1". Under Windows,
// "C:x.scr" starts its name after the drive's colon.
TEST(MakeBasePath, ReplacesOnlyTheFileNamesExtension) {
  const struct {
    const char* exe;
    PathSyntax syntax;
    const char* base;
  } cases[] = {
      {"/opt/x/clock.scr", PosixPaths, "/opt/x/clock.in1"},
      {"/home/u/.local/bin/dualclock", PosixPaths, "/home/u/.local/bin/dualclock.in1"},
      {"/tools.old/saver", PosixPaths, "/tools.old/saver.in1"},
      {"/a/b.c.d", PosixPaths, "/a/b.c.in1"},
      {"/a/b.", PosixPaths, "/a/b.in1"},
      {"/a/.hidden", PosixPaths, "/a/.in1"},
      {"dualclock", PosixPaths, "dualclock.in1"},
      {"/a/x.y\\saver", PosixPaths, "/a/x.in1"},  // a backslash is part of a name
      {"C:\\Windows\\System32\\dualclock.scr", WindowsPaths,
       "C:\\Windows\\System32\\dualclock.in1"},
      {"C:\\Users\\a.b\\clock", WindowsPaths, "C:\\Users\\a.b\\clock.in1"},
      {"C:/Users/a.b/clock", WindowsPaths, "C:/Users/a.b/clock.in1"},
      {"D:\\x.y/uhr", WindowsPaths, "D:\\x.y/uhr.in1"},
      {"C:x.scr", WindowsPaths, "C:x.in1"},
      {"C:.scr", WindowsPaths, "C:.in1"},
      {"\\\\server\\share.d\\saver", WindowsPaths, "\\\\server\\share.d\\saver.in1"},
      {"C:\\Zeit\u00fcberblick\\\u6642\u8a08.v1.scr", WindowsPaths,
       "C:\\Zeit\u00fcberblick\\\u6642\u8a08.v1.in1"},
      {"clock.scr", WindowsPaths, "clock.in1"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeBasePath(c.exe, c.syntax), c.base) << c.exe;
}

// Without a user folder there is nowhere to go: a folder the user cannot write, or a shared
// one, must not take the files after all.
TEST(PlaceBasePath, MovesToTheUsersFolderOnlyWhenTheExecutablesFolderIsReadOnly) {
  // Each case is a base path, whether its folder can be written, the user folder and the syntax,
  // giving the expected placed path, where "" means no place at all.
  const struct {
    const char* base;
    bool writable;
    const char* userFolder;
    PathSyntax syntax;
    const char* placed;
  } cases[] = {
      {"/opt/x/clock.in1", true, "/home/u/.config/dualclock", PosixPaths, "/opt/x/clock.in1"},
      {"/usr/bin/dualclock.in1", false, "/home/u/.config/dualclock", PosixPaths,
       "/home/u/.config/dualclock/dualclock.in1"},
      {"/usr/bin/dualclock.in1", false, "/home/u/.config/dualclock/", PosixPaths,
       "/home/u/.config/dualclock/dualclock.in1"},
      {"/usr/bin/dualclock.in1", false, "", PosixPaths, ""},
      {"/opt/x/clock.in1", true, "", PosixPaths, "/opt/x/clock.in1"},
      {"C:\\Windows\\System32\\dualclock.in1", true, "C:\\Users\\u\\AppData\\Roaming\\dualclock",
       WindowsPaths, "C:\\Windows\\System32\\dualclock.in1"},
      {"C:\\Windows\\System32\\dualclock.in1", false, "C:\\Users\\u\\AppData\\Roaming\\dualclock",
       WindowsPaths, "C:\\Users\\u\\AppData\\Roaming\\dualclock\\dualclock.in1"},
      {"C:\\Windows\\System32\\dualclock.in1", false, "C:\\Users\\u\\AppData\\Roaming\\dualclock\\",
       WindowsPaths, "C:\\Users\\u\\AppData\\Roaming\\dualclock\\dualclock.in1"},
      {"C:\\Windows\\System32\\dualclock.in1", false, "C:/Users/u", WindowsPaths,
       "C:/Users/u\\dualclock.in1"},
      {"C:\\Windows\\System32\\dualclock.in1", false, "", WindowsPaths, ""},
  };
  // A writable folder keeps the base even with no user folder. A read-only one with an empty user
  // folder gives "" rather than the base. A user folder's trailing separator is not doubled, and a
  // Windows join uses "\\" even after "C:/Users/u".
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceBasePath(c.base, c.writable, c.userFolder, c.syntax), c.placed)
        << c.base << " " << c.userFolder;
  }
}

// Folders are compared whole component by component: "/usr2/bin" is not under "/usr" and
// "/srv/toolsets" is not under "/srv/tools". A prefix matches itself and its subfolders, with or
// without a trailing slash. A prefix of "/" or "" marks nothing, and "/" itself is never a system
// folder.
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

// A root keeps its separator ("/", "C:\\", "\\"), a bare name gives ".", and "C:dualclock.scr"
// gives the drive-relative "C:". Under POSIX, "c:" is an ordinary folder name.
TEST(FolderOf, IsThePathUpToTheFileNameAndARootKeepsItsSeparator) {
  const struct {
    const char* path;
    PathSyntax syntax;
    const char* folder;
  } cases[] = {
      {"/usr/bin/dualclock", PosixPaths, "/usr/bin"},
      {"/dualclock", PosixPaths, "/"},
      {"dualclock", PosixPaths, "."},
      {"/a/c:/dualclock", PosixPaths, "/a/c:"},  // no drives here
      {"C:\\Windows\\System32\\dualclock.scr", WindowsPaths, "C:\\Windows\\System32"},
      {"C:\\dualclock.scr", WindowsPaths, "C:\\"},
      {"C:dualclock.scr", WindowsPaths, "C:"},
      {"\\dualclock.scr", WindowsPaths, "\\"},
      {"C:/a/b.scr", WindowsPaths, "C:/a"},
      {"dualclock.scr", WindowsPaths, "."},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderOf(c.path, c.syntax), c.folder) << c.path;
}

}  // namespace
