#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/opdate.h"

// The three-line settings file as a value. Texts are Windows-1252 bytes, kept byte for byte.

inline constexpr std::string_view DefaultCaption = "QX0RZV";

// A line the file does not hold is absent; a present one may be empty.
struct SettingsRecord {
  std::optional<std::string> caption;    // line 1
  std::optional<std::string> localText;  // line 2, hour offset of the LOCAL face
  std::optional<std::string> utcText;    // line 3, hour offset of the UTC face

  bool operator==(const SettingsRecord&) const = default;
};

// The first three lines of a file's bytes. CR LF, LF and a lone CR all end a line; text
// after the last line end is a line too; reading past the last line gives nothing.
SettingsRecord ParseSettings(std::string_view bytes);
// The same, handing the bytes over to a line that fills most of them, so that a line of
// tens of megabytes is not held twice.
SettingsRecord ParseSettingsInPlace(std::string&& bytes);

// Line ends in bytes[from..], a CR LF pair counting once, for a file read in chunks: `cr`
// carries a CR that ended the chunk before.
int CountLineEnds(std::string_view bytes, std::size_t from, bool& cr);

// A settings file's bytes up to its third line end, read through `read` (bytes into the
// buffer; 0 at the end, below 0 on a failure) in chunks; `size`, the file's length when it
// was opened, sizes the buffer once, so that a long first line is not copied as it grows.
// Nothing when the read fails or the file is, or grows while read, larger than `limit`.
std::optional<std::string> ReadSettingsHead(
    std::uint64_t size, std::size_t limit,
    const std::function<std::int64_t(char* buffer, std::size_t bytes)>& read);

// Three lines, each ended by CR LF; an absent text is written as an empty line. Nothing
// when a text holds a CR or LF, which would move the lines after it.
std::optional<std::string> SerializeSettings(const SettingsRecord& record);
// Whether a text holds a CR or LF, which SerializeSettings refuses.
bool HoldsLineBreak(const SettingsRecord& record);

// Optional leading blanks, optional sign, decimal digits fitting 32 bits; anything else is 0.
std::int32_t ConvertOffset(std::string_view text);

// The hour offset a line sets: none when the line is absent or empty, which leaves the
// offset as it was.
std::optional<std::int32_t> OffsetHours(const std::optional<std::string>& line);

// The offsets the file's lines set, each starting from its initial value. Without a UTC
// line, or with an empty one, the UTC face follows UTC.
FaceOffsets OffsetsOf(const SettingsRecord& record);
