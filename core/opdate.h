#pragma once

#include <cstdint>

// Times of day as whole seconds since midnight, and the hour offsets of the two faces.

using TDaySeconds = std::int32_t;

inline constexpr TDaySeconds SecondsPerDay = 86400;
inline constexpr TDaySeconds SecondsPerHour = 3600;
inline constexpr TDaySeconds SecondsPerMinute = 60;

// The hour offsets of the two faces, as the settings give them. Each face shows the
// computer's clock shifted by its offset, except that the UTC face shows Coordinated
// Universal Time itself while UtcFollowsUtc holds.
struct FaceOffsets {
  std::int32_t LocalOffsetHours = 0;  // left face
  std::int32_t UtcOffsetHours = -1;   // right face
  bool UtcFollowsUtc = false;

  bool operator==(const FaceOffsets&) const = default;
};

struct ClockParts {
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t millisecond = 0;
};

// One moment of the computer's clock as a time of day: in the local time zone (the
// computer's clock) and in Coordinated Universal Time.
struct ClockReading {
  ClockParts local;
  ClockParts utc;
};

// A moment, given as seconds and milliseconds since the epoch, as a reading.
ClockReading ReadingAt(std::int64_t epochSeconds, std::uint16_t millisecond);

// The one place the computer's clock is read; tests install a fixed reading.
using ClockSource = ClockReading (*)();
ClockReading SystemClockReading();
void SetClockSource(ClockSource source);  // nullptr restores the system clock

// One reading of the clock; a tick takes one for both faces, so they agree on the second.
ClockReading ReadClock();
TDaySeconds ClockSeconds(const ClockParts& parts);

TDaySeconds PackDaySeconds(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds);
void UnpackDaySeconds(TDaySeconds t, std::uint8_t& hours, std::uint8_t& minutes,
                      std::uint8_t& seconds);
TDaySeconds AddToDaySeconds(TDaySeconds t, std::uint8_t hours, std::uint8_t minutes,
                            std::uint8_t seconds);
TDaySeconds SubtractFromDaySeconds(TDaySeconds t, std::uint8_t hours, std::uint8_t minutes,
                                   std::uint8_t seconds);

// A time of day shifted by an hour offset, as a face shows it.
TDaySeconds ZoneTime(const ClockParts& parts, std::int32_t offsetHours);
TDaySeconds LocalFaceTime(const ClockReading& reading, const FaceOffsets& offsets);
TDaySeconds UtcFaceTime(const ClockReading& reading, const FaceOffsets& offsets);
