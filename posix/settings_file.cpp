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

namespace {

constexpr int LineCount = 3;
constexpr std::size_t ChunkBytes = 64 * 1024;

// Up to the third line end, or nothing when the file cannot be read.
std::optional<std::string> ReadHead(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<unsigned long long>(st.st_size) > SettingsFileLimit) return std::nullopt;
  std::string bytes;
  // Sized once from the file's length, so that a long first line is not copied as it grows.
  bytes.reserve(static_cast<std::size_t>(st.st_size) + ChunkBytes);
  int lineEnds = 0;
  bool cr = false;
  while (lineEnds < LineCount) {
    const std::size_t had = bytes.size();
    if (had > SettingsFileLimit) return std::nullopt;  // it grew while being read
    bytes.resize(had + ChunkBytes);
    const ssize_t got = ::read(fd, bytes.data() + had, ChunkBytes);
    if (got < 0 && errno == EINTR) {
      bytes.resize(had);
      continue;
    }
    if (got < 0) return std::nullopt;
    bytes.resize(had + static_cast<std::size_t>(got));
    if (got == 0) break;
    lineEnds += CountLineEnds(bytes, had, cr);
  }
  return bytes;
}

std::string Reason(int err) {
  return std::strerror(err);
}

// A link someone else made is not followed: in a folder others can write, it would point
// our reads and writes at a file of the user's choosing (the kernel's protected_symlinks
// rule, which some systems leave off).
bool ForeignLink(const struct stat& st) {
  return S_ISLNK(st.st_mode) && st.st_uid != ::geteuid() && st.st_uid != 0;
}

constexpr char ForeignLinkReason[] = "it is a symbolic link that belongs to another user";

// The file a save replaces: a link's target, so that a link the user made stays a link.
std::string SaveTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  // A link to a file not yet there: its target as written, beside the link if relative.
  std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  if (n <= 0) return path;
  target.resize(static_cast<std::size_t>(n));
  if (target.front() == '/') return target;
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
}

// A new file beside target, for this save only.
int CreateTemporary(const std::string& target, std::string& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".new" + std::to_string(random() % 1000000);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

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
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || ForeignLink(st)) return {};
  // Non-blocking, or a FIFO at the name would wait for a writer for ever. What was no link
  // a moment ago is not followed should it have become one.
  const int fd = ::open(path.c_str(),
                        O_RDONLY | O_CLOEXEC | O_NONBLOCK | (S_ISLNK(st.st_mode) ? 0 : O_NOFOLLOW));
  if (fd < 0) return {};
  std::optional<std::string> head = ReadHead(fd);
  ::close(fd);
  return head ? ParseSettingsInPlace(std::move(*head)) : SettingsRecord{};
}

SaveResult WriteSettingsFile(const std::string& path, const SettingsRecord& record) {
  if (HoldsLineBreak(record)) return {false, "a setting holds a line break"};
  if (struct stat st{}; ::lstat(path.c_str(), &st) == 0 && ForeignLink(st)) {
    return {false, ForeignLinkReason};
  }
  const std::string target = SaveTarget(path);
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) return {false, Reason(EISDIR)};

  std::string temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) return {false, Reason(errno)};
  const SaveInProgress saving(temporary);
  const auto fail = [&](int err) {
    ::close(fd);
    ::unlink(temporary.c_str());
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
    ::unlink(temporary.c_str());
    return {false, Reason(err)};
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    return {false, Reason(err)};
  }
  return {true, {}};
}
