/*
 * Carries an end-to-end test through its fixed order: StartServer brings up a private X server and
 * checks the program copy, FreezeClock stores the libfaketime environment and writes the copy's
 * settings, StartSaver or StartInHost runs the copy on that server with that environment, and the
 * Expect methods check how it ended. The frozen environment, set once, is reused by every launch.
 * Each step asserts, so a failure stops the current helper and leaves the later ones with nothing
 * running.
 */
#include "tests/support/saver_fixture.h"

#include <QFile>

namespace xharness {

SaverFixture::SaverFixture() : copy_(DUALCLOCK_EXE) {}

void SaverFixture::StartServer(QSize size) {
  QString error;
  ASSERT_TRUE(x_.Start(size, &error)) << error.toStdString();
  ASSERT_TRUE(copy_.ok());
}

void SaverFixture::FreezeClock(const char* moment, const QByteArray& settings) {
  // An empty environment means the clock could not be frozen, reported as libfaketime missing.
  frozen_ = FrozenClock(moment);
  ASSERT_FALSE(frozen_.isEmpty()) << "libfaketime is missing";
  ASSERT_TRUE(copy_.WriteSettings(settings));
}

QProcessEnvironment SaverFixture::With(const QProcessEnvironment& extra) const {
  // Extra variables override frozen ones of the same name; before FreezeClock only the extra ones
  // are passed.
  QProcessEnvironment environment = frozen_;
  for (const QString& key : extra.keys()) environment.insert(key, extra.value(key));
  return environment;
}

void SaverFixture::StartSaver(const QStringList& arguments, const QProcessEnvironment& extra) {
  ASSERT_TRUE(copy_.Start(saver_, x_, arguments, With(extra)));
  // Waits up to 15 seconds for a window titled SaverWindow; on failure prints whatever the saver
  // wrote.
  ASSERT_FALSE(FindWindow(x_, SaverWindow, 15000).isEmpty())
      << "no saver window; it said: " << saver_.Output().toStdString();
}

void SaverFixture::StartInHost(const QStringList& arguments, const QProcessEnvironment& extra) {
  ASSERT_TRUE(copy_.Start(saver_, x_, arguments, With(extra)));
}

void SaverFixture::ExpectEndedCleanly(int withinMs) {
  ASSERT_TRUE(saver_.WaitForExit(withinMs)) << "the saver is still running";
  EXPECT_FALSE(saver_.Crashed());
  EXPECT_EQ(saver_.ExitCode(), 0) << saver_.Output().toStdString();
  // A clean exit must also have removed the copy's lock file.
  EXPECT_FALSE(QFile::exists(copy_.LockFile()));
}

void SaverFixture::ExpectEndedBySignal(int signal, int withinMs) {
  ASSERT_TRUE(saver_.WaitForExit(withinMs)) << "still running after the signal";
  EXPECT_TRUE(saver_.Crashed()) << saver_.Output().toStdString();
  // For a crashed process ExitCode is compared with the signal number, not with an exit status.
  EXPECT_EQ(saver_.ExitCode(), signal);
  EXPECT_FALSE(QFile::exists(copy_.LockFile()));
}

}  // namespace xharness
