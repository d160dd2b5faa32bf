#include "posix/lock_guardian.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/lock_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each case is a child process that takes the lock, starts its guardian and ends without
// the orderly release, as the toolkit's _exit(1) or SIGKILL leave it.
TEST(LockGuardian, RemovesTheLockFileOfAProcessThatEndedWithoutReleasingIt) {
  enum class End { Exit, Killed, Dismissed, FileReplaced };
  const struct {
    const char* what;
    End end;
    bool lockFileRemains;
  } cases[] = {
      {"_exit(1)", End::Exit, false},
      {"SIGKILL", End::Killed, false},
      {"dismissed after an orderly end", End::Dismissed, true},
      // Someone else's file at the name by now: not the one this process locked.
      {"file replaced", End::FileReplaced, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const std::string path = dir.filePath("dualclock.in1").toStdString();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      InstanceLock lock;
      LockGuardian guardian;
      if (lock.Acquire(path) != InstanceLock::Result::Acquired || !guardian.Start(path)) _exit(3);
      if (c.end == End::Dismissed) guardian.Dismiss();
      if (c.end == End::FileReplaced) {
        ::unlink(path.c_str());
        std::ofstream(path) << "new";
      }
      if (c.end == End::Killed) ::raise(SIGKILL);
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "no lock or no guardian";
    // The guardian is not ours to wait for: it ends on its own, at once.
    for (int i = 0; i < 100 && fs::exists(path) != c.lockFileRemains; ++i) {
      std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(100ms);  // and stays so
    EXPECT_EQ(fs::exists(path), c.lockFileRemains);
  }
}

}  // namespace
