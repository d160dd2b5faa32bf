/*
 * Tests seconds-of-day arithmetic and the clock that drives the two faces. Times are packed into
 * seconds since midnight, and adding to or subtracting from them wraps within one day. Each face's
 * time is the clock reading shifted by that face's hour offset, except that the UTC face can
 * follow the reading's UTC part instead. ReadClock uses an installable clock source, which one
 * test sets to a fixed reading and then removes, and SystemClockReading supplies the real time.
 */
#include "core/opdate.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Computes expected values directly with no wrapping, so the expectations do not share code with
// PackDaySeconds.
constexpr TDaySeconds Hms(int h, int m, int s) {
  return h * 3600 + m * 60 + s;
}

struct PackCase {
  int h, m, s;
  TDaySeconds expected;
};

// Hours are reduced modulo 24, then the parts are summed and the sum wraps at a day. For example,
// 0:255:255 is 15300 + 255 = 15555 s, which is 4:19:15. For 23:255:255, adding 82800 gives 98355,
// which wraps to 11955 s, or 3:19:15.
TEST(PackDaySeconds, ReducesHoursAndWrapsTheSum) {
  const PackCase cases[] = {
      {25, 0, 0, Hms(1, 0, 0)},      {23, 59, 59, Hms(23, 59, 59)},  {23, 60, 0, 0},
      {0, 255, 255, Hms(4, 19, 15)}, {23, 255, 255, Hms(3, 19, 15)}, {0, 0, 0, 0},
      {255, 0, 0, Hms(15, 0, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackDaySeconds(static_cast<std::uint8_t>(c.h), static_cast<std::uint8_t>(c.m),
                             static_cast<std::uint8_t>(c.s)),
              c.expected)
        << c.h << ":" << c.m << ":" << c.s;
  }
}

TEST(UnpackDaySeconds, GivesBackThePartsOfValidTimes) {
  const int cases[][3] = {{0, 0, 0}, {23, 59, 59}, {12, 34, 56}, {0, 0, 59}, {1, 0, 0}};
  for (const auto& c : cases) {
    // The parts start at 99, so any field left unwritten fails its check.
    std::uint8_t h = 99, m = 99, s = 99;
    UnpackDaySeconds(Hms(c[0], c[1], c[2]), h, m, s);
    EXPECT_EQ(h, c[0]);
    EXPECT_EQ(m, c[1]);
    EXPECT_EQ(s, c[2]);
  }
}

TEST(DaySecondsArithmetic, WrapsAtMidnightBothWays) {
  EXPECT_EQ(AddToDaySeconds(Hms(23, 53, 20), 1, 0, 0), Hms(0, 53, 20));
  EXPECT_EQ(AddToDaySeconds(Hms(23, 59, 59), 0, 0, 1), 0);
  EXPECT_EQ(SubtractFromDaySeconds(Hms(0, 30, 0), 1, 0, 0), Hms(23, 30, 0));
  // Subtracting 25 hours lands where subtracting 1 hour does, because a whole day drops out.
  EXPECT_EQ(SubtractFromDaySeconds(Hms(0, 30, 0), 25, 0, 0), Hms(23, 30, 0));
  EXPECT_EQ(SubtractFromDaySeconds(0, 0, 0, 1), Hms(23, 59, 59));
  EXPECT_EQ(SubtractFromDaySeconds(Hms(5, 0, 0), 5, 0, 0), 0);
}

// The UTC part of the reading only counts where the UTC face follows UTC.
constexpr ClockParts Elsewhere{5, 0, 0, 0};

// The offset keeps its sign and is reduced by 256, then the hours wrap at 24. So 300 becomes 44,
// which is 20 hours, and -300 becomes -44, which is 4 hours. An offset of 255 gives 15 hours while
// -1 gives 23, and INT32_MIN reduces to 0.
TEST(FaceTime, OffsetsShiftTheReadingByTheirLowEightBitsModuloADay) {
  const ClockReading reading{{0, 30, 0, 0}, Elsewhere};
  const struct {
    std::int32_t offset;
    TDaySeconds expected;
  } cases[] = {
      {-1, Hms(23, 30, 0)},       {0, Hms(0, 30, 0)},          {24, Hms(0, 30, 0)},
      {99, Hms(3, 30, 0)},        {-9, Hms(15, 30, 0)},        {256, Hms(0, 30, 0)},
      {-256, Hms(0, 30, 0)},      {300, Hms(20, 30, 0)},       {-300, Hms(4, 30, 0)},
      {255, Hms(15, 30, 0)},      {-255, Hms(9, 30, 0)},       {257, Hms(1, 30, 0)},
      {INT32_MIN, Hms(0, 30, 0)}, {INT32_MAX, Hms(15, 30, 0)},
  };
  for (const auto& c : cases) {
    const FaceOffsets offsets{c.offset, c.offset};
    EXPECT_EQ(LocalFaceTime(reading, offsets), c.expected) << "offset " << c.offset;
    EXPECT_EQ(UtcFaceTime(reading, offsets), c.expected) << "offset " << c.offset;
  }
}

// Milliseconds are dropped, not rounded: 23:59:59.999 shows as 23:59:59, and the UTC face's -1
// moves that back an hour.
TEST(FaceTime, EachFaceUsesItsOwnOffsetAndDropsMilliseconds) {
  const ClockReading reading{{23, 59, 59, 999}, Elsewhere};
  const FaceOffsets offsets{0, -1};
  EXPECT_EQ(LocalFaceTime(reading, offsets), Hms(23, 59, 59));
  EXPECT_EQ(UtcFaceTime(reading, offsets), Hms(22, 59, 59));
  EXPECT_EQ(ClockSeconds(reading.local), Hms(23, 59, 59));
}

// With the third field set, the UTC face shows the reading's UTC part whatever its own offset is.
// The local face still adds its offset of 3 to noon.
TEST(FaceTime, TheUtcFaceFollowingUtcIgnoresItsOffsetAndTheLocalFaceDoesNot) {
  const ClockReading reading{{12, 0, 0, 0}, {9, 30, 15, 500}};
  for (const std::int32_t offset : {-1, 0, 7}) {
    const FaceOffsets offsets{3, offset, true};
    EXPECT_EQ(UtcFaceTime(reading, offsets), Hms(9, 30, 15)) << offset;
    EXPECT_EQ(LocalFaceTime(reading, offsets), Hms(15, 0, 0)) << offset;
  }
}

TEST(FaceOffsets, StartAtZeroAndMinusOne) {
  const FaceOffsets offsets;
  EXPECT_EQ(offsets.LocalOffsetHours, 0);
  EXPECT_EQ(offsets.UtcOffsetHours, -1);
}

ClockReading FixedReading() {
  return {{12, 34, 56, 789}, Elsewhere};
}

// The source is removed right after the read, so later tests in the same process see no installed
// source.
TEST(ReadClock, TakesTheInstalledSourceUntilItIsRemoved) {
  SetClockSource(&FixedReading);
  const ClockReading reading = ReadClock();
  SetClockSource(nullptr);
  EXPECT_EQ(ClockSeconds(reading.local), Hms(12, 34, 56));
  EXPECT_EQ(reading.local.millisecond, 789);
  EXPECT_EQ(ClockSeconds(reading.utc), Hms(5, 0, 0));
}

TEST(SystemClock, ReadsAValidTimeOfDay) {
  const ClockReading reading = SystemClockReading();
  for (const ClockParts& parts : {reading.local, reading.utc}) {
    EXPECT_LT(parts.hour, 24);
    EXPECT_LT(parts.minute, 60);
    EXPECT_LT(parts.second, 60);
    EXPECT_LT(parts.millisecond, 1000);
  }
  // Zones differ here by whole quarter hours, so the minutes agree modulo 15 and the seconds agree
  // exactly.
  EXPECT_EQ(reading.local.minute % 15, reading.utc.minute % 15) << "zones differ by quarters";
  EXPECT_EQ(reading.local.second, reading.utc.second);
}

}  // namespace
