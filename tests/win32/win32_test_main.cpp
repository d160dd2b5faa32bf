// The Windows tests' main: the same program also plays the child processes some tests need.
#include <gtest/gtest.h>

#include "tests/win32/win32_fixture.h"
#include "win32/win32_text.h"

int main(int argc, char** argv) {
  if (const int code = RunChildRole(CommandLineArguments()); code >= 0) return code;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
