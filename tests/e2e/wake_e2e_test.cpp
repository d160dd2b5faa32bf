// How often the armed saver wakes, counted by the kernel: about once a second, whether the
// clock runs or stands still (libfaketime fakes the clock it reads, not its timers).
#include <gtest/gtest.h>

#include <QFile>
#include <QSize>
#include <QString>
#include <QThread>
#include <ostream>
#include <string>

#include "tests/e2e/clock_check.h"
#include "tests/support/saver_fixture.h"
#include "tests/support/xharness.h"

namespace {

struct ClockCase {
  const char* name;
  bool frozen;
  QSize screen = {800, 600};
};

void PrintTo(const ClockCase& c, std::ostream* os) {
  *os << c.name;
}

class WakeE2E : public xharness::SaverFixture, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(WakeE2E, TheArmedSaverWakesAboutOnceASecond) {
  StartServer(GetParam().screen);
  if (GetParam().frozen) FreezeClock(clockcheck::FrozenMoment, clockcheck::FrozenSettings);
  StartSaver();
  const qint64 pid = saver_.Pid();
  ASSERT_GT(pid, 0);
  // Five ticks of 300 ms arm it; a second more for the first wait on the clock.
  QThread::msleep(3000);
  const long long before = xharness::WakeUps(pid);
  ASSERT_GT(before, 0) << "no such process";
  constexpr int kSeconds = 5;
  QThread::msleep(kSeconds * 1000);
  const long long woken = xharness::WakeUps(pid) - before;
  // Every 300 ms would be more than 16, so would a tick that has to wait for the server to
  // read it (at 3840 x 2160 by PutImage, with a kernel's default socket buffer); the ticks
  // go on under a clock that stands still.
  EXPECT_LE(woken, kSeconds + 3) << GetParam().name;
  EXPECT_GE(woken, kSeconds - 2) << GetParam().name;
  ASSERT_TRUE(xharness::Key(x_, "a"));
  ExpectEndedCleanly();
}

INSTANTIATE_TEST_SUITE_P(Clocks, WakeE2E,
                         ::testing::Values(ClockCase{"Running", false}, ClockCase{"Frozen", true},
                                           ClockCase{"Running3840x2160", false, {3840, 2160}}),
                         [](const ::testing::TestParamInfo<ClockCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
