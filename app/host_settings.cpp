#include "app/host_settings.h"

#include <cstdint>

#include "core/cp1252.h"

std::optional<std::string> PlainCaption(std::string_view utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
    // Four bytes and more are beyond the code page anyway.
    if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) return std::nullopt;
    std::uint32_t c = length == 1 ? lead : lead & (length == 2 ? 0x1Fu : 0x0Fu);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3Fu);
    }
    // Overlong forms and surrogates are not UTF-8.
    if ((length == 2 && c < 0x80) || (length == 3 && (c < 0x800 || (c >= 0xD800 && c < 0xE000)))) {
      return std::nullopt;
    }
    i += static_cast<std::size_t>(length);
    if (c == '\r' || c == '\n') {
      bytes.push_back(' ');
      continue;
    }
    const std::optional<unsigned char> byte = CharToCp1252(static_cast<char16_t>(c));
    if (!byte) return std::nullopt;
    bytes.push_back(static_cast<char>(*byte));
  }
  return bytes;
}

SettingsRecord WithHostSettings(SettingsRecord file, const HostSettings& host, int* replaced) {
  if (replaced != nullptr) *replaced = 0;
  if (host.caption) file.caption = CaptionFromUtf8(*host.caption, replaced);
  if (host.localText) file.localText = host.localText;
  if (host.utcText) file.utcText = host.utcText;
  return file;
}
