// An X server that stops answering (stopped, hung, on a machine going to sleep) leaves the
// toolkit waiting for a reply forever; the program must still end on a termination signal
// within a few seconds and take its lock file along.
#include <gtest/gtest.h>

#include <QFile>
#include <QThread>
#include <csignal>

#include "tests/support/silent_socket.h"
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

// Hosted, the program ends on the host's signal by that signal, as the host's own display
// modes do ("exited normally with SIGTERM" in xscreensaver's log, not "abnormally"): when
// the server answers, when it stopped answering while the picture was drawn, and when it
// never answered at all.
enum class Server { Answering, Stopped, Silent };
struct HostedEndCase {
  const char* name;
  Server server;
  bool byWindowId;
};

class HostedEnd : public ::testing::TestWithParam<HostedEndCase> {};

TEST_P(HostedEnd, SigtermEndsItBySigterm) {
  const HostedEndCase& c = GetParam();
  xharness::XServer x;
  xharness::SilentSocket silent;
  QString error;
  ASSERT_TRUE(x.Start({1920, 1080}, &error)) << error.toStdString();
  QProcessEnvironment environment = x.Environment();
  if (c.server == Server::Silent) {
    const std::string display = silent.ListenAsXDisplay();
    ASSERT_FALSE(display.empty());
    environment.insert("DISPLAY", QString::fromStdString(display));
  }
  xharness::ProgramCopy copy(DUALCLOCK_EXE);
  ASSERT_TRUE(copy.ok());
  xharness::Child program;
  // Where nothing answers, any window id will do.
  const QStringList run =
      c.byWindowId ? QStringList{"--window-id", "0x3ff"} : QStringList{"--root"};
  ASSERT_TRUE(program.Start(copy.Executable(), run, environment, copy.Dir()));
  QThread::msleep(3000);  // drawing, or waiting for the silent server
  ASSERT_TRUE(program.Running()) << program.Output().toStdString();

  if (c.server == Server::Stopped) {
    ::kill(static_cast<pid_t>(x.Pid()), SIGSTOP);
    QThread::msleep(1000);  // a tick fills the socket and waits for the server to read it
  }
  program.Signal(SIGTERM);
  const bool ended = program.WaitForExit(8000);  // its own deadline is 4 seconds
  if (c.server == Server::Stopped) ::kill(static_cast<pid_t>(x.Pid()), SIGCONT);
  ASSERT_TRUE(ended) << "still running";
  EXPECT_TRUE(program.Crashed()) << "status " << program.ExitCode() << ": "
                                 << program.Output().toStdString();
  EXPECT_EQ(program.ExitCode(), SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(X11, HostedEnd,
                         ::testing::Values(HostedEndCase{"Answering", Server::Answering, false},
                                           HostedEndCase{"Stopped", Server::Stopped, false},
                                           HostedEndCase{"SilentRoot", Server::Silent, false},
                                           HostedEndCase{"SilentWindowId", Server::Silent, true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
