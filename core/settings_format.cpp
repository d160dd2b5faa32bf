/*
 * Turns the settings file's bytes into a record of three optional lines and back, and turns the
 * offset lines into hour numbers. FindLines locates up to three line spans once: ParseSettings
 * copies them out, while ParseSettingsInPlace moves the buffer into the longest line.
 * ReadSettingsHead reads in chunks and uses CountLineEnds, which carries a CR across chunk edges,
 * to stop after the third line end.
 */
#include "core/settings_format.h"

#include <array>
#include <climits>
#include <utility>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

using LineSpan = std::optional<std::pair<std::size_t, std::size_t>>;  // start, length

// Gives the spans of the first three lines, absent once the bytes run out: "a\r\nb\rc\n" gives a,
// b and c, while "\r\n\r\n" gives two empty lines and an absent third, because a final line end
// starts no new line.
std::array<LineSpan, 3> FindLines(std::string_view bytes) {
  std::array<LineSpan, 3> lines;
  std::size_t at = 0;
  for (LineSpan& line : lines) {
    if (at >= bytes.size()) break;
    const std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) {
      line.emplace(at, bytes.size() - at);
      break;
    }
    line.emplace(at, end - at);
    at = end + 1;
    // A CR followed by an LF is one line end; without this skip the LF would end an extra empty
    // line.
    if (bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
  }
  return lines;
}

std::optional<std::string> Text(std::string_view bytes, const LineSpan& line) {
  if (!line) return std::nullopt;
  return std::string(bytes.substr(line->first, line->second));
}

}  // namespace

SettingsRecord ParseSettings(std::string_view bytes) {
  const std::array<LineSpan, 3> lines = FindLines(bytes);
  return {Text(bytes, lines[0]), Text(bytes, lines[1]), Text(bytes, lines[2])};
}

SettingsRecord ParseSettingsInPlace(std::string&& bytes) {
  const std::array<LineSpan, 3> lines = FindLines(bytes);
  std::size_t longest = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i] && (!lines[longest] || lines[i]->second > lines[longest]->second)) longest = i;
  }
  // The line is taken over only when it holds at least half the bytes. For "ab\r\nXXXXXXXX\r\n"
  // (14 bytes), the second line's 8 bytes qualify, so the first line is copied out and the buffer
  // is cut down to bytes 4 to 11.
  const bool takeOver = lines[longest] && lines[longest]->second >= bytes.size() / 2;
  SettingsRecord record;
  std::optional<std::string>* texts[] = {&record.caption, &record.localText, &record.utcText};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!(takeOver && i == longest)) *texts[i] = Text(bytes, lines[i]);
  }
  // The other lines are copied out first: the bytes are now cut down to the longest one.
  if (takeOver) {
    bytes.erase(0, lines[longest]->first);
    bytes.resize(lines[longest]->second);
    *texts[longest] = std::move(bytes);
  }
  return record;
}

std::optional<std::string> SerializeSettings(const SettingsRecord& record) {
  // Caption "Hi", no LOCAL text and UTC "-1" give "Hi\r\n\r\n-1\r\n"; parsed again, the absent
  // line comes back present but empty.
  if (HoldsLineBreak(record)) return std::nullopt;
  std::string bytes;
  for (const std::optional<std::string>* line :
       {&record.caption, &record.localText, &record.utcText}) {
    if (line->has_value()) bytes.append(**line);
    bytes.append("\r\n");
  }
  return bytes;
}

bool HoldsLineBreak(const SettingsRecord& record) {
  for (const std::optional<std::string>* line :
       {&record.caption, &record.localText, &record.utcText}) {
    if (line->has_value() && (*line)->find_first_of("\r\n") != std::string::npos) return true;
  }
  return false;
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
  // 2147483648 gets past the 64-bit stop, but only its negation fits: "-2147483648" is kept, while
  // "2147483648" becomes 0.
  if (value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> OffsetHours(const std::optional<std::string>& line) {
  if (!line || line->empty()) return std::nullopt;
  return ConvertOffset(*line);
}

FaceOffsets OffsetsOf(const SettingsRecord& record) {
  FaceOffsets offsets;
  // value_or keeps FaceOffsets' own initial offset when a line is absent or empty; a line that is
  // not a number still sets 0.
  offsets.LocalOffsetHours = OffsetHours(record.localText).value_or(offsets.LocalOffsetHours);
  const std::optional<std::int32_t> utc = OffsetHours(record.utcText);
  offsets.UtcOffsetHours = utc.value_or(offsets.UtcOffsetHours);
  // Without a number the UTC face has no computer's clock to shift: it shows UTC itself.
  offsets.UtcFollowsUtc = !utc.has_value();
  return offsets;
}

int CountLineEnds(std::string_view bytes, std::size_t from, bool& cr) {
  int ends = 0;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // A chunk ending in "a\r" counts one end and leaves cr set, so a next chunk starting with
    // "\nb" counts nothing for its LF.
    if (c == '\n' && cr) {
      cr = false;
      continue;
    }
    cr = c == '\r';
    if (c == '\r' || c == '\n') ++ends;
  }
  return ends;
}

std::optional<std::string> ReadSettingsHead(
    std::uint64_t size, std::size_t limit,
    const std::function<std::int64_t(char* buffer, std::size_t bytes)>& read) {
  constexpr int LineCount = 3;
  constexpr std::size_t ChunkBytes = 64 * 1024;
  if (size > limit) return std::nullopt;
  std::string bytes;
  // With the known size plus one chunk reserved, reads up to that size land without moving the
  // bytes.
  bytes.reserve(static_cast<std::size_t>(size) + ChunkBytes);
  int lineEnds = 0;
  bool cr = false;
  while (lineEnds < LineCount) {
    const std::size_t had = bytes.size();
    if (had > limit) return std::nullopt;  // it grew while being read
    bytes.resize(had + ChunkBytes);
    const std::int64_t got = read(bytes.data() + had, ChunkBytes);
    if (got < 0) return std::nullopt;
    bytes.resize(had + static_cast<std::size_t>(got));
    if (got == 0) break;
    // Only the new bytes are scanned. The result may run past the third line end, and parsing
    // ignores those bytes.
    lineEnds += CountLineEnds(bytes, had, cr);
  }
  return bytes;
}
