/*
 * Table tests of command-line reading. SelectMode maps one argument to a mode, and SelectHost
 * finds host switches and a window id. ReadCommandLine combines both into one Request for the
 * whole line, ParseWindowId parses ids, and SelectDisplay chooses X11 or Qt from two values. Each
 * row is an input with its expected result.
 */
#include "app/mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Only the letter after "/" decides, in either case: "/c" accepts any suffix, while "/s" must
// stand alone. "--help", "-h" and "--version" match exactly and case-sensitively.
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
      {"--version", Mode::Version},
      {"-h", Mode::Help},
      {"--HELP", Mode::None},
      {"-help", Mode::None},
      {"/h", Mode::None},
  };
  for (const auto& c : cases) EXPECT_EQ(SelectMode(c.argument), c.mode) << c.argument;
}

// "--root" or "-root" takes its window from the environment value, decimal or hex, or 0 when that
// is unreadable, as "nonsense" shows. "--window-id" takes its id from the next argument, which
// wins over the environment. A missing, unreadable or zero id gives BadWindowId.
TEST(SelectHost, HostSwitchesFirstDrawIntoTheNamedWindow) {
  const struct {
    std::vector<std::string_view> arguments;
    const char* environment;
    HostRequest::Kind kind;
    std::uint32_t window;
  } cases[] = {
      {{"--root"}, nullptr, HostRequest::Kind::Hosted, 0},
      {{"-root"}, nullptr, HostRequest::Kind::Hosted, 0},
      {{"-root"}, "0x1a00007", HostRequest::Kind::Hosted, 0x1a00007},
      {{"--root"}, "4194311", HostRequest::Kind::Hosted, 4194311},
      {{"--root"}, "nonsense", HostRequest::Kind::Hosted, 0},
      {{"--root", "-fps"}, "12", HostRequest::Kind::Hosted, 12},
      {{"--window-id", "0x400007"}, nullptr, HostRequest::Kind::Hosted, 0x400007},
      {{"-window-id", "77"}, "0x99", HostRequest::Kind::Hosted, 77},
      {{"--root", "--window-id", "5"}, "6", HostRequest::Kind::Hosted, 5},
      {{"--window-id"}, nullptr, HostRequest::Kind::BadWindowId, 0},
      {{"--window-id", "x12"}, nullptr, HostRequest::Kind::BadWindowId, 0},
      {{"--root", "--window-id", "0"}, nullptr, HostRequest::Kind::BadWindowId, 0},
      // Anything else keeps its meaning, a host switch after it included.
      {{"/S", "--root"}, "12", HostRequest::Kind::NotHosted, 0},
      {{"/c"}, "12", HostRequest::Kind::NotHosted, 0},
      {{}, "12", HostRequest::Kind::NotHosted, 0},
      {{"root"}, nullptr, HostRequest::Kind::NotHosted, 0},
      {{"---root"}, nullptr, HostRequest::Kind::NotHosted, 0},
  };
  // A failure is labelled with the first argument, or "(none)" for an empty list.
  for (const auto& c : cases) {
    const HostRequest request = SelectHost(c.arguments, c.environment);
    const std::string shown = c.arguments.empty() ? "(none)" : std::string(c.arguments[0]);
    EXPECT_EQ(request.kind, c.kind) << shown;
    EXPECT_EQ(request.window, c.window) << shown;
  }
}

// The first argument decides: later ones never change the action. {"-h", "/S"} is Help,
// {"--unknown", "/S"} is Nothing, and "/c:99" ignores a following "--help".
TEST(ReadCommandLine, OneValueForWhatTheWholeLineAsks) {
  using A = Request::Action;
  const struct {
    std::vector<std::string_view> arguments;
    const char* environment;
    A action;
    std::uint32_t window;
  } cases[] = {
      {{}, nullptr, A::Nothing, 0},
      {{""}, nullptr, A::Nothing, 0},
      {{"/s"}, "12", A::Saver, 0},
      {{"/S", "--root"}, "12", A::Saver, 0},
      {{"/S:1"}, nullptr, A::Nothing, 0},
      {{"/c:99", "--help"}, nullptr, A::Settings, 0},
      {{"/Cx"}, nullptr, A::Settings, 0},
      {{"-root"}, "0x10", A::Hosted, 16},
      {{"--window-id", "7"}, nullptr, A::Hosted, 7},
      {{"--window-id"}, nullptr, A::BadWindowId, 0},
      {{"-h", "/S"}, nullptr, A::Help, 0},
      {{"--help"}, nullptr, A::Help, 0},
      {{"--version"}, nullptr, A::Version, 0},
      {{"--unknown", "/S"}, nullptr, A::Nothing, 0},
  };
  for (const auto& c : cases) {
    const Request request = ReadCommandLine(c.arguments, c.environment);
    const std::string shown = c.arguments.empty() ? "(none)" : std::string(c.arguments[0]);
    EXPECT_EQ(request.action, c.action) << shown;
    EXPECT_EQ(request.window, c.window) << shown;
  }
}

// Zero is refused in both forms, as are signs and spaces. Values above 4294967295 (2^32 − 1) fail
// rather than wrap, for example "4294967296" and "0x100000000".
TEST(ParseWindowId, TakesDecimalAndHexAndNothingElse) {
  EXPECT_EQ(ParseWindowId("123"), 123u);
  EXPECT_EQ(ParseWindowId("0x1A"), 26u);
  EXPECT_EQ(ParseWindowId("0Xff"), 255u);
  EXPECT_EQ(ParseWindowId("4294967295"), 4294967295u);
  EXPECT_EQ(ParseWindowId("0xFFFFFFFF"), 4294967295u);
  for (const char* bad : {"", "0", "0x", "0x0", "-1", "+5", "12 ", " 12", "4294967296",
                          "0x100000000", "1e3", "0x12g", "99999999999"}) {
    EXPECT_EQ(ParseWindowId(bad), std::nullopt) << bad;
  }
}

// X11 unless the wayland value is non-empty or the platform value names anything but "xcb". An
// empty platform counts as unset, and a list such as "wayland;xcb" is not plain "xcb", so it gives
// Qt.
TEST(SelectDisplay, X11UnlessWaylandOrAnotherQtPlatform) {
  const struct {
    const char* wayland;
    const char* platform;
    DisplayKind kind;
  } cases[] = {
      {nullptr, nullptr, DisplayKind::X11},      {"", nullptr, DisplayKind::X11},
      {"wayland-0", nullptr, DisplayKind::Qt},   {"wayland-0", "xcb", DisplayKind::X11},
      {"wayland-0", "wayland", DisplayKind::Qt}, {nullptr, "xcb", DisplayKind::X11},
      {nullptr, "offscreen", DisplayKind::Qt},   {nullptr, "wayland;xcb", DisplayKind::Qt},
      {nullptr, "", DisplayKind::X11},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SelectDisplay(c.wayland, c.platform), c.kind)
        << (c.wayland ? c.wayland : "-") << " " << (c.platform ? c.platform : "-");
  }
}

}  // namespace
