#include "win32/win32_clock.h"

#include <windows.h>

namespace {

// 100 ns steps between 1601, where FILETIME counts from, and 1970.
constexpr std::int64_t EpochAsFileTime = 116444736000000000;

ClockParts Parts(const SYSTEMTIME& t) {
  return {t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

ClockReading Reading(const FILETIME& moment) {
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  if (!::FileTimeToSystemTime(&moment, &utc)) return {};
  // Without a zone it converts by the one Windows is set to, with its daylight rules.
  if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
  return {Parts(local), Parts(utc)};
}

}  // namespace

ClockReading WindowsClockReading() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  return Reading(now);
}

ClockReading WindowsReadingAt(std::int64_t epochSeconds, std::uint16_t millisecond) {
  const auto ticks = static_cast<std::uint64_t>(EpochAsFileTime + epochSeconds * 10'000'000 +
                                                std::int64_t{millisecond} * 10'000);
  FILETIME moment{};
  moment.dwLowDateTime = static_cast<DWORD>(ticks);
  moment.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return Reading(moment);
}
