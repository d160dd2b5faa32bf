#include "x11/x11_choices.h"

#include <QRegion>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <iterator>

MonitorChoice ChooseMonitors(const std::vector<MonitorInfo>& monitors, QSize screen) {
  MonitorChoice choice;
  std::vector<MonitorInfo> usable;
  // A monitor spanning others (an output's own monitor left beside the ones the user set
  // up on it) is their union, not a screen of its own.
  const auto spansAnother = [&](const MonitorInfo& m) {
    return std::any_of(monitors.begin(), monitors.end(), [&](const MonitorInfo& other) {
      return !other.rect.isEmpty() && other.rect != m.rect && m.rect.contains(other.rect);
    });
  };
  for (const MonitorInfo& m : monitors) {
    if (!m.rect.isEmpty() && !spansAnother(m)) usable.push_back(m);
  }
  if (usable.empty()) usable.push_back({QRect(QPoint(0, 0), screen), true});
  auto clock =
      std::find_if(usable.begin(), usable.end(), [](const MonitorInfo& m) { return m.primary; });
  if (clock == usable.end()) {
    clock = std::find_if(usable.begin(), usable.end(),
                         [](const MonitorInfo& m) { return m.rect.topLeft() == QPoint(0, 0); });
  }
  if (clock == usable.end()) clock = usable.begin();
  choice.clock = clock->rect;
  // Black over everything else, in pieces that overlap neither the clock nor each other.
  QRegion rest(QRect(QPoint(0, 0), screen));
  for (const MonitorInfo& m : monitors) rest += m.rect;
  rest -= choice.clock;
  choice.others.assign(rest.begin(), rest.end());
  return choice;
}

PixelLayout ChoosePixelLayout(int bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                              std::uint32_t blueMask, bool serverLsbFirst) {
  if (bitsPerPixel != 32 || redMask != 0xFF0000 || greenMask != 0x00FF00 || blueMask != 0x0000FF) {
    return PixelLayout::Unsupported;
  }
  const bool hostLsbFirst = std::endian::native == std::endian::little;
  return hostLsbFirst == serverLsbFirst ? PixelLayout::Direct : PixelLayout::ByteSwapped;
}

Qt::KeyboardModifiers ModifiersFromState(std::uint16_t state) {
  Qt::KeyboardModifiers modifiers;
  if (state & 0x01) modifiers |= Qt::ShiftModifier;
  if (state & 0x04) modifiers |= Qt::ControlModifier;
  if (state & 0x08) modifiers |= Qt::AltModifier;
  if (state & 0x40) modifiers |= Qt::MetaModifier;
  return modifiers;
}

bool PointerMoved(std::optional<QPoint>* last, QPoint now) {
  const bool moved = last->has_value() && **last != now;
  *last = now;
  return moved;
}

bool DebugRequested(const char* value) {
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

std::optional<std::string> XErrorLog::Note(std::uint8_t errorCode, std::uint8_t majorOpcode,
                                           std::uint16_t minorOpcode) {
  if (!seen_.insert({errorCode, majorOpcode}).second) return std::nullopt;
  static constexpr const char* kNames[] = {
      nullptr,     "BadRequest", "BadValue",    "BadWindow",   "BadPixmap", "BadAtom",
      "BadCursor", "BadFont",    "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",
      "BadColor",  "BadGC",      "BadIDChoice", "BadName",     "BadLength", "BadImplementation"};
  char line[96];
  const bool named = errorCode < std::size(kNames) && kNames[errorCode] != nullptr;
  int length = named ? std::snprintf(line, sizeof line, "X error %s (%u)", kNames[errorCode],
                                     unsigned{errorCode})
                     : std::snprintf(line, sizeof line, "X error %u", unsigned{errorCode});
  length += std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length),
                          " from request %u", unsigned{majorOpcode});
  // Extensions tell their requests apart by the minor code.
  if (majorOpcode >= 128) {
    std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length), ".%u",
                  unsigned{minorOpcode});
  }
  return std::string(line);
}
