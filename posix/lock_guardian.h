#pragma once

#include <string>

// Removes the lock file after this process has ended, however it ended: the toolkit's
// Wayland client calls _exit(1) when the compositor dies, so no handler of ours runs, and
// SIGKILL or a crash leave no chance either. A small process forked before any thread
// exists waits for the end of a connection only this process holds; it then removes the
// lock file, if it is still the file this process locked and nobody holds it.
class LockGuardian {
 public:
  LockGuardian() = default;
  LockGuardian(const LockGuardian&) = delete;
  LockGuardian& operator=(const LockGuardian&) = delete;
  ~LockGuardian();  // as the end of the process: the guardian removes the file

  // For the lock file at `path`, locked by this process. False when no guardian could be
  // started; the program runs on without one.
  bool Start(const std::string& path);

  // The lock file was removed in order: the guardian leaves whatever is at the name alone.
  void Dismiss();

 private:
  int pipe_ = -1;
};
