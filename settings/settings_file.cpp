#include "settings/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <cerrno>

namespace {

constexpr int LineCount = 3;
constexpr std::size_t ChunkBytes = 64 * 1024;

// Counts line ends in bytes[from..]; a CR LF pair is one. `cr` carries a CR that ended
// the previous chunk.
int CountLineEnds(std::string_view bytes, std::size_t from, bool& cr) {
  int ends = 0;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\n' && cr) {
      cr = false;
      continue;
    }
    cr = c == '\r';
    if (c == '\r' || c == '\n') ++ends;
  }
  return ends;
}

}  // namespace

SettingsRecord ReadSettingsFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  int lineEnds = 0;
  bool cr = false;
  bool failed = false;
  while (lineEnds < LineCount) {
    const std::size_t had = bytes.size();
    bytes.resize(had + ChunkBytes);
    const ssize_t got = ::read(fd, bytes.data() + had, ChunkBytes);
    if (got < 0 && errno == EINTR) {
      bytes.resize(had);
      continue;
    }
    if (got <= 0) {
      bytes.resize(had);
      failed = got < 0;
      break;
    }
    bytes.resize(had + static_cast<std::size_t>(got));
    lineEnds += CountLineEnds(bytes, had, cr);
  }
  ::close(fd);
  if (failed) return {};
  return ParseSettings(bytes);
}

SaveResult WriteSettingsFile(const std::string& path, const SettingsRecord& record) {
  // The new content goes to a temporary file that replaces the old one only when complete.
  QSaveFile file(QFile::decodeName(QByteArray::fromStdString(path)));
  // Unbuffered, so that a failing write is seen here: a buffered one can fail unnoticed
  // in the final flush and still be committed, truncated.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    return {false, file.errorString().toStdString()};
  }
  const std::string content = SerializeSettings(record);
  const auto size = static_cast<qint64>(content.size());
  if (file.write(content.data(), size) != size) {
    std::string reason = file.errorString().toStdString();
    file.cancelWriting();
    return {false, reason};
  }
  if (!file.commit()) return {false, file.errorString().toStdString()};
  return {true, {}};
}
