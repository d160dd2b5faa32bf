// The Windows entry's pure rules: which mode the host asks for.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "win32/win32_mode.h"
#include "win32/win32_report.h"

namespace {

using Kind = WindowsRequest::Kind;

TEST(SelectWindowsMode, FollowsTheHostsSwitches) {
  const struct {
    std::vector<std::string_view> arguments;
    WindowsRequest request;
  } cases[] = {
      {{}, {Kind::Settings, 0}},  // the Explorer's "Configure"
      {{"/S"}, {Kind::Saver, 0}},
      {{"/s"}, {Kind::Saver, 0}},
      {{"/c"}, {Kind::Settings, 0}},
      {{"/C"}, {Kind::Settings, 0}},
      {{"/c:1234"}, {Kind::Settings, 1234}},
      {{"/C:0x1A"}, {Kind::Settings, 26}},
      {{"/c:junk"}, {Kind::Settings, 0}},
      {{"/c:0"}, {Kind::Settings, 0}},
      {{"/p", "1234"}, {Kind::Preview, 1234}},
      {{"/P", "4660"}, {Kind::Preview, 4660}},
      {{"/p"}, {Kind::Preview, 0}},  // no window: refused by the entry
      {{"/p", "0"}, {Kind::Preview, 0}},
      {{"/p", "x"}, {Kind::Preview, 0}},
      {{"/p", "99999999999"}, {Kind::Preview, 0}},
      {{"/p:1234"}, {Kind::None, 0}},
      {{""}, {Kind::None, 0}},
      {{"/S:1"}, {Kind::None, 0}},
      {{"/a"}, {Kind::None, 0}},
      {{"--help"}, {Kind::Help, 0}},
      {{"--version"}, {Kind::None, 0}},  // no switch a host gives a screen saver
  };
  for (const auto& c : cases) {
    const WindowsRequest got = SelectWindowsMode(c.arguments);
    std::string shown;
    for (const auto a : c.arguments) shown.append(" ").append(a);
    EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(c.request.kind)) << shown;
    EXPECT_EQ(got.window, c.request.window) << shown;
  }
}

// What the user started says a failure in a box; what the system starts (the saver, the
// preview) raises none.
TEST(ReportsInBox, OnlyForWhatTheUserStarted) {
  const struct {
    std::vector<std::string_view> arguments;
    bool inBox;
  } cases[] = {
      {{}, true},      {{"/c"}, true},          {{"/C:1234"}, true}, {{"--help"}, true},
      {{"/s"}, false}, {{"/p", "1234"}, false}, {{"/p"}, false},     {{"/a"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReportsInBox(SelectWindowsMode(c.arguments).kind), c.inBox)
        << (c.arguments.empty() ? "(none)" : c.arguments[0]);
  }
}

TEST(WindowsHelp, NamesEverySwitchAndTheFiles) {
  const std::string help = WindowsHelpText();
  for (const char* part :
       {"/S", "/C", "/P HWND", "--help", "NAME.in1.ini", "%APPDATA%\\dualclock", "Exit status"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // A message box wraps nothing itself: every line fits 80 columns, a tab counting as 8.
  std::size_t column = 0;
  for (const char c : help) {
    column = c == '\n' ? 0 : c == '\t' ? (column / 8 + 1) * 8 : column + 1;
    EXPECT_LE(column, 80u);
  }
}

}  // namespace
