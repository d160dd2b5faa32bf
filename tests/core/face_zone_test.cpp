// What each face shows at one moment, in time zones with daylight saving, without it and
// half an hour off, for the ways a settings file can leave the UTC face's offset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "core/opdate.h"
#include "core/settings_format.h"

namespace {

constexpr TDaySeconds Hms(int h, int m, int s) {
  return h * 3600 + m * 60 + s;
}

ClockParts PartsOf(TDaySeconds t) {
  return {static_cast<std::uint16_t>(t / 3600), static_cast<std::uint16_t>(t / 60 % 60),
          static_cast<std::uint16_t>(t % 60), 250};
}

#ifndef _WIN32
// The process's time zone for one scope.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneScope() {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

 private:
  std::optional<std::string> saved_;
};
#endif

// The offsets as the program takes them from a file holding `content`, or from no file.
FaceOffsets Load(const std::optional<std::string>& content) {
  return OffsetsOf(content ? ParseSettings(*content) : SettingsRecord{});
}

TEST(FaceZones, TheUtcFaceShowsUtcUnlessTheFileGivesItANumber) {
  constexpr std::int64_t July = 1784118896;     // 2026-07-15 12:34:56 UTC
  constexpr std::int64_t January = 1768480496;  // 2026-01-15 12:34:56 UTC
  const struct {
    const char* zone;
    std::int64_t moment;
    TDaySeconds local;  // the computer's clock there
  } zones[] = {
      {"America/New_York", July, Hms(8, 34, 56)},     // daylight saving, UTC-4
      {"America/New_York", January, Hms(7, 34, 56)},  // UTC-5
      {"Europe/Berlin", July, Hms(14, 34, 56)},       // daylight saving, UTC+2
      {"Asia/Kolkata", July, Hms(18, 4, 56)},         // UTC+5:30
      {"Asia/Kolkata", January, Hms(18, 4, 56)},
  };
  const struct {
    const char* name;
    std::optional<std::string> content;
    int localOffset;
    std::optional<int> utcOffset;  // none: the face shows UTC
  } files[] = {
      {"no file", std::nullopt, 0, std::nullopt},
      {"no UTC line", "A\r\n2\r\n", 2, std::nullopt},
      {"empty UTC line", "A\r\n2\r\n\r\n", 2, std::nullopt},
      {"UTC line -1", "A\r\n2\r\n-1\r\n", 2, -1},
      {"UTC line 0", "A\r\n0\r\n0\r\n", 0, 0},
  };
  for (const auto& z : zones) {
    const TDaySeconds utc = Hms(12, 34, 56);
    const ClockReading reading{PartsOf(z.local), PartsOf(utc)};
#ifndef _WIN32
    // The C library knows these zones here; Windows's knows none of them by these names.
    ASSERT_TRUE(std::filesystem::exists(std::string("/usr/share/zoneinfo/") + z.zone))
        << z.zone << " is not installed (Debian: tzdata)";
    const ZoneScope scope(z.zone);
    const ClockReading read = ReadingAt(z.moment, 250);
    ASSERT_EQ(ClockSeconds(read.local), z.local) << z.zone;
    ASSERT_EQ(ClockSeconds(read.utc), utc) << z.zone;
#endif
    for (const auto& f : files) {
      const FaceOffsets offsets = Load(f.content);
      const TDaySeconds local = (z.local + f.localOffset * 3600 + SecondsPerDay) % SecondsPerDay;
      const TDaySeconds shown =
          f.utcOffset ? (z.local + *f.utcOffset * 3600 + SecondsPerDay) % SecondsPerDay : utc;
      EXPECT_EQ(LocalFaceTime(reading, offsets), local) << z.zone << ", " << f.name;
      EXPECT_EQ(UtcFaceTime(reading, offsets), shown) << z.zone << ", " << f.name;
    }
  }
}

}  // namespace
