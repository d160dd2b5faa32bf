#pragma once

#include <string>

// The program's lock file on Windows: opened without sharing, so that a second instance
// cannot open it, and deleted by the system when the last handle closes, so that a saver
// that crashed or was killed leaves nothing behind.
class Win32LockFile {
 public:
  enum class Result { Acquired, HeldByOther, Error };

  Win32LockFile() = default;
  Win32LockFile(const Win32LockFile&) = delete;
  Win32LockFile& operator=(const Win32LockFile&) = delete;
  ~Win32LockFile() { Release(); }

  // Creates the file at path (UTF-8), or takes over one left there by other means, and
  // holds it. On Error, ErrorText() says why in the system's words.
  Result Acquire(const std::string& path);

  // Closes the file, which removes it.
  void Release();

  const std::string& ErrorText() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};
