/*
 * Checks that MakeBasePath puts ".in1" in place of whatever follows the last dot of the final path
 * component, a leading dot included, adds ".in1" when that component has no dot, and ignores dots
 * in folder names.
 */
#include "settings/base_path.h"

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

}  // namespace
