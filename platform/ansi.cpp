/*
 * Converts between single-byte text and QString, one character per byte. Bytes below 0x80 and from
 * 0xA0 keep their value, and bytes 0x80..0x9F go through a 32-entry table, which is searched to
 * map characters back. Any character the table lacks, lone surrogates included, becomes '?'.
 */
#include "platform/ansi.h"

#include <array>

namespace {

// Characters of bytes 0x80..0x9F; the rest are Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char16_t ByteToChar(unsigned char b) {
  return (b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : static_cast<char16_t>(b);
}

char CharToByte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    // A match at index 3 gives byte 0x83.
    if (kHigh[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

QString AnsiToText(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The cast to unsigned char keeps byte 0xE9 at 233 instead of a negative index; the string was
    // sized to the byte count, so every slot is written.
    out[i] = QChar(ByteToChar(static_cast<unsigned char>(bytes[i])));
  }
  return text;
}

std::string TextToAnsi(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    // A surrogate pair is one character that the code page cannot hold: one "?".
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text.at(i + 1).unicode())) {
      ++i;
      bytes.push_back('?');
      continue;
    }
    bytes.push_back(CharToByte(c));
  }
  return bytes;
}
