/*
 * Turns the saver's command line into one Request. ReadCommandLine first asks SelectHost whether a
 * screen-saver host's switch comes first; if so, only ReadHostSettings reads the rest, and a bad
 * window id or setting becomes an error action. Otherwise SelectMode looks at the first argument
 * alone. ParseWindowId and ParseHourOffset accept only plain digits of a bounded length and give
 * nothing for anything else. SelectDisplay stands apart: it chooses X11 or Qt from two environment
 * values.
 */
#include "core/mode.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace {

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsUpper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (UpperAscii(text[i]) != upper[i]) return false;
  }
  return true;
}

}  // namespace

Mode SelectMode(std::string_view argument1) {
  // A string shorter than two characters comes back whole from substr, so "/C" only needs to be a
  // prefix: "/c:1234" configures, while "/" or "" matches nothing.
  if (EqualsUpper(argument1.substr(0, 2), "/C")) return Mode::ShowSettings;
  if (EqualsUpper(argument1, "/S")) return Mode::ShowSaver;
  // Unlike the slash switches, these compare exactly, so "--HELP" gives None.
  if (argument1 == "--help" || argument1 == "-h") return Mode::Help;
  if (argument1 == "--version") return Mode::Version;
  return Mode::None;
}

namespace {

bool IsRootSwitch(std::string_view a) {
  return a == "--root" || a == "-root";
}

bool IsWindowIdSwitch(std::string_view a) {
  return a == "--window-id" || a == "-window-id";
}

// "--name" or "-name".
bool IsSwitch(std::string_view argument, std::string_view name) {
  // One dash is dropped from a double-dash argument, so "--caption" and "-caption" both become
  // "-caption". "---caption" becomes "--caption" and fails the length test.
  if (argument.substr(0, 2) == "--") argument.remove_prefix(1);
  return argument.size() == name.size() + 1 && argument[0] == '-' && argument.substr(1) == name;
}

// A switch of ours that takes the next argument as its value, whatever that reads.
bool IsHostSetting(std::string_view a) {
  return IsSwitch(a, "caption") || IsSwitch(a, "local-offset") || IsSwitch(a, "utc-offset");
}

}  // namespace

std::optional<std::uint32_t> ParseWindowId(std::string_view text) {
  int base = 10;
  // A lone "0x" is not stripped, because it needs at least one digit after it; its 'x' then fails
  // as a digit.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  // Ten digits at most keep the 64-bit sum from overflowing: ten decimal digits stay below 10^10
  // and ten hex digits below 2^40.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  // Zero is refused because HostRequest uses 0 for the root window. "4294967296" is one past 32
  // bits and gives nothing.
  if (value == 0 || value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

HostRequest SelectHost(const std::vector<std::string_view>& arguments,
                       const char* environmentWindow) {
  HostRequest request;
  // The host switch must be the very first argument; "--root" found later leaves the run not
  // hosted.
  if (arguments.empty() || !(IsRootSwitch(arguments[0]) || IsWindowIdSwitch(arguments[0]))) {
    return request;
  }
  request.kind = HostRequest::Kind::Hosted;
  std::optional<std::uint32_t> explicitWindow;
  // Anything else the host adds is not ours to judge.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (IsHostSetting(arguments[i])) {
      ++i;  // a caption may well read "--window-id"
      continue;
    }
    // The last well-formed "--window-id" wins. One with a missing or malformed value rejects the
    // whole line, even if an earlier one was good.
    if (!IsWindowIdSwitch(arguments[i])) continue;
    const std::optional<std::uint32_t> id =
        i + 1 < arguments.size() ? ParseWindowId(arguments[i + 1]) : std::nullopt;
    if (!id) return {HostRequest::Kind::BadWindowId, 0};
    explicitWindow = id;
    ++i;
  }
  if (explicitWindow) {
    request.window = *explicitWindow;
  } else if (environmentWindow != nullptr) {
    // An unreadable XSCREENSAVER_WINDOW silently falls back to 0, the root, rather than being an
    // error.
    request.window = ParseWindowId(environmentWindow).value_or(0);
  }
  return request;
}

std::optional<std::int32_t> ParseHourOffset(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // A bare sign leaves the text empty and is refused. Ten digits fit in 64 bits, and the range
  // test comes after the sign, so "-2147483648" is accepted while "2147483648" is not.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::optional<std::string> ReadHostSettings(const std::vector<std::string_view>& arguments,
                                            HostSettings& settings) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view a = arguments[i];
    const bool caption = IsSwitch(a, "caption");
    const bool local = IsSwitch(a, "local-offset");
    const bool utc = IsSwitch(a, "utc-offset");
    if (!caption && !local && !utc) continue;
    // A setting switch that ends the line is an error, e.g. "--caption needs a value".
    if (i + 1 >= arguments.size()) return std::string(a) + " needs a value";
    const std::string_view value = arguments[++i];
    if (caption) {
      settings.caption = std::string(value);
      continue;
    }
    // Only the UTC offset takes "auto". It is stored as the empty string, which HostSettings uses
    // for a UTC face that follows UTC.
    if (utc && value == "auto") {
      settings.utcText = std::string();
      continue;
    }
    // The offset is stored as the parsed number written back out, so "+05" is kept as "5".
    const std::optional<std::int32_t> hours = ParseHourOffset(value);
    if (!hours) {
      return std::string(a) + " needs a whole number of hours" + (utc ? " or auto" : "") +
             ", not \"" + std::string(value) + "\"";
    }
    (local ? settings.localText : settings.utcText) = std::to_string(*hours);
  }
  return std::nullopt;
}

namespace {

Request Asking(Request::Action action, std::uint32_t window) {
  Request request;
  request.action = action;
  request.window = window;
  return request;
}

}  // namespace

Request ReadCommandLine(const std::vector<std::string_view>& arguments,
                        const char* environmentWindow) {
  const HostRequest host = SelectHost(arguments, environmentWindow);
  switch (host.kind) {
    case HostRequest::Kind::Hosted: {
      Request request = Asking(Request::Action::Hosted, host.window);
      if (std::optional<std::string> problem = ReadHostSettings(arguments, request.host)) {
        // Any settings problem discards the hosted request, window included.
        Request bad = Asking(Request::Action::BadSwitch, 0);
        bad.problem = std::move(*problem);
        return bad;
      }
      return request;
    }
    case HostRequest::Kind::BadWindowId:
      return Asking(Request::Action::BadWindowId, 0);
    case HostRequest::Kind::NotHosted:
      break;
  }
  // With no arguments, the empty view matches no mode, and the default Request (Action::Nothing)
  // is returned.
  switch (SelectMode(arguments.empty() ? std::string_view() : arguments[0])) {
    case Mode::ShowSaver:
      return Asking(Request::Action::Saver, 0);
    case Mode::ShowSettings:
      return Asking(Request::Action::Settings, 0);
    case Mode::Help:
      return Asking(Request::Action::Help, 0);
    case Mode::Version:
      return Asking(Request::Action::Version, 0);
    case Mode::None:
      break;
  }
  return {};
}

DisplayKind SelectDisplay(const char* waylandDisplay, const char* qtPlatform) {
  const std::string_view platform = qtPlatform != nullptr ? qtPlatform : "";
  // A non-empty platform decides by itself. Anything beginning "xcb" means X11, and any other
  // value means Qt even without Wayland.
  if (!platform.empty()) return platform.substr(0, 3) == "xcb" ? DisplayKind::X11 : DisplayKind::Qt;
  const bool wayland = waylandDisplay != nullptr && *waylandDisplay != '\0';
  return wayland ? DisplayKind::Qt : DisplayKind::X11;
}
