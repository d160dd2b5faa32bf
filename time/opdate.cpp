/*
 * Reads the local wall clock through a replaceable function, and keeps times of day as seconds
 * since midnight with wrap-around arithmetic. ReadClock calls whatever source SetClockSource
 * installed. ClockSeconds packs a reading, dropping its milliseconds. ZoneTime shifts that by
 * whole hours, and each face takes its offset from the FaceOffsets it is given.
 */
#include "time/opdate.h"

#include <chrono>
#include <ctime>

namespace {
// Never null: SetClockSource turns nullptr back into the system clock, so ReadClock can always
// call it.
ClockSource g_clockSource = &SystemClockParts;
}

ClockParts SystemClockParts() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  // The part of the current second; the remainder is negative for a time before the epoch, hence
  // the clamp below.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) %
                  std::chrono::seconds(1);
  std::tm local{};
  localtime_r(&secs, &local);
  ClockParts parts;
  parts.hour = static_cast<std::uint16_t>(local.tm_hour);
  parts.minute = static_cast<std::uint16_t>(local.tm_min);
  // A leap second (tm_sec 60) shows as the last second of its minute.
  parts.second = static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  parts.millisecond = static_cast<std::uint16_t>(ms.count() < 0 ? 0 : ms.count());
  return parts;
}

void SetClockSource(ClockSource source) {
  g_clockSource = source != nullptr ? source : &SystemClockParts;
}

ClockParts ReadClock() {
  return g_clockSource();
}

TDaySeconds ClockSeconds(const ClockParts& reading) {
  return PackDaySeconds(static_cast<std::uint8_t>(reading.hour),
                        static_cast<std::uint8_t>(reading.minute),
                        static_cast<std::uint8_t>(reading.second));
}

TDaySeconds PackDaySeconds(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds) {
  // Hours wrap first, then the whole sum: 25:00:00 gives 3600.
  return ((hours % 24) * SecondsPerHour + minutes * SecondsPerMinute + seconds) % SecondsPerDay;
}

void UnpackDaySeconds(TDaySeconds t, std::uint8_t& hours, std::uint8_t& minutes,
                      std::uint8_t& seconds) {
  // Expects 0..86399: 49530 gives h 13, m (49530 - 46800) / 60 = 45, s 30.
  const TDaySeconds h = t / SecondsPerHour;
  const TDaySeconds m = (t - h * SecondsPerHour) / SecondsPerMinute;
  hours = static_cast<std::uint8_t>(h);
  minutes = static_cast<std::uint8_t>(m);
  seconds = static_cast<std::uint8_t>(t - h * SecondsPerHour - m * SecondsPerMinute);
}

TDaySeconds AddToDaySeconds(TDaySeconds t, std::uint8_t hours, std::uint8_t minutes,
                            std::uint8_t seconds) {
  // 23:00 (82800) plus 2 hours is 90000, which wraps to 3600.
  return (t + PackDaySeconds(hours, minutes, seconds)) % SecondsPerDay;
}

TDaySeconds SubtractFromDaySeconds(TDaySeconds t, std::uint8_t hours, std::uint8_t minutes,
                                   std::uint8_t seconds) {
  // With t in range, r is at least -86399, so adding one day is enough: 3600 minus 2 hours gives
  // 82800.
  const TDaySeconds r = t - PackDaySeconds(hours, minutes, seconds);
  return r < 0 ? r + SecondsPerDay : r;
}

TDaySeconds ZoneTime(const ClockParts& reading, std::int32_t offsetHours) {
  const TDaySeconds clock = ClockSeconds(reading);
  // Only the low 8 bits of the offset count; the 32-bit value itself is never negated,
  // so the most negative offset cannot overflow.
  const auto low = static_cast<std::uint8_t>(static_cast<std::uint32_t>(offsetHours) & 0xFFu);
  if (offsetHours >= 0) return AddToDaySeconds(clock, low, 0, 0);
  // Offset -1 has low byte 255 and goes back 1 hour; PackDaySeconds then takes the hours modulo
  // 24.
  const auto back = static_cast<std::uint8_t>(-low & 0xFF);
  return SubtractFromDaySeconds(clock, back, 0, 0);
}

TDaySeconds LocalFaceTime(const ClockParts& reading, const FaceOffsets& offsets) {
  return ZoneTime(reading, offsets.LocalOffsetHours);
}
TDaySeconds UtcFaceTime(const ClockParts& reading, const FaceOffsets& offsets) {
  return ZoneTime(reading, offsets.UtcOffsetHours);
}
