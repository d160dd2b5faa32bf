#include "tests/core/hauptwin_fixture.h"

int g_clockSeconds = 0;

namespace {
ClockParts PartsOf(int seconds) {
  return {static_cast<std::uint16_t>(seconds / 3600), static_cast<std::uint16_t>(seconds / 60 % 60),
          static_cast<std::uint16_t>(seconds % 60), 0};
}
}  // namespace

ClockReading FixedClock() {
  return {PartsOf(g_clockSeconds), PartsOf((g_clockSeconds + 86400 - 19800) % 86400)};
}

ClockReading AdvancingClock() {
  g_clockSeconds = (g_clockSeconds + 1) % 86400;
  return FixedClock();
}

QImage PatternPicture() {
  QImage picture(800, 600, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      picture.setPixel(x, y, qRgb((x * 7 + y * 3) & 0xFF, (x * y) & 0xFF, ((x ^ y) * 5) & 0xFF));
    }
  }
  return picture;
}

void SaverTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  g_clockSeconds = 30 * 60;
  SetClockSource(&FixedClock);
}

void SaverTest::TearDown() {
  SetClockSource(nullptr);
}

std::string SaverTest::SettingsFile() const {
  return dir_.filePath("dualclock.in1.ini").toStdString();
}
