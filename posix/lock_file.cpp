#include "core/lock_file.h"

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

// Why the open file cannot serve as our lock file; empty when it can.
std::string Unfit(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Reason(errno);
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_uid != ::geteuid()) return "it belongs to another user";
  // None at all: the holder before us removed it just now, and the caller tries again.
  if (st.st_nlink > 1) return "it has other hard links";
  return {};
}

}  // namespace

InstanceLock::~InstanceLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

InstanceLock::Result InstanceLock::Acquire(const std::string& path) {
  path_ = path;
  // The previous holder removes the file before it lets go of the lock, so a lock taken on a
  // file that is no longer the one at path is worthless: try again with the new file.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Whoever can write the folder could plant a link, a FIFO or a hard link to another
    // file here: only a plain file of our own, linked once, is ever opened and emptied.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
      error_ = errno == ELOOP ? "it is a symbolic link" : Reason(errno);
      return Result::Error;
    }
    if (std::string unfit = Unfit(fd); !unfit.empty()) {
      ::close(fd);
      error_ = std::move(unfit);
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
      handle_ = fd;
      return Result::Acquired;
    }
    ::close(fd);
  }
  error_ = "the file keeps being replaced";
  return Result::Error;
}

bool InstanceLock::Release() {
  if (handle_ < 0) return true;
  bool removed = true;
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
    error_ = Reason(errno);
    removed = false;
  }
  ::close(static_cast<int>(handle_));
  handle_ = -1;
  return removed;
}
