// The Windows tests' main: the same program also plays the child processes some tests need.
#include <gtest/gtest.h>

#include "platform/win32_text.h"
#include "tests/windows/win32_fixture.h"

int main(int argc, char** argv) {
  if (const int code = RunChildRole(CommandLineArguments()); code >= 0) return code;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
