#include "app/mode.h"

#include <gtest/gtest.h>

namespace {

TEST(SelectMode, ReadsTheHostsSwitch) {
  const struct {
    const char* argument;
    Mode mode;
  } cases[] = {
      {"/S", Mode::ShowSaver},
      {"/s", Mode::ShowSaver},
      {"/C", Mode::ShowSettings},
      {"/c", Mode::ShowSettings},
      {"/c:1234", Mode::ShowSettings},
      {"/Cx", Mode::ShowSettings},
      {"/S:123", Mode::None},
      {"/Sx", Mode::None},
      {"/p", Mode::None},
      {"", Mode::None},
      {"/", Mode::None},
      {"S", Mode::None},
      {"-s", Mode::None},
      {"/ S", Mode::None},
      {"--help", Mode::Help},
      {"-h", Mode::Help},
      {"--HELP", Mode::None},
      {"-help", Mode::None},
      {"/h", Mode::None},
  };
  for (const auto& c : cases) EXPECT_EQ(SelectMode(c.argument), c.mode) << c.argument;
}

}  // namespace
