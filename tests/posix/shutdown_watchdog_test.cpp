#include "posix/shutdown_watchdog.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each case runs in a child process that "hangs" (sleeps) after the given calls, since the
// watchdog ends the process it runs in.
TEST(ShutdownWatchdog, EndsAHungShutdownOnlyOnceArmedAndNotAfterAnOrderlyEnd) {
  enum Step { Prepare, Arm, Disarm, Connect, Connected };
  const struct {
    const char* what;
    std::vector<Step> steps;
    bool endedByWatchdog;
    int pauseAfterArmMs = 0;
  } cases[] = {
      {"armed", {Prepare, Arm}, true},
      // Re-arming would move the end to 1.8 s.
      {"armed twice: the first deadline holds", {Prepare, Arm, Arm}, true, 800},
      {"never armed", {Prepare}, false},
      {"armed before it knew the lock", {Arm, Prepare}, false},
      {"disarmed after an orderly end", {Prepare, Arm, Disarm}, false, 300},
      {"armed after the orderly end", {Prepare, Disarm, Arm}, false},
      {"connecting past the deadline", {Prepare, Connect}, true},
      {"connected within it", {Prepare, Connect, Connected}, false},
      {"connecting before it knew the lock", {Connect, Prepare}, false},
      {"ending while connecting", {Prepare, Connect, Arm}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const std::string lock = dir.filePath("dualclock.in1").toStdString();
    std::ofstream(lock) << "";
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (const Step step : c.steps) {
        if (step == Prepare) PrepareShutdownWatchdog(lock, 1);
        if (step == Arm) ArmShutdownWatchdog();
        if (step == Disarm) DisarmShutdownWatchdog();
        if (step == Connect) ArmStartDeadline(1);
        if (step == Connected) DisarmStartDeadline();
        if (step == Arm) std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseAfterArmMs));
      }
      std::this_thread::sleep_for(2500ms);  // the hang, long past the deadline
      ::_exit(7);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(WIFEXITED(status));
    if (c.endedByWatchdog) {
      EXPECT_EQ(WEXITSTATUS(status), 1);
      EXPECT_FALSE(fs::exists(lock));
      EXPECT_LT(took, 1500ms);
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 7);
      EXPECT_TRUE(fs::exists(lock));
    }
  }
}

// Hosted, a deadline after a termination signal ends the process by that signal; without
// a signal, or not hosted, by status 1.
TEST(ShutdownWatchdog, AHostedDeadlineEndsByTheTerminationSignal) {
  const struct {
    bool endBySignal;
    int signal;
    int killedBy;  // 0: exited with status 1
  } cases[] = {{true, SIGTERM, SIGTERM}, {true, SIGHUP, SIGHUP}, {true, 0, 0}, {false, SIGTERM, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.signal) + (c.endBySignal ? " hosted" : ""));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // As the termination handler leaves it: the signal itself is caught.
      ::signal(SIGTERM, SIG_IGN);
      ::signal(SIGHUP, SIG_IGN);
      PrepareShutdownWatchdog(std::string(), 1, c.endBySignal);
      ArmShutdownWatchdog(c.signal);
      std::this_thread::sleep_for(2500ms);
      ::_exit(7);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.killedBy != 0) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), c.killedBy);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 1);
    }
  }
}

}  // namespace
