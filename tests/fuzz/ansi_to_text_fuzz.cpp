// Every byte sequence survives the trip through the text the windows show and back.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "qt/ansi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const QString text = AnsiToText(bytes);
  if (static_cast<std::size_t>(text.size()) != size) std::abort();  // one character a byte
  if (TextToAnsi(text) != bytes) std::abort();
  return 0;
}
