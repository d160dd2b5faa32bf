/*
 * Holds the X11 presentation's decisions as plain functions of the values the server reports. They
 * cover whether a visual takes 32-bit RGB pixels and in which byte order, which modifiers an event
 * state holds, and whether a debug variable is on. XErrorLog formats an X error into a line once
 * per kind and stays silent on repeats.
 */
#include "x11/x11_choices.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <iterator>

PixelLayout ChoosePixelLayout(int bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                              std::uint32_t blueMask, bool serverLsbFirst) {
  // Only 32 bits per pixel with red in the third byte, green in the second and blue in the lowest
  // passes; any other depth or mask order is Unsupported.
  if (bitsPerPixel != 32 || redMask != 0xFF0000 || greenMask != 0x00FF00 || blueMask != 0x0000FF) {
    return PixelLayout::Unsupported;
  }
  const bool hostLsbFirst = std::endian::native == std::endian::little;
  // For example, a little-endian host talking to a server that wants most significant byte first
  // (serverLsbFirst false) gets ByteSwapped.
  return hostLsbFirst == serverLsbFirst ? PixelLayout::Direct : PixelLayout::ByteSwapped;
}

ShiftState ShiftFromState(std::uint16_t state) {
  // Shift, Control, Mod1 (Alt) and Mod4 (Super); lock and the buttons are no modifiers.
  return {(state & 0x01) != 0, (state & 0x04) != 0, (state & 0x08) != 0, (state & 0x40) != 0};
}

bool DebugRequested(const char* value) {
  // For example "1" or "yes" asks for debugging, while "0" or "" does not.
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

std::optional<std::string> XErrorLog::Note(std::uint8_t errorCode, std::uint8_t majorOpcode,
                                           std::uint16_t minorOpcode) {
  // The kind is the error code with the major opcode; the minor code is not part of it, so errors
  // from two requests of one extension with the same code are printed once.
  if (!seen_.insert({errorCode, majorOpcode}).second) return std::nullopt;
  static constexpr const char* kNames[] = {
      nullptr,     "BadRequest", "BadValue",    "BadWindow",   "BadPixmap", "BadAtom",
      "BadCursor", "BadFont",    "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",
      "BadColor",  "BadGC",      "BadIDChoice", "BadName",     "BadLength", "BadImplementation"};
  char line[96];
  // Codes 1 to 17 have names: error 3 gives "X error BadWindow (3)", and code 150 gives "X error
  // 150".
  const bool named = errorCode < std::size(kNames) && kNames[errorCode] != nullptr;
  int length = named ? std::snprintf(line, sizeof line, "X error %s (%u)", kNames[errorCode],
                                     unsigned{errorCode})
                     : std::snprintf(line, sizeof line, "X error %u", unsigned{errorCode});
  // The longest line, "X error BadImplementation (17) from request 255.65535", is 53 characters
  // and fits the 96-byte buffer.
  length += std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length),
                          " from request %u", unsigned{majorOpcode});
  // Extensions tell their requests apart by the minor code.
  if (majorOpcode >= 128) {
    // For example, major 130 with minor 3 ends in "from request 130.3".
    std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length), ".%u",
                  unsigned{minorOpcode});
  }
  return std::string(line);
}
