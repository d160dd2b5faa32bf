/*
 * Splits the settings text into up to three optional lines and joins them back, then reads the two
 * hour offsets from those lines. Reading accepts CR, LF or CR LF line ends, while writing always
 * ends each line with CR LF. Offset text that is not a whole signed decimal int32 counts as zero.
 */
#include "settings/settings_format.h"

#include <climits>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

SettingsRecord ParseSettings(std::string_view bytes) {
  SettingsRecord record;
  std::size_t at = 0;
  // The lines fill caption, localText and utcText in that order, and the rest stay absent once the
  // bytes run out, so "A\r\n" gives one line while "A\r\n\r\n" also gives an empty localText.
  for (std::optional<std::string>* line : {&record.caption, &record.localText, &record.utcText}) {
    if (at >= bytes.size()) break;
    const std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) {
      line->emplace(bytes.substr(at));
      break;
    }
    line->emplace(bytes.substr(at, end - at));
    at = end + 1;
    if (bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
  }
  return record;
}

std::optional<std::string> SerializeSettings(const SettingsRecord& record) {
  std::string bytes;
  for (const std::optional<std::string>* line :
       {&record.caption, &record.localText, &record.utcText}) {
    if (line->has_value()) {
      // A line holding CR or LF would read back as extra lines, so the whole record is refused; an
      // absent line is written as an empty one.
      if ((*line)->find_first_of("\r\n") != std::string::npos) return std::nullopt;
      bytes.append(**line);
    }
    bytes.append("\r\n");
  }
  return bytes;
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
    // Stopping past 2^31 keeps the sum from overflowing; exactly 2^31 passes, so "-2147483648"
    // gives INT32_MIN while "2147483648" fails below.
    if (value > std::int64_t{1} << 31) return 0;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> OffsetHours(const std::optional<std::string>& line) {
  // Only absent or empty text keeps the default; other bad text, such as " 3 " with a trailing
  // blank, yields 0.
  if (!line || line->empty()) return std::nullopt;
  return ConvertOffset(*line);
}

FaceOffsets OffsetsOf(const SettingsRecord& record) {
  FaceOffsets offsets;
  offsets.LocalOffsetHours = OffsetHours(record.localText).value_or(offsets.LocalOffsetHours);
  offsets.UtcOffsetHours = OffsetHours(record.utcText).value_or(offsets.UtcOffsetHours);
  return offsets;
}
