#include "posix/lock_guardian.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace {

constexpr char Dismissed = 'd';

void CloseAllBut(int keep) {
  if (keep > 0 && ::close_range(0, static_cast<unsigned>(keep) - 1, 0) == 0 &&
      ::close_range(static_cast<unsigned>(keep) + 1, ~0U, 0) == 0) {
    return;
  }
  const long limit = ::sysconf(_SC_OPEN_MAX);
  const int last = limit > 0 && limit < 65536 ? static_cast<int>(limit) : 65536;
  for (int fd = 0; fd < last; ++fd) {
    if (fd != keep) ::close(fd);
  }
}

[[noreturn]] void Guard(int readEnd, const char* path, dev_t device, ino_t inode) {
  // It ends with the program, not before: a Ctrl-C or a host's signal to the whole group
  // must not take it away first.
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::signal(number, SIG_IGN);
  bool dismissed = false;
  for (;;) {
    char byte = 0;
    const ssize_t n = ::read(readEnd, &byte, 1);
    if (n == 1) {
      dismissed = dismissed || byte == Dismissed;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  if (dismissed) ::_exit(0);
  const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) ::_exit(0);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_dev != device || st.st_ino != inode) ::_exit(0);
  // The ended process's lock goes a moment after its end is seen; one held for longer
  // is a new instance's that took the file over, and the file is its own.
  bool locked = false;
  for (int attempt = 0; attempt < 100 && !locked; ++attempt) {
    locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!locked) {
      const timespec pause{0, 20'000'000};
      ::nanosleep(&pause, nullptr);
    }
  }
  // Holding the lock while removing tells an instance that opened the file meanwhile that
  // its file is gone, and it makes a new one.
  struct stat named {};
  if (locked && ::stat(path, &named) == 0 && named.st_dev == device && named.st_ino == inode) {
    ::unlink(path);
  }
  ::_exit(0);
}

}  // namespace

LockGuardian::~LockGuardian() {
  if (pipe_ >= 0) ::close(pipe_);
}

bool LockGuardian::Start(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // A socket rather than a pipe: telling a guardian that is gone raises no SIGPIPE.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    CloseAllBut(ends[0]);
    Guard(ends[0], path.c_str(), st.st_dev, st.st_ino);
  }
  ::close(ends[0]);
  if (child < 0) {
    ::close(ends[1]);
    return false;
  }
  pipe_ = ends[1];
  return true;
}

void LockGuardian::Dismiss() {
  if (pipe_ < 0) return;
  [[maybe_unused]] const auto sent = ::send(pipe_, &Dismissed, 1, MSG_NOSIGNAL);
  ::close(pipe_);
  pipe_ = -1;
}
