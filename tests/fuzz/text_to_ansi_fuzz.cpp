// Any text (the input read as UTF-16) becomes one byte per character: the code page's own
// byte for a character it holds, "?" for any other.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qt/ansi.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The byte of every character the code page holds, by the other direction of the
// conversion; -1 for the rest.
const std::array<int, 0x10000>& ByteOfCharacter() {
  static const std::array<int, 0x10000> table = [] {
    std::array<int, 0x10000> t;
    t.fill(-1);
    for (int b = 0; b < 256; ++b) {
      const QString c = AnsiToText(std::string(1, static_cast<char>(b)));
      Check(c.size() == 1);
      t[c.at(0).unicode()] = b;
    }
    return t;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QString text;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    text.append(QChar(static_cast<char16_t>(data[i] | (data[i + 1] << 8))));
  }
  const std::string bytes = TextToAnsi(text);

  std::size_t at = 0;
  for (qsizetype i = 0; i < text.size(); ++i, ++at) {
    Check(at < bytes.size());
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      ++i;  // one character outside the code page
      Check(byte == '?');
      continue;
    }
    const int expected = ByteOfCharacter()[text.at(i).unicode()];
    Check(byte == (expected >= 0 ? expected : '?'));
  }
  Check(at == bytes.size());
  return 0;
}
