#pragma once

#include <cstdint>

#include "core/opdate.h"

// The faces' reading from Windows' own clock and time zone. The C runtime's localtime reads
// TZ in a format of its own, so a TZ set for other tools (MSYS, Cygwin, wine) would move the
// LOCAL face away from the time Windows shows.
ClockReading WindowsClockReading();

// A moment (seconds and milliseconds since 1970) as Windows' zone sees it.
ClockReading WindowsReadingAt(std::int64_t epochSeconds, std::uint16_t millisecond);
