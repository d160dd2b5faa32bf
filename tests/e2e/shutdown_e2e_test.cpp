// An X server that stops answering (stopped, hung, on a machine going to sleep) leaves the
// toolkit waiting for a reply forever; the program must still end on a termination signal
// within a few seconds and take its lock file along.
#include <gtest/gtest.h>

#include <QFile>
#include <QThread>
#include <csignal>

#include "tests/support/xharness.h"

namespace {

class StoppedServer : public ::testing::TestWithParam<const char*> {};

TEST_P(StoppedServer, SigtermStillEndsItAndRemovesTheLock) {
  xharness::XServer x;
  QString error;
  ASSERT_TRUE(x.Start({800, 600}, &error)) << error.toStdString();
  xharness::ProgramCopy copy(DUALCLOCK_EXE);
  ASSERT_TRUE(copy.ok());
  xharness::Child program;
  ASSERT_TRUE(copy.Start(program, x, {GetParam()}));
  const char* window = GetParam()[1] == 'S' ? "Hauptwin" : "Bildschirmschoner-Einstellungen";
  ASSERT_FALSE(xharness::FindWindow(x, window, 15000).isEmpty()) << program.Output().toStdString();

  ::kill(static_cast<pid_t>(x.Pid()), SIGSTOP);
  program.Signal(SIGTERM);
  const bool ended = program.WaitForExit(8000);  // its own deadline is 4 seconds
  ::kill(static_cast<pid_t>(x.Pid()), SIGCONT);
  ASSERT_TRUE(ended) << "still running, the lock file held";
  EXPECT_FALSE(program.Crashed());
  // The saver's own X11 loop needs no answer from the server to end in order (status 0);
  // the toolkit's dialog waits for one, and the watchdog ends it (status 1, with a line).
  const QByteArray said = program.Output();
  if (program.ExitCode() != 0) {
    EXPECT_EQ(program.ExitCode(), 1);
    EXPECT_TRUE(said.contains("did not let the program end in time")) << said.toStdString();
  }
  EXPECT_FALSE(QFile::exists(copy.LockFile()));
}

INSTANTIATE_TEST_SUITE_P(X11, StoppedServer, ::testing::Values("/S", "/c"),
                         [](const auto& instance) {
                           return std::string(instance.param[1] == 'S' ? "Saver" : "Settings");
                         });

}  // namespace
