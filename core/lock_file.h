#pragma once

#include <cstdint>
#include <string>

// The program's lock file (named so, not LockFile, which windows.h takes for a function of
// its own): held for the whole run, so that a second instance finds it held
// and ends, while a file left behind by an instance that died blocks nobody. One interface,
// one implementation per platform (posix/lock_file.cpp, win32/win32_lock_file.cpp).
class InstanceLock {
 public:
  enum class Result { Acquired, HeldByOther, Error };

  InstanceLock() = default;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  // Lets go of the lock. POSIX leaves the file (call Release() for an orderly end); Windows
  // removes it, as the system does when the last handle closes.
  ~InstanceLock();

  // Creates (or takes over) the file at path (UTF-8 on Windows) and holds it. A link at the
  // name is refused, its target left alone. On Error, ErrorText() says why.
  Result Acquire(const std::string& path);

  // Removes the file, then lets go of the lock. False (with ErrorText()) when it could not
  // be removed.
  bool Release();

  const std::string& ErrorText() const { return error_; }

 private:
  // The platform's own: a file descriptor or a HANDLE; -1 while none is held.
  std::intptr_t handle_ = -1;
  std::string path_;
  std::string error_;
};
