#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/pixels.h"

// What a presentation makes of the screen a platform reports, apart from the platform, so
// that every platform follows the same rules and they can be checked without a screen.

struct MonitorInfo {
  Rect rect;  // in the screen's pixels
  bool primary = false;
};

struct MonitorChoice {
  Rect clock;                // where the clock window goes
  std::vector<Rect> others;  // each covered by a black window
};

// The clock goes on the primary monitor; without one on the monitor at the screen's
// origin, else the first. No monitors at all: the whole screen. A monitor that spans
// smaller ones is no place for the clock. Everything else of the screen and of every
// monitor is covered black, in rectangles that overlap neither the clock nor each other:
// two windows that cover each other would raise themselves above each other for ever.
MonitorChoice ChooseMonitors(const std::vector<MonitorInfo>& monitors, Size screen);

// Whether the pointer, now at `now` in screen pixels, was moved by a person: the system
// also reports motion when it moves the pointer for a new screen size or when windows move
// or appear under it, at the same place. Remembers `now` in `last`; unknown before counts
// as not moved.
bool PointerMoved(std::optional<Point>* last, Point now);

// The rectangles to send for `rects` (which may touch or overlap) when each send costs
// `requestCostPixels` on top of its pixels: two are sent as their bounding box where the
// pixels that adds cost less than the send saved. Every pixel of `rects` stays covered.
std::vector<Rect> CoalesceRects(const std::vector<Rect>& rects, std::int64_t requestCostPixels);
