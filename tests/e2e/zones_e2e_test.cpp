// What the two faces show on the screen for the computer's time zone, the settings file
// and the moment: LOCAL is the computer's clock shifted by its offset; UTC is Coordinated
// Universal Time unless the file gives an offset, then the computer's clock shifted by it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/clock_check.h"
#include "tests/support/saver_fixture.h"
#include "tests/support/xharness.h"

namespace {

constexpr int At(int hours, int minutes) {
  return hours * 3600 + minutes * 60;
}

struct ZoneCase {
  const char* name;
  const char* zone;
  const char* moment;    // in the zone's local time
  const char* settings;  // null: no settings file
  int localFace;
  int utcFace;
};

void PrintTo(const ZoneCase& c, std::ostream* out) {
  *out << c.name;
}

class Zones : public xharness::SaverFixture, public ::testing::WithParamInterface<ZoneCase> {
 protected:
  // The moment as the zone's clock, on a computer whose settings are `settings`.
  void StartIn(const char* zone, const char* moment, const char* settings) {
    StartServer({800, 600});
    FreezeClock(clockcheck::FrozenMoment, settings != nullptr ? settings : "");
    if (settings == nullptr) {
      ASSERT_TRUE(QFile::remove(copy_.SettingsFile()));
    }
    QProcessEnvironment zoned = xharness::FrozenClock(moment, zone);
    StartSaver({"/S"}, zoned);
  }

  // The shot once `hands` are all there, or the last one taken; said when they are not.
  QImage ExpectHands(const std::vector<clockcheck::HandPoint>& hands, const std::string& what,
                     int withinMs) {
    const QImage shot = xharness::ScreenshotWhere(
        x_, [&](const QImage& s) { return clockcheck::Missing(s, hands).empty(); }, withinMs);
    EXPECT_TRUE(clockcheck::Missing(shot, hands).empty())
        << what << "; hands missing: " << clockcheck::Describe(clockcheck::Missing(shot, hands));
    if (HasFailure()) shot.save(QDir::temp().filePath("zones_e2e_test.png"));
    return shot;
  }
};

TEST_P(Zones, EachFaceShowsItsTime) {
  const ZoneCase& c = GetParam();
  StartIn(c.zone, c.moment, c.settings);
  ExpectHands(clockcheck::HandsAt(c.localFace, c.utcFace),
              "LOCAL " + clockcheck::TimeText(c.localFace) + ", UTC " +
                  clockcheck::TimeText(c.utcFace) + " expected",
              15000);
  ASSERT_TRUE(xharness::Key(x_, "a"));
  ExpectEndedCleanly();
}

INSTANTIATE_TEST_SUITE_P(
    Saver, Zones,
    ::testing::Values(
        // Summer and winter time: the UTC face follows UTC, whatever the season.
        ZoneCase{"NewYorkJulyNoFile", "America/New_York", "2026-07-15 08:20:00", nullptr, At(8, 20),
                 At(12, 20)},
        ZoneCase{"NewYorkJanuaryNoFile", "America/New_York", "2026-01-15 08:20:00", nullptr,
                 At(8, 20), At(13, 20)},
        ZoneCase{"BerlinJulyNoFile", "Europe/Berlin", "2026-07-15 14:40:00", nullptr, At(14, 40),
                 At(12, 40)},
        // Half an hour off UTC: no whole-hour offset could show it.
        ZoneCase{"KolkataEmptyUtcLine", "Asia/Kolkata", "2026-07-15 10:10:00", "CALL\r\n0\r\n\r\n",
                 At(10, 10), At(4, 40)},
        // A number keeps its meaning: the computer's clock shifted by it.
        ZoneCase{"NewYorkMinusOne", "America/New_York", "2026-07-15 08:20:00",
                 "CALL\r\n0\r\n-1\r\n", At(8, 20), At(7, 20)},
        ZoneCase{"BerlinLocalOffsetAndUtcFollows", "Europe/Berlin", "2026-07-15 23:20:00",
                 "CALL\r\n2\r\n", At(1, 20), At(21, 20)}),
    [](const auto& param) { return std::string(param.param.name); });

// The hour and minute hands only: the second hand moves while the clock runs.
std::vector<clockcheck::HandPoint> Upper(std::vector<clockcheck::HandPoint> hands) {
  std::erase_if(hands, [](const clockcheck::HandPoint& p) {
    return p.what.find("second") != std::string::npos;
  });
  return hands;
}

// Berlin's clocks go from 02:00 CET to 03:00 CEST on 29 March 2026, while the saver runs:
// the LOCAL face jumps an hour, the UTC face goes on by a minute.
TEST_F(Zones, ADaylightSavingChangeMovesTheLocalFaceOnly) {
  StartServer({800, 600});
  FreezeClock(clockcheck::FrozenMoment, "");
  ASSERT_TRUE(QFile::remove(copy_.SettingsFile()));
  QProcessEnvironment running = xharness::FrozenClock("@2026-03-29 01:59:50", "Europe/Berlin");
  StartSaver({"/S"}, running);
  ExpectHands(Upper(clockcheck::HandsAt(At(1, 59), At(0, 59))), "before: LOCAL 01:59, UTC 00:59",
              8000);
  ExpectHands(Upper(clockcheck::HandsAt(At(3, 0), At(1, 0))), "after: LOCAL 03:00, UTC 01:00",
              20000);
  ASSERT_TRUE(xharness::Key(x_, "a"));
  ExpectEndedCleanly();
}

}  // namespace
