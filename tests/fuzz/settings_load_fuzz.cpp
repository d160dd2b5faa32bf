// The settings loader on any file content: never crashes, hangs or leaks, and yields what
// the line rules say.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_file.h"
#include "time/opdate.h"

namespace {

// The line rules read independently of the loader: CR LF, LF and lone CR end a line;
// text after the last line end is a line too.
std::vector<std::string> FirstLines(std::string_view data, std::size_t count) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < data.size() && lines.size() < count) {
    const std::size_t end = data.find_first_of("\r\n", i);
    if (end == std::string_view::npos) {
      lines.emplace_back(data.substr(i));
      break;
    }
    lines.emplace_back(data.substr(i, end - i));
    i = end + 1;
    if (data[end] == '\r' && i < data.size() && data[i] == '\n') ++i;
  }
  return lines;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A file in memory, opened by name like the real one.
  const int fd = ::memfd_create("settings", MFD_CLOEXEC);
  Check(fd >= 0);
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    Check(n > 0);
    written += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  const std::int32_t local = 11;
  const std::int32_t utc = -7;
  LocalOffsetHours = local;
  UtcOffsetHours = utc;
  const std::string caption = LoadSettingsFrom(path);
  ::close(fd);

  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = FirstLines(content, 3);
  Check(caption == (lines.empty() ? std::string(DefaultCaption) : lines[0]));
  const auto expected = [&](std::size_t index, std::int32_t before) {
    return index < lines.size() && !lines[index].empty() ? ConvertOffset(lines[index]) : before;
  };
  Check(LocalOffsetHours == expected(1, local));
  Check(UtcOffsetHours == expected(2, utc));
  return 0;
}
