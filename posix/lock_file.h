#pragma once

#include <string>

// The program's lock file: an empty file held under an operating-system lock for the
// whole run, so that a file left behind by an instance that died blocks nobody.
class LockFile {
 public:
  enum class Result { Acquired, HeldByOther, Error };

  LockFile() = default;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  ~LockFile();  // releases without removing the file; call Release() for an orderly end

  // Creates (or takes over) the file at path and locks it. On Error, ErrorText() says why.
  Result Acquire(const std::string& path);

  // Removes the file, then drops the lock. False (with ErrorText()) when it could not be removed.
  bool Release();

  const std::string& ErrorText() const { return error_; }

 private:
  int fd_ = -1;
  std::string path_;
  std::string error_;
};
