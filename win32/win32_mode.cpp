#include "win32/win32_mode.h"

#include <optional>

#include "core/mode.h"

WindowsRequest SelectWindowsMode(const std::vector<std::string_view>& arguments) {
  using Kind = WindowsRequest::Kind;
  if (arguments.empty()) return {Kind::Settings, 0};
  const std::string_view first = arguments[0];
  switch (SelectMode(first)) {
    case Mode::ShowSaver:
      return {Kind::Saver, 0};
    case Mode::ShowSettings: {
      // "/c:1234": a window that cannot be read leaves the dialog without an owner.
      const std::string_view rest = first.substr(2);
      const bool named = !rest.empty() && rest[0] == ':';
      return {Kind::Settings, named ? ParseWindowId(rest.substr(1)).value_or(0) : 0};
    }
    case Mode::Help:
      return {Kind::Help, 0};
    case Mode::Version:  // not a switch a screen saver is given on Windows
      break;
    case Mode::None:
      break;
  }
  if (first == "/p" || first == "/P") {
    // Without a window that can be read, 0: nothing to draw into, which the entry refuses.
    const auto window = arguments.size() < 2 ? std::nullopt : ParseWindowId(arguments[1]);
    return {Kind::Preview, window.value_or(0)};
  }
  return {};
}
