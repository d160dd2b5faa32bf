#pragma once

#include <cstdint>

// Times of day as whole seconds since midnight, and the hour offsets of the two faces.

using TDaySeconds = std::int32_t;

inline constexpr TDaySeconds SecondsPerDay = 86400;
inline constexpr TDaySeconds SecondsPerHour = 3600;
inline constexpr TDaySeconds SecondsPerMinute = 60;

// Written only by the settings loader.
extern std::int32_t LocalOffsetHours;  // left face, initially 0
extern std::int32_t UtcOffsetHours;    // right face, initially -1

struct ClockParts {
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t millisecond = 0;
};

// The one place the computer's clock is read; tests install a fixed reading.
using ClockSource = ClockParts (*)();
ClockParts SystemClockParts();
void SetClockSource(ClockSource source);  // nullptr restores the system clock

void ReadClockParts(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
                    std::uint16_t& millisecond);
TDaySeconds ClockSecondsNow();

TDaySeconds PackDaySeconds(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds);
void UnpackDaySeconds(TDaySeconds t, std::uint8_t& hours, std::uint8_t& minutes,
                      std::uint8_t& seconds);
TDaySeconds AddToDaySeconds(TDaySeconds t, std::uint8_t hours, std::uint8_t minutes,
                            std::uint8_t seconds);
TDaySeconds SubtractFromDaySeconds(TDaySeconds t, std::uint8_t hours, std::uint8_t minutes,
                                   std::uint8_t seconds);

// The clock shifted by an hour offset, as a face shows it; reads the clock afresh.
TDaySeconds ZoneTime(std::int32_t offsetHours);
TDaySeconds LocalFaceTime();
TDaySeconds UtcFaceTime();
