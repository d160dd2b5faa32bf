// The running saver, its clock set tick by tick, against a fresh saver started at each of
// those times: a tick redraws only what moved, yet the screen must be the very same.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <string>

#include "tests/e2e/clock_check.h"
#include "tests/support/saver_fixture.h"
#include "tests/support/xharness.h"

namespace {

class TickE2E : public xharness::SaverFixture {
 protected:
  // The screen once the hands are up and two shots in a row agree.
  static QImage Settled(const xharness::XServer& x) {
    QImage last;
    return xharness::ScreenshotWhere(
        x,
        [&](const QImage& shot) {
          const bool settled = !last.isNull() && shot == last &&
                               xharness::CountColour(shot, shot.rect(), clockcheck::Red) > 0 &&
                               xharness::CountColour(shot, shot.rect(), clockcheck::Yellow) > 0;
          last = shot;
          return settled;
        },
        15000);
  }

  static std::string DiffText(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    int count = 0;
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        if (a.pixel(x, y) == b.pixel(x, y)) continue;
        ++count;
        box |= QRect(x, y, 1, 1);
      }
    }
    return std::to_string(count) + " pixels differ within " + std::to_string(box.width()) + "x" +
           std::to_string(box.height()) + " at " + std::to_string(box.x()) + "," +
           std::to_string(box.y());
  }
};

TEST_F(TickE2E, TheScreenAfterEachTickIsTheScreenOfAFreshStartAtThatTime) {
  StartServer({800, 600});
  QString error;
  xharness::XServer fresh;
  ASSERT_TRUE(fresh.Start({800, 600}, &error)) << error.toStdString();

  // The clock reads the time from a file on every call, so the test sets it.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString clockFile = dir.filePath("time");
  const auto setClock = [&](const char* moment) {
    QFile file(clockFile);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(moment) == static_cast<qint64>(std::char_traits<char>::length(moment));
  };
  const char* const moments[] = {
      "2026-01-01 00:30:59",  // first tick
      "2026-01-01 00:31:00",  // a new minute
      "2026-01-01 00:31:01",  // the second alone
      "2026-01-01 00:31:45",  // the second hand far on
      "2026-01-01 04:31:46",  // hours on, the same minute
      "2026-01-01 04:31:10",  // back within the minute
      "2026-01-01 04:30:10",  // back a minute
  };

  FreezeClock(moments[0], clockcheck::FrozenSettings);
  ASSERT_TRUE(setClock(moments[0]));
  QProcessEnvironment settable = Frozen();
  settable.remove("FAKETIME");  // it would win over the file
  settable.insert("FAKETIME_TIMESTAMP_FILE", clockFile);
  settable.insert("FAKETIME_NO_CACHE", "1");
  ASSERT_TRUE(copy_.Start(saver_, x_, {"/S"}, settable));
  ASSERT_FALSE(xharness::FindWindow(x_, xharness::SaverWindow, 15000).isEmpty())
      << saver_.Output().toStdString();

  for (const char* moment : moments) {
    SCOPED_TRACE(moment);
    ASSERT_TRUE(setClock(moment));

    xharness::ProgramCopy freshCopy(DUALCLOCK_EXE);
    ASSERT_TRUE(freshCopy.ok());
    ASSERT_TRUE(freshCopy.WriteSettings(clockcheck::FrozenSettings));
    xharness::Child freshSaver;
    ASSERT_TRUE(freshCopy.Start(freshSaver, fresh, {"/S"}, xharness::FrozenClock(moment)));
    ASSERT_FALSE(xharness::FindWindow(fresh, xharness::SaverWindow, 15000).isEmpty())
        << freshSaver.Output().toStdString();
    const QImage expected = Settled(fresh);
    ASSERT_FALSE(expected.isNull());
    freshSaver.Stop();

    const QImage shot = xharness::ScreenshotWhere(
        x_, [&](const QImage& s) { return s == expected; }, 5000);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot == expected) << DiffText(shot, expected);
  }
  ASSERT_TRUE(xharness::Key(x_, "a"));
  ExpectEndedCleanly();
}

}  // namespace
