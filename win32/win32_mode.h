#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// What Windows asks of a screen saver, from its arguments (without the program name):
// "/S" runs it, "/c:HWND" (or "/c", "/C", anything after "/C") configures it with the
// dialog owned by that window, "/p HWND" shows it small inside that window (window 0 when
// none can be read). Windows'
// own "Configure" menu entry passes nothing at all, and means the dialog.
struct WindowsRequest {
  enum class Kind { None, Saver, Settings, Preview, Help } kind = Kind::None;
  std::uint32_t window = 0;  // the owner or host window; 0: none named
  bool operator==(const WindowsRequest&) const = default;
};

WindowsRequest SelectWindowsMode(const std::vector<std::string_view>& arguments);
