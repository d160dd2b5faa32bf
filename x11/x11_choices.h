#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The decisions the X11 presentation makes from what the server tells it, apart from the
// server, so that they can be checked without one.

struct MonitorInfo {
  QRect rect;  // in root window pixels
  bool primary = false;
};

struct MonitorChoice {
  QRect clock;                // where the clock window goes
  std::vector<QRect> others;  // each covered by a black window
};

// The clock goes on the primary monitor; without one on the monitor at the screen's
// origin, else the first. No monitors at all: the whole screen. A monitor that spans
// smaller ones is no place for the clock. Everything else of the screen and of every
// monitor is covered black, in rectangles that overlap neither the clock nor each other:
// two windows that cover each other would raise themselves above each other for ever.
MonitorChoice ChooseMonitors(const std::vector<MonitorInfo>& monitors, QSize screen);

enum class PixelLayout {
  Direct,       // the picture's 32-bit pixels go out as they are
  ByteSwapped,  // the same pixels in the other byte order
  Unsupported,
};

// How RGB32 pixels must be sent to a drawable of this visual and pixmap format.
PixelLayout ChoosePixelLayout(int bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                              std::uint32_t blueMask, bool serverLsbFirst);

// The modifier bits of a key or pointer event's state.
Qt::KeyboardModifiers ModifiersFromState(std::uint16_t state);

// Whether the pointer, now at `now` in root pixels, was moved by a person: the server also
// reports motion when it moves the pointer for a new screen size or when windows move
// under it, at the same place. Remembers `now` in `last`; unknown before counts as not moved.
bool PointerMoved(std::optional<QPoint>* last, QPoint now);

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
