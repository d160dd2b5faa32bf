/*
 * Reads the computer's clock as hour, minute and second in both the local zone and UTC, and
 * computes each face's time of day as seconds since midnight, kept in [0, 86400). ReadClock goes
 * through a replaceable function pointer, and both face times are meant to be taken from the one
 * reading it returns. Offsets are applied by adding or subtracting whole hours modulo a day.
 */
#include "core/opdate.h"

#include <chrono>
#include <ctime>

namespace {
ClockSource g_clockSource = &SystemClockReading;

ClockParts Parts(const std::tm& t, std::uint16_t millisecond) {
  ClockParts parts;
  parts.hour = static_cast<std::uint16_t>(t.tm_hour);
  parts.minute = static_cast<std::uint16_t>(t.tm_min);
  // A leap second (tm_sec 60) shows as the last second of its minute.
  parts.second = static_cast<std::uint16_t>(t.tm_sec > 59 ? 59 : t.tm_sec);
  parts.millisecond = millisecond;
  return parts;
}
}  // namespace

ClockReading ReadingAt(std::int64_t epochSeconds, std::uint16_t millisecond) {
  const auto secs = static_cast<std::time_t>(epochSeconds);
  std::tm local{};
  std::tm utc{};
  localtime_r(&secs, &local);
  gmtime_r(&secs, &utc);
  return {Parts(local, millisecond), Parts(utc, millisecond)};
}

ClockReading SystemClockReading() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // Rounded down, also before 1970, so that the milliseconds are never negative.
  const auto secs = std::chrono::floor<std::chrono::seconds>(since);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since - secs);
  return ReadingAt(secs.count(), static_cast<std::uint16_t>(ms.count()));
}

void SetClockSource(ClockSource source) {
  // Null is replaced by the system clock, so ReadClock always has a function to call.
  g_clockSource = source != nullptr ? source : &SystemClockReading;
}

ClockReading ReadClock() {
  return g_clockSource();
}

TDaySeconds ClockSeconds(const ClockParts& parts) {
  return PackDaySeconds(static_cast<std::uint8_t>(parts.hour),
                        static_cast<std::uint8_t>(parts.minute),
                        static_cast<std::uint8_t>(parts.second));
}

TDaySeconds PackDaySeconds(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds) {
  // Hours are reduced by 24 first and the sum by a day, so 25:00:00 gives 3600. Minutes are not
  // reduced on their own: 0 h 90 min gives 5400.
  return ((hours % 24) * SecondsPerHour + minutes * SecondsPerMinute + seconds) % SecondsPerDay;
}

void UnpackDaySeconds(TDaySeconds t, std::uint8_t& hours, std::uint8_t& minutes,
                      std::uint8_t& seconds) {
  const TDaySeconds h = t / SecondsPerHour;
  // The division assumes t lies in [0, 86400). For example, 45296 splits into 12 h, then (45296 −
  // 43200) / 60 = 34 min, leaving 56 s.
  const TDaySeconds m = (t - h * SecondsPerHour) / SecondsPerMinute;
  hours = static_cast<std::uint8_t>(h);
  minutes = static_cast<std::uint8_t>(m);
  seconds = static_cast<std::uint8_t>(t - h * SecondsPerHour - m * SecondsPerMinute);
}

TDaySeconds AddToDaySeconds(TDaySeconds t, std::uint8_t hours, std::uint8_t minutes,
                            std::uint8_t seconds) {
  return (t + PackDaySeconds(hours, minutes, seconds)) % SecondsPerDay;
}

TDaySeconds SubtractFromDaySeconds(TDaySeconds t, std::uint8_t hours, std::uint8_t minutes,
                                   std::uint8_t seconds) {
  // Both operands lie in [0, 86400), so the difference is never a whole day or more below zero,
  // and adding one day is enough. For example, 3600 − 7200 = −3600 becomes 82800.
  const TDaySeconds r = t - PackDaySeconds(hours, minutes, seconds);
  return r < 0 ? r + SecondsPerDay : r;
}

TDaySeconds ZoneTime(const ClockParts& parts, std::int32_t offsetHours) {
  const TDaySeconds clock = ClockSeconds(parts);
  // Only the low 8 bits of the offset count; the 32-bit value itself is never negated,
  // so the most negative offset cannot overflow.
  const auto low = static_cast<std::uint8_t>(static_cast<std::uint32_t>(offsetHours) & 0xFFu);
  if (offsetHours >= 0) return AddToDaySeconds(clock, low, 0, 0);
  // Taking the low byte and negating it modulo 256 gives the number of hours to go back. For −5,
  // low is 251, and −251 & 0xFF is 5, so five hours are subtracted.
  const auto back = static_cast<std::uint8_t>(-low & 0xFF);
  return SubtractFromDaySeconds(clock, back, 0, 0);
}

TDaySeconds LocalFaceTime(const ClockReading& reading, const FaceOffsets& offsets) {
  return ZoneTime(reading.local, offsets.LocalOffsetHours);
}
TDaySeconds UtcFaceTime(const ClockReading& reading, const FaceOffsets& offsets) {
  // Only here does the UTC face use the UTC parts. Otherwise it is the local clock shifted by
  // UtcOffsetHours, so the default of −1 shows local time one hour back.
  if (offsets.UtcFollowsUtc) return ClockSeconds(reading.utc);
  return ZoneTime(reading.local, offsets.UtcOffsetHours);
}
