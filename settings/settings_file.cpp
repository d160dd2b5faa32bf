#include "settings/settings_file.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <charconv>
#include <fstream>

#include "settings/base_path.h"
#include "time/opdate.h"

namespace {

// Reads one line of any length; the line end (CR LF, LF or CR) is consumed, not kept.
// Fails only when nothing at all is left to read.
std::optional<std::string> ReadLine(std::istream& in) {
  std::string line;
  std::streambuf* buf = in.rdbuf();
  if (!in || buf == nullptr) return std::nullopt;
  bool any = false;
  for (;;) {
    int c;
    try {
      c = buf->sbumpc();
    } catch (...) {  // reading a folder throws from some stream buffers
      in.setstate(std::ios::badbit);
      return std::nullopt;
    }
    if (c == std::char_traits<char>::eof()) break;
    any = true;
    if (c == '\n') return line;
    if (c == '\r') {
      if (buf->sgetc() == '\n') buf->sbumpc();
      return line;
    }
    line.push_back(static_cast<char>(c));
  }
  in.setstate(std::ios::eofbit);
  if (!any) return std::nullopt;
  return line;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string DescribeError(const QFileDevice& file) {
  return file.errorString().toStdString();
}

}  // namespace

std::string SettingsFileName() {
  return BasePath + ".ini";
}

SettingsLines ReadSettingsLines(const std::string& path) {
  SettingsLines lines;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return lines;
  for (auto& line : lines.line) {
    line = ReadLine(in);
    if (!line) break;  // nothing follows a read past the end
  }
  return lines;
}

std::int32_t ConvertOffset(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::string_view digits = text.substr(i);
  if (digits.empty()) return 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
  }
  // Accumulated in 64 bits with an early stop, so any number of leading zeros is fine.
  std::int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    if (value > std::int64_t{1} << 31) return 0;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<std::int32_t>(value);
}

std::string LoadSettingsFrom(const std::string& path) {
  const SettingsLines lines = ReadSettingsLines(path);
  std::string caption(DefaultCaption);
  if (lines.line[0]) caption = *lines.line[0];
  if (lines.line[1] && !lines.line[1]->empty()) LocalOffsetHours = ConvertOffset(*lines.line[1]);
  if (lines.line[2] && !lines.line[2]->empty()) UtcOffsetHours = ConvertOffset(*lines.line[2]);
  return caption;
}

std::string LoadSettings() {
  return LoadSettingsFrom(SettingsFileName());
}

SaveResult SaveSettingsTo(const std::string& path, std::string_view caption,
                          std::string_view localText, std::string_view utcText) {
  // The new content goes to a temporary file that replaces the old one only when complete.
  QSaveFile file(QFile::decodeName(QByteArray::fromStdString(path)));
  // Unbuffered, so that a failing write is seen here: a buffered one can fail unnoticed
  // in the final flush and still be committed, truncated.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    return {false, DescribeError(file)};
  }
  std::string content;
  content.reserve(caption.size() + localText.size() + utcText.size() + 6);
  for (std::string_view line : {caption, localText, utcText}) {
    content.append(line);
    content.append("\r\n");
  }
  const auto size = static_cast<qint64>(content.size());
  if (file.write(content.data(), size) != size) {
    std::string reason = DescribeError(file);
    file.cancelWriting();
    return {false, reason};
  }
  if (!file.commit()) return {false, DescribeError(file)};
  return {true, {}};
}

SaveResult SaveSettings(std::string_view caption, std::string_view localText,
                        std::string_view utcText) {
  return SaveSettingsTo(SettingsFileName(), caption, localText, utcText);
}
