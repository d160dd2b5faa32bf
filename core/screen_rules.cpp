#include "core/screen_rules.h"

#include <algorithm>
#include <cstddef>

MonitorChoice ChooseMonitors(const std::vector<MonitorInfo>& monitors, Size screen) {
  MonitorChoice choice;
  std::vector<MonitorInfo> usable;
  // A monitor spanning others (an output's own monitor left beside the ones the user set
  // up on it) is their union, not a screen of its own.
  const auto spansAnother = [&](const MonitorInfo& m) {
    return std::any_of(monitors.begin(), monitors.end(), [&](const MonitorInfo& other) {
      return !other.rect.IsEmpty() && other.rect != m.rect && m.rect.Contains(other.rect);
    });
  };
  for (const MonitorInfo& m : monitors) {
    if (!m.rect.IsEmpty() && !spansAnother(m)) usable.push_back(m);
  }
  const Rect whole{0, 0, screen.width, screen.height};
  if (usable.empty()) usable.push_back({whole, true});
  auto clock =
      std::find_if(usable.begin(), usable.end(), [](const MonitorInfo& m) { return m.primary; });
  if (clock == usable.end()) {
    clock = std::find_if(usable.begin(), usable.end(), [](const MonitorInfo& m) {
      return m.rect.TopLeft() == Point{0, 0};
    });
  }
  if (clock == usable.end()) clock = usable.begin();
  choice.clock = clock->rect;
  // Black over everything else, in pieces that overlap neither the clock nor each other.
  Region rest(whole);
  for (const MonitorInfo& m : monitors) rest += m.rect;
  rest -= choice.clock;
  choice.others = rest.Rects();
  return choice;
}

bool PointerMoved(std::optional<Point>* last, Point now) {
  const bool moved = last->has_value() && **last != now;
  *last = now;
  return moved;
}

namespace {

std::int64_t Area(const Rect& r) {
  return static_cast<std::int64_t>(r.width) * r.height;
}

}  // namespace

std::vector<Rect> CoalesceRects(const std::vector<Rect>& rects, std::int64_t requestCostPixels) {
  std::vector<Rect> boxes;
  for (const Rect& r : rects) {
    if (!r.IsEmpty()) boxes.push_back(r);
  }
  // Each merge saves a request and adds at most its cost in pixels, so the waste stays
  // bounded by the requests saved. Overlapping boxes merge the more readily: their common
  // pixels would otherwise go twice.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      for (std::size_t j = i + 1; j < boxes.size();) {
        const Rect joined = boxes[i] | boxes[j];
        if (Area(joined) <= Area(boxes[i]) + Area(boxes[j]) + requestCostPixels) {
          boxes[i] = joined;
          boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        } else {
          ++j;
        }
      }
    }
  }
  return boxes;
}
