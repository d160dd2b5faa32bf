#include "core/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <utility>

#include "core/settings_format.h"
#include "posix/own_links.h"

namespace {

// Up to the third line end, or nothing when the file cannot be read.
std::optional<std::string> ReadHead(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return ReadSettingsHead(static_cast<std::uint64_t>(st.st_size), SettingsFileLimit,
                          [fd](char* buffer, std::size_t bytes) -> std::int64_t {
                            for (;;) {
                              const ssize_t got = ::read(fd, buffer, bytes);
                              if (got >= 0 || errno != EINTR) return got;
                            }
                          });
}

std::string Reason(int err) {
  return std::strerror(err);
}

// A new file named after target in folder, for this save only.
int CreateTemporary(int folder, const std::string& target, std::string& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".new" + std::to_string(random() % 1000000);
    const int fd =
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Closes a descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The temporary file of the save under way, copied where a signal handler can read it.
char g_saving[PATH_MAX + 32];
std::atomic<bool> g_savingSet{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

class SaveInProgress {
 public:
  explicit SaveInProgress(const std::string& temporary) {
    if (temporary.size() >= sizeof g_saving) return;
    std::memcpy(g_saving, temporary.c_str(), temporary.size() + 1);
    g_savingSet.store(true);
  }
  ~SaveInProgress() { g_savingSet.store(false); }
  SaveInProgress(const SaveInProgress&) = delete;
  SaveInProgress& operator=(const SaveInProgress&) = delete;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool AbandonSaveInProgress() noexcept {
  if (!g_savingSet.exchange(false)) return false;
  // Gone already: renamed into place, the save is complete.
  return ::unlink(g_saving) == 0;
}

SettingsRecord ReadSettingsFile(const std::string& path) {
  const OwnPath own = FollowOwnLinks(path);
  if (!own.refusal.empty()) return {};
  // Non-blocking, or a FIFO at the name would wait for a writer for ever. A link that has
  // appeared on the way since is not followed.
  const int fd = OpenWithoutLinks(own.path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return {};
  std::optional<std::string> head = ReadHead(fd);
  ::close(fd);
  return head ? ParseSettingsInPlace(std::move(*head)) : SettingsRecord{};
}

SaveResult WriteSettingsFile(const std::string& path, const SettingsRecord& record) {
  if (HoldsLineBreak(record)) return {false, "a setting holds a line break"};
  // A link the user made stays a link: its target is replaced.
  const OwnPath own = FollowOwnLinks(path);
  if (!own.refusal.empty()) return {false, own.refusal};
  const std::size_t slash = own.path.rfind('/');
  const std::string name = own.path.substr(slash + 1);
  const Descriptor folder(
      OpenWithoutLinks(slash == 0 ? "/" : own.path.substr(0, slash), O_PATH | O_DIRECTORY));
  if (folder.get() < 0) return {false, Reason(errno)};
  struct stat old {};
  const bool replacing = ::fstatat(folder.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (replacing && S_ISDIR(old.st_mode)) return {false, Reason(EISDIR)};
  if (replacing && S_ISLNK(old.st_mode)) return {false, Reason(ELOOP)};  // made since

  std::string temporary;
  const int fd = CreateTemporary(folder.get(), name, temporary);
  if (fd < 0) return {false, Reason(errno)};
  const SaveInProgress saving(own.path.substr(0, slash + 1) + temporary);
  const auto fail = [&](int err) {
    ::close(fd);
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    return SaveResult{false, Reason(err)};
  };
  if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
  // Line by line, as SerializeSettings lays them out: a caption of tens of megabytes is
  // not copied once more.
  for (const std::optional<std::string>* line :
       {&record.caption, &record.localText, &record.utcText}) {
    if (line->has_value() && !WriteAll(fd, **line)) return fail(errno);
    if (!WriteAll(fd, "\r\n")) return fail(errno);
  }
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    return {false, Reason(err)};
  }
  if (::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
    const int err = errno;
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    return {false, Reason(err)};
  }
  return {true, {}};
}
