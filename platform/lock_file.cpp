#include "platform/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string Reason(int err) {
  return std::strerror(err);
}

}  // namespace

LockFile::~LockFile() {
  if (fd_ >= 0) ::close(fd_);
}

LockFile::Result LockFile::Acquire(const std::string& path) {
  path_ = path;
  // The previous holder removes the file before it lets go of the lock, so a lock taken on a
  // file that is no longer the one at path is worthless: try again with the new file.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      error_ = Reason(errno);
      return Result::Error;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) return Result::HeldByOther;
      error_ = Reason(err);
      return Result::Error;
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      // A file left behind may hold bytes; ours stays empty.
      if (held.st_size != 0 && ::ftruncate(fd, 0) != 0) {
        error_ = Reason(errno);
        ::close(fd);
        return Result::Error;
      }
      fd_ = fd;
      return Result::Acquired;
    }
    ::close(fd);
  }
  error_ = "the file keeps being replaced";
  return Result::Error;
}

bool LockFile::Release() {
  if (fd_ < 0) return true;
  bool removed = true;
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
    error_ = Reason(errno);
    removed = false;
  }
  ::close(fd_);
  fd_ = -1;
  return removed;
}
