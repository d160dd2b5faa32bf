#pragma once

// What most end-to-end tests set up alike: a private X server, a fresh copy of the program
// (its lock and settings files its own), the saver started there, with the clock frozen
// where the picture matters, and the check that it ended cleanly.
//
//   class Mine : public xharness::SaverFixture {};
//   TEST_F(Mine, AKeyEndsIt) {
//     StartServer({800, 600});
//     FreezeClock(clockcheck::FrozenMoment, clockcheck::FrozenSettings);
//     StartSaver();
//     ASSERT_TRUE(xharness::Key(x_, "a"));
//     ExpectEndedCleanly();
//   }
//
// A failed step fails the test and ends the helper; the steps after it then fail at once,
// as nothing is running.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcessEnvironment>
#include <QSize>
#include <QStringList>

#include "tests/support/xharness.h"

namespace xharness {

// The title of the saver's full-screen window.
inline constexpr char SaverWindow[] = "Hauptwin";

class SaverFixture : public ::testing::Test {
 protected:
  SaverFixture();

  void StartServer(QSize size);

  // From here on the copy holds `settings` and the programs this fixture starts see the
  // clock stand at `moment` (libfaketime).
  void FreezeClock(const char* moment, const QByteArray& settings);
  // The variables that freeze it, for a program another one starts.
  const QProcessEnvironment& Frozen() const { return frozen_; }

  // Runs the copy and waits until its window is on the screen.
  void StartSaver(const QStringList& arguments = {"/S"}, const QProcessEnvironment& extra = {});
  // Runs the copy without waiting for a window of its own (a host's window, the root).
  void StartInHost(const QStringList& arguments, const QProcessEnvironment& extra = {});

  // The saver ended within the time, with status 0, not by a signal, and took its lock
  // file along.
  void ExpectEndedCleanly(int withinMs = 5000);
  // A hosted saver ends by the signal it was sent, as the host's own display modes end,
  // and had no lock file to leave.
  void ExpectEndedBySignal(int signal, int withinMs = 5000);

  XServer x_;
  ProgramCopy copy_;
  Child saver_;

 private:
  QProcessEnvironment With(const QProcessEnvironment& extra) const;

  QProcessEnvironment frozen_;
};

}  // namespace xharness
