/*
 * Tests how command lines are read. SelectMode maps a single slash or help switch to a mode, and
 * SelectHost recognises the root and window-id host switches along with a window named in the
 * environment. ReadCommandLine combines both into one Request carrying an action, a window, host
 * settings and a problem message. ParseHourOffset, ParseWindowId and SelectDisplay each check
 * their own input. Every test runs a table of cases and labels a failure with the first argument
 * or the whole line.
 */
#include "core/mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Anything after /c still opens the settings, while /s must stand alone. Case is ignored for the
// slash switches but not for --help, and -h is the only short spelling of help.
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

// A host switch counts only as the first argument, written with one dash or two. The window comes
// from --window-id when that is given, otherwise from the environment read as decimal or hex, and
// it is 0 when the environment is absent or not a number. A --window-id with no value, an
// unparsable value or 0 gives BadWindowId.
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
  for (const auto& c : cases) {
    const HostRequest request = SelectHost(c.arguments, c.environment);
    // An empty argument list is labelled (none), so the label never indexes past the end.
    const std::string shown = c.arguments.empty() ? "(none)" : std::string(c.arguments[0]);
    EXPECT_EQ(request.kind, c.kind) << shown;
    EXPECT_EQ(request.window, c.window) << shown;
  }
}

// The first argument decides the action. A --help after /c:99 is ignored, -h before /S wins, and
// an unknown first argument or an empty string gives Nothing even when /S follows.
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

// Host settings are read only after a host switch. Each value switch takes the next argument
// whole, even when it starts with a dash, and a later repeat replaces an earlier one. Offsets are
// kept as normalised text, so +2 becomes 2 and -0012 becomes -12. Auto is accepted only for the
// UTC offset and is kept as an empty string. A missing or bad value gives BadSwitch with a message
// naming the switch as it was spelled.
TEST(ReadCommandLine, HostSwitchesSetTheRunsSettingsOrSayWhatIsWrong) {
  using A = Request::Action;
  const std::nullopt_t none = std::nullopt;
  const struct {
    std::vector<std::string_view> arguments;
    A action;
    HostSettings host;
    std::string problem;
    // The window defaults to 0 and is compared only when the action is Hosted, so only the
    // --window-id case sets it.
    std::uint32_t window = 0;
  } cases[] = {
      {{"--root"}, A::Hosted, {}, ""},
      {{"--root", "--caption", "Hallo Welt", "--local-offset", "+2", "--utc-offset", "-1"},
       A::Hosted,
       {"Hallo Welt", "2", "-1"},
       ""},
      {{"-root", "-caption", "", "-utc-offset", "auto"}, A::Hosted, {"", none, ""}, ""},
      {{"--window-id", "5", "--local-offset", "-0012"}, A::Hosted, {none, "-12", none}, "", 5},
      {{"--root", "--local-offset", "1", "--local-offset", "2"}, A::Hosted, {none, "2", none}, ""},
      {{"--root", "--utc-offset", "2147483647"}, A::Hosted, {none, none, "2147483647"}, ""},
      {{"--root", "--utc-offset", "-2147483648"}, A::Hosted, {none, none, "-2147483648"}, ""},
      // The value is taken whole, even when it looks like a switch.
      {{"--root", "--caption", "--utc-offset"}, A::Hosted, {"--utc-offset", none, none}, ""},
      {{"--root", "--caption", "--window-id"}, A::Hosted, {"--window-id", none, none}, ""},
      {{"--window-id", "7", "--caption", "-window-id", "--utc-offset", "--window-id"},
       A::BadSwitch,
       {},
       "--utc-offset needs a whole number of hours or auto, not \"--window-id\""},
      {{"--root", "--caption", "--window-id", "0x9"}, A::Hosted, {"--window-id", none, none}, ""},
      {{"--root", "-fps", "--caption", "X"}, A::Hosted, {"X", none, none}, ""},
      {{"--root", "--caption"}, A::BadSwitch, {}, "--caption needs a value"},
      {{"--root", "--utc-offset", "UTC"},
       A::BadSwitch,
       {},
       "--utc-offset needs a whole number of hours or auto, not \"UTC\""},
      {{"--root", "-local-offset", "auto"},
       A::BadSwitch,
       {},
       "-local-offset needs a whole number of hours, not \"auto\""},
      {{"--root", "--local-offset", "2147483648"},
       A::BadSwitch,
       {},
       "--local-offset needs a whole number of hours, not \"2147483648\""},
      {{"--root", "--local-offset", " 3"},
       A::BadSwitch,
       {},
       "--local-offset needs a whole number of hours, not \" 3\""},
      {{"--root", "--local-offset", "1.5"},
       A::BadSwitch,
       {},
       "--local-offset needs a whole number of hours, not \"1.5\""},
      // Host mode's only: elsewhere they change nothing, as before.
      {{"/S", "--caption", "X"}, A::Saver, {}, ""},
      {{"--caption", "X", "--root"}, A::Nothing, {}, ""},
  };
  for (const auto& c : cases) {
    const Request request = ReadCommandLine(c.arguments, nullptr);
    std::string shown;
    for (const std::string_view a : c.arguments) shown += std::string(a) + " ";
    EXPECT_EQ(request.action, c.action) << shown;
    EXPECT_EQ(request.host, c.host) << shown;
    EXPECT_EQ(request.problem, c.problem) << shown;
    if (request.action == A::Hosted) {
      EXPECT_EQ(request.window, c.window) << shown;
    }
  }
}

// Accepts an optional sign followed by decimal digits, leading zeros included, within the signed
// 32-bit range. An empty string, a lone or doubled sign, a suffix, hex or a non-ASCII digit gives
// nullopt.
TEST(ParseHourOffset, SignedDecimalHoursIn32Bits) {
  EXPECT_EQ(ParseHourOffset("0"), 0);
  EXPECT_EQ(ParseHourOffset("-5"), -5);
  EXPECT_EQ(ParseHourOffset("+14"), 14);
  EXPECT_EQ(ParseHourOffset("0000000007"), 7);
  for (const char* bad :
       {"", "+", "-", "--1", "+-1", "1h", "0x1", "12345678901", "2147483648", "-2147483649", "٣"}) {
    EXPECT_EQ(ParseHourOffset(bad), std::nullopt) << bad;
  }
}

// Accepts unsigned decimal, or hex after 0x or 0X, up to 4294967295. Zero in either form, signs,
// spaces, exponents, bad hex digits and anything past 32 bits give nullopt.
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

// X11 is chosen unless the wayland argument is non-empty or the platform names something other
// than xcb. An explicit xcb beats wayland, and an empty platform counts as unset.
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
