/*
 * Converts between single-byte text and std::wstring, one character per byte. Bytes 0x80..0x9F are
 * mapped through a 32-entry table, and the rest keep their values. On the way out, any character
 * that cannot be represented becomes '?'.
 */
#include "platform/win32_ansi.h"

#include <array>

namespace {

// Characters of bytes 0x80..0x9F; the rest are Latin-1.
constexpr std::array<wchar_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

bool IsHighSurrogate(wchar_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

std::wstring AnsiToWide(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    text.push_back(b >= 0x80 && b <= 0x9F ? kHigh[b - 0x80] : static_cast<wchar_t>(b));
  }
  return text;
}

std::string WideToAnsi(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    // Values below 0x80 and in 0xA0..0xFF need no table lookup: 0xE9 becomes byte 0xE9.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      bytes.push_back(static_cast<char>(c));
      continue;
    }
    // A surrogate pair is one character that the code page cannot hold: one "?".
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
    // The high surrogate of a skipped pair, like a lone surrogate, matches no table entry, so the
    // byte stays '?'.
    char byte = '?';
    for (std::size_t k = 0; k < kHigh.size(); ++k) {
      if (kHigh[k] == c) byte = static_cast<char>(0x80 + k);
    }
    bytes.push_back(byte);
  }
  return bytes;
}
