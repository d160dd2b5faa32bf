#pragma once

// A display that accepts connections and never answers: a listening Unix socket nobody
// reads. Clients connect at once and then wait for a reply for ever.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace xharness {

class SilentSocket {
 public:
  SilentSocket() = default;
  ~SilentSocket() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  SilentSocket(const SilentSocket&) = delete;
  SilentSocket& operator=(const SilentSocket&) = delete;

  // An X display ":N" on a free number, in the abstract namespace that libxcb tries first,
  // so that no file is left in /tmp/.X11-unix. Empty on failure.
  std::string ListenAsXDisplay() {
    for (int number = 700; number < 800; ++number) {
      char name[64];
      std::snprintf(name, sizeof name, "/tmp/.X11-unix/X%d", number);
      if (::access(name, F_OK) == 0) continue;  // a real server's
      if (!Listen(name, true)) continue;
      char display[16];
      std::snprintf(display, sizeof display, ":%d", number);
      return display;
    }
    return {};
  }

  // A socket at `path`, as WAYLAND_DISPLAY may name one by its absolute path.
  bool ListenAt(const std::string& path) {
    if (!Listen(path, false)) return false;
    path_ = path;
    return true;
  }

 private:
  bool Listen(const std::string& name, bool abstract) {
    sockaddr_un address{};
    if (name.size() + 1 >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + (abstract ? 1 : 0), name.data(), name.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + (abstract ? 1 : 0));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::listen(fd, 64) != 0) {
      ::close(fd);
      return false;
    }
    fd_ = fd;
    return true;
  }

  int fd_ = -1;
  std::string path_;
};

}  // namespace xharness
