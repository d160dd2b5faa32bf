/*
 * Resolves a path one name at a time and checks each symbolic link before following it.
 * FollowOwnLinks keeps the names still to walk in a queue and the resolved, link-free prefix in
 * done, and puts a link's target in front of what remains. OpenWithoutLinks then opens the result
 * folder by folder with O_NOFOLLOW, so a link that appears in between makes the open fail.
 */
#include "posix/own_links.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <string_view>

#include "posix/user_folder.h"

namespace {

// As the kernel counts them before it gives up (ELOOP).
constexpr int MaxLinks = 40;

// Splits at slashes, drops empty names and puts the pieces in front of the queue in order: "a//b/"
// pushed onto [c] gives [a, b, c].
void PushParts(std::deque<std::string>& parts, std::string_view path) {
  std::deque<std::string> ahead;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) ahead.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  parts.insert(parts.begin(), ahead.begin(), ahead.end());
}

// Folders are kept without a slash at the end: the root is "".
std::string Join(const std::string& folder, const std::string& name) {
  return folder + '/' + name;
}

// The parent of "/a" is "" (the root), and "" stays "", because rfind gives npos and substr keeps
// everything; so ".." at the root stays there.
std::string ParentOf(const std::string& folder) {
  return folder.substr(0, folder.rfind('/'));
}

std::string Shown(const std::string& folder) {
  return folder.empty() ? std::string(1, '/') : folder;
}

}  // namespace

OwnPath FollowOwnLinks(const std::string& path) {
  std::deque<std::string> parts;
  std::string done;
  if (path.empty() || path.front() != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return {{}, std::strerror(errno)};
    PushParts(parts, cwd);
  }
  PushParts(parts, path);
  int links = 0;
  while (!parts.empty()) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      done = ParentOf(done);  // done holds no link: its parent is the one the kernel takes
      continue;
    }
    const std::string next = Join(done, part);
    struct stat st {};
    if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      // Missing, or not a link: what follows is opened as written, or fails to be.
      done = next;
      continue;
    }
    const bool atTheName = next == path;
    // Every link followed counts, so a loop of links ends with ELOOP.
    if (++links > MaxLinks) return {{}, std::strerror(ELOOP)};
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
      return {{},
              atTheName
                  ? "it is a symbolic link that belongs to another user"
                  : "it leads through " + next + ", a symbolic link that belongs to another user"};
    }
    if (!FolderIsNotShared(Shown(done))) {
      return {{},
              atTheName
                  ? "it is a symbolic link in a folder others can write"
                  : "it leads through " + next + ", a symbolic link in a folder others can write"};
    }
    // One byte more than lstat's size: a result that fills the buffer, or is empty, means the link
    // changed since lstat.
    std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
    const ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
      return {{}, std::strerror(n < 0 ? errno : EAGAIN)};  // changed while read
    }
    target.resize(static_cast<std::size_t>(n));
    // An absolute target restarts at the root; a relative one goes on from the link's own folder,
    // which done still is.
    if (target.front() == '/') done.clear();
    PushParts(parts, target);
  }
  return {Shown(done), {}};
}

int OpenWithoutLinks(const std::string& path, int flags, unsigned mode) {
  if (path.empty() || path.front() != '/') {
    errno = EINVAL;
    return -1;
  }
  int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::size_t start = 1;
  while (folder >= 0) {
    const std::size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? slash : slash - start);
    if (slash == std::string::npos) {
      // A trailing slash leaves an empty last part, which opens the final folder itself as ".".
      const int fd = ::openat(folder, part.empty() ? "." : part.c_str(),
                              flags | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
      const int err = errno;
      ::close(folder);
      errno = err;
      return fd;
    }
    // Doubled slashes give empty parts, which keep the same folder through dup so that the old
    // descriptor can always be closed; any failed open makes folder -1 and ends the loop.
    const int inner = part.empty() ? ::dup(folder)
                                   : ::openat(folder, part.c_str(),
                                              O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int err = errno;
    ::close(folder);
    errno = err;
    folder = inner;
    start = slash + 1;
  }
  return -1;
}
