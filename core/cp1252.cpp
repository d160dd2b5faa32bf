/*
 * Converts between Windows-1252 bytes and UTF-16 code units, one unit per byte in each direction.
 * Bytes 0x80 to 0x9F are looked up in the 32-entry table, and every other byte keeps its value.
 * The reverse lookup scans that table, and the whole-text functions apply the single-character
 * ones unit by unit.
 */
#include "core/cp1252.h"

#include <array>
#include <cstddef>
#include <string>

namespace {

// Characters of bytes 0x80..0x9F; the rest are Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

char16_t Cp1252ToChar(unsigned char byte) {
  // Example: byte 0xA9 lies outside 0x80..0x9F, so it becomes unit 0x00A9; byte 0x85 reads
  // kHigh[5].
  return (byte >= 0x80 && byte <= 0x9F) ? kHigh[byte - 0x80] : static_cast<char16_t>(byte);
}

std::optional<unsigned char> CharToCp1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  // This is a linear search over the 32 entries, and the first match at index i gives byte 0x80 +
  // i.
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == c) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

std::u16string Cp1252ToText(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text[i] = Cp1252ToChar(static_cast<unsigned char>(bytes[i]));
  }
  return text;
}

std::string TextToCp1252(std::u16string_view text) {
  const auto high = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  const auto low = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A surrogate pair is one character that the code page cannot hold: one "?".
    if (high(text[i]) && i + 1 < text.size() && low(text[i + 1])) {
      ++i;
      bytes.push_back('?');
      continue;
    }
    bytes.push_back(static_cast<char>(CharToCp1252(text[i]).value_or('?')));
  }
  return bytes;
}
