#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class Mode { None, ShowSaver, ShowSettings, Help, Version };

// "/S" in either case runs the saver; anything starting "/C" in either case configures;
// "--help" and "-h" print the help, "--version" the version.
Mode SelectMode(std::string_view argument1);

// A screen-saver host that draws its display modes into a window of its own
// (xscreensaver): "--root" / "-root" or "--window-id ID" / "-window-id ID" first.
struct HostRequest {
  enum class Kind { NotHosted, Hosted, BadWindowId } kind = Kind::NotHosted;
  std::uint32_t window = 0;  // 0: the root window
};

// `arguments` without the program name. An explicit window id wins over
// XSCREENSAVER_WINDOW (`environmentWindow`, null when unset), which wins over the root.
HostRequest SelectHost(const std::vector<std::string_view>& arguments,
                       const char* environmentWindow);

// What a host's switches set for one run, over the settings file's lines; absent: the
// file's line holds. The offsets as the file would hold them, "" for a UTC face that
// follows UTC.
struct HostSettings {
  std::optional<std::string> caption;  // UTF-8, as the command line gives it
  std::optional<std::string> localText;
  std::optional<std::string> utcText;

  bool operator==(const HostSettings&) const = default;
};

// Everything the command line asks for, read once before any file is touched.
struct Request {
  enum class Action { Nothing, Saver, Settings, Hosted, Help, Version, BadWindowId, BadSwitch };
  Action action = Action::Nothing;
  std::uint32_t window = 0;  // Hosted: the host's window, 0 for the root window
  HostSettings host;         // Hosted: --caption, --local-offset, --utc-offset
  std::string problem;       // BadSwitch: what is wrong, one line
};

// `arguments` without the program name; `environmentWindow` is XSCREENSAVER_WINDOW.
Request ReadCommandLine(const std::vector<std::string_view>& arguments,
                        const char* environmentWindow);

// After a host switch: "--caption TEXT", "--local-offset N", "--utc-offset N|auto" (one
// dash also), the last of each counting. Nothing when they are well formed, else what is
// wrong; other arguments are the host's.
std::optional<std::string> ReadHostSettings(const std::vector<std::string_view>& arguments,
                                            HostSettings& settings);

// A whole number of hours as a person types it: optional sign, decimal digits, 32 bits.
std::optional<std::int32_t> ParseHourOffset(std::string_view text);

// A window id as hosts write it: decimal or 0x hexadecimal, never 0.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

// Which presentation the saver uses, from the environment: Qt's own window where the
// desktop is Wayland or Qt was told to use a platform other than X11, else straight X11.
enum class DisplayKind { X11, Qt };
DisplayKind SelectDisplay(const char* waylandDisplay, const char* qtPlatform);
