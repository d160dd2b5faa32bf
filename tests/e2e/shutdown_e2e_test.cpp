// An X server that stops answering (stopped, hung, on a machine going to sleep) leaves the
// toolkit waiting for a reply forever; the program must still end on a termination signal
// within a few seconds and take its lock file along.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <vector>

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

// The program's main process among those running the copy: the one whose parent is not
// one of them (its lock guardian is its child). 0 when there is none.
qint64 MainProcess(const QString& executable) {
  const std::vector<qint64> pids = xharness::ProcessesRunning(executable);
  for (const qint64 pid : pids) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    const qint64 parent = fields.size() > 1 ? fields[1].toLongLong() : 0;
    if (std::find(pids.begin(), pids.end(), parent) == pids.end()) return pid;
  }
  return 0;
}

// A termination while the settings are being written (the disk slow: every fsync held for
// 8 seconds) leaves the old file as it was, no temporary file beside it, and says so.
TEST(SlowSave, ATerminationDuringTheSaveLeavesTheOldFileAndNoTemporary) {
  const QString strace = QStandardPaths::findExecutable("strace");
  if (strace.isEmpty()) GTEST_SKIP() << "strace is not installed (Debian: strace)";
  xharness::XServer x;
  QString error;
  ASSERT_TRUE(x.Start({800, 600}, &error)) << error.toStdString();
  xharness::ProgramCopy copy(DUALCLOCK_EXE);
  ASSERT_TRUE(copy.ok());
  const QByteArray old = "OLD\r\n2\r\n-3\r\n";
  ASSERT_TRUE(copy.WriteSettings(old));
  QProcessEnvironment environment = x.Environment();
  environment.insert("XDG_RUNTIME_DIR", copy.Dir());  // else the toolkit warns about it
  xharness::Child traced;
  ASSERT_TRUE(traced.Start(strace,
                           {"-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                            "inject=fsync:delay_enter=8000000", copy.Executable(), "/c"},
                           environment, copy.Dir()));
  ASSERT_FALSE(xharness::FindWindow(x, "Bildschirmschoner-Einstellungen", 20000).isEmpty())
      << traced.Output().toStdString();
  const qint64 program = MainProcess(copy.Executable());
  ASSERT_NE(program, 0);
  ASSERT_TRUE(xharness::Type(x, "NEW"));
  ASSERT_TRUE(xharness::Key(x, "Return"));
  QThread::msleep(1000);
  ::kill(static_cast<pid_t>(program), SIGTERM);

  ASSERT_TRUE(traced.WaitForExit(20000)) << "still running";
  const QByteArray said = traced.Output();
  EXPECT_EQ(traced.ExitCode(), 1) << said.toStdString();
  EXPECT_TRUE(said.contains("dualclock: ended during a save of the settings"))
      << said.toStdString();
  // strace adds lines of its own.
  EXPECT_EQ(said.count("dualclock:"), 1) << said.toStdString();
  QFile settings(copy.SettingsFile());
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  EXPECT_EQ(settings.readAll(), old);
  const QStringList left =
      QDir(copy.Dir()).entryList({"dualclock.in1.ini.new*"}, QDir::Files | QDir::Hidden);
  EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
  QDeadlineTimer gone(2000);
  while (QFile::exists(copy.LockFile()) && !gone.hasExpired()) QThread::msleep(20);
  EXPECT_FALSE(QFile::exists(copy.LockFile()));
}

// One plain line per problem, whatever the toolkit would add: a screen the server does
// not have, and a server that dies under the saver or the dialog, with no XDG_RUNTIME_DIR
// for the toolkit to warn about.
TEST(Messages, OnePlainLinePerProblem) {
  const struct {
    const char* mode;
    bool missingScreen;  // else the server is killed once the window is up
    const char* said;    // the line, or its start
  } cases[] = {
      {"/S", true, "dualclock: cannot connect to display "},
      {"/c", true, "dualclock: cannot connect to display "},
      {"/S", false, "dualclock: the connection to the X server was lost"},
      {"/c", false, "dualclock: The X11 connection broke"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.missingScreen ? " screen 7" : " server killed"));
    xharness::XServer x;
    QString error;
    ASSERT_TRUE(x.Start({800, 600}, &error)) << error.toStdString();
    xharness::ProgramCopy copy(DUALCLOCK_EXE);
    ASSERT_TRUE(copy.ok());
    QProcessEnvironment environment = x.Environment();
    environment.remove("XDG_RUNTIME_DIR");
    if (c.missingScreen) environment.insert("DISPLAY", x.Display() + ".7");
    xharness::Child program;
    ASSERT_TRUE(program.Start(copy.Executable(), {c.mode}, environment, copy.Dir()));
    if (!c.missingScreen) {
      const char* window = c.mode[1] == 'S' ? "Hauptwin" : "Bildschirmschoner-Einstellungen";
      ASSERT_FALSE(xharness::FindWindow(x, window, 15000).isEmpty());
      ::kill(static_cast<pid_t>(x.Pid()), SIGKILL);
    }
    ASSERT_TRUE(program.WaitForExit(10000)) << "still running";
    EXPECT_FALSE(program.Crashed());
    EXPECT_EQ(program.ExitCode(), 1);
    const QByteArray said = program.Output().trimmed();
    EXPECT_EQ(said.count('\n'), 0) << said.toStdString();
    EXPECT_TRUE(said.startsWith(c.said)) << said.toStdString();
    EXPECT_FALSE(said.contains("einstall")) << said.toStdString();
    QDeadlineTimer gone(2000);
    while (QFile::exists(copy.LockFile()) && !gone.hasExpired()) QThread::msleep(20);
    EXPECT_FALSE(QFile::exists(copy.LockFile()));
  }
}

}  // namespace
