/*
 * Fakes the clock for saver tests: g_clockSeconds is local time with UTC 19800 seconds behind, and
 * SaverTest installs FixedClock per test and removes it afterwards.
 */
#include "tests/core/hauptwin_fixture.h"

int g_clockSeconds = 0;

namespace {
ClockParts PartsOf(int seconds) {
  return {static_cast<std::uint16_t>(seconds / 3600), static_cast<std::uint16_t>(seconds / 60 % 60),
          static_cast<std::uint16_t>(seconds % 60), 0};
}
}  // namespace

ClockReading FixedClock() {
  // Adding 86400 keeps the sum non-negative before the modulo: at 1800 (00:30:00) UTC is 68400,
  // 19:00:00 the previous day.
  return {PartsOf(g_clockSeconds), PartsOf((g_clockSeconds + 86400 - 19800) % 86400)};
}

ClockReading AdvancingClock() {
  g_clockSeconds = (g_clockSeconds + 1) % 86400;
  return FixedClock();
}

void SaverTest::SetUp() {
  g_clockSeconds = 30 * 60;
  SetClockSource(&FixedClock);
}

void SaverTest::TearDown() {
  SetClockSource(nullptr);
}
