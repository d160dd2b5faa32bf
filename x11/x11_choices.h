#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "core/presentation.h"

// The decisions the X11 presentation makes from what the server tells it, apart from the
// server, so that they can be checked without one. The rules every platform shares are in
// core/screen_rules.h.

enum class PixelLayout {
  Direct,       // the picture's 32-bit pixels go out as they are
  ByteSwapped,  // the same pixels in the other byte order
  Unsupported,
};

// How RGB32 pixels must be sent to a drawable of this visual and pixmap format.
PixelLayout ChoosePixelLayout(int bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                              std::uint32_t blueMask, bool serverLsbFirst);

// The modifier keys of a key or pointer event's state.
ShiftState ShiftFromState(std::uint16_t state);

// Whether a debug variable's value asks for more on standard error: set, not empty, not "0".
bool DebugRequested(const char* value);

// X errors that reach the event loop, each kind (error code and request) said once.
class XErrorLog {
 public:
  // The line to print for this error, or nothing when its kind was said already.
  std::optional<std::string> Note(std::uint8_t errorCode, std::uint8_t majorOpcode,
                                  std::uint16_t minorOpcode);

 private:
  std::set<std::pair<std::uint8_t, std::uint8_t>> seen_;
};
