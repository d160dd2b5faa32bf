#include "app/host_settings.h"

#include <cstdint>

#include "core/cp1252.h"

namespace {

bool IsLineBreak(char c) {
  return c == '\r' || c == '\n';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || IsLineBreak(c);
}

// Past one line break, CR LF counting as one.
std::size_t AfterLineBreak(std::string_view text, std::size_t i) {
  return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
}

}  // namespace

// ASCII alone is looked at, which no byte of a longer UTF-8 sequence can be.
std::string CaptionBlanks(std::string_view utf8) {
  std::string kept;
  kept.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // A line continuation, as the shell reads one: gone, with the indentation after it.
    if (utf8[i] == '\\' && i + 1 < utf8.size() && IsLineBreak(utf8[i + 1])) {
      i = AfterLineBreak(utf8, i + 1);
      while (i < utf8.size() && (utf8[i] == ' ' || utf8[i] == '\t')) ++i;
      continue;
    }
    if (!IsBlank(utf8[i])) {
      kept.push_back(utf8[i++]);
      continue;
    }
    // xscreensaver-settings breaks a long program line at a space, padding it and indenting
    // the next line with tabs; xscreensaver joins the lines and hands all that whitespace
    // on. A run of blanks holding a tab is thus one space; else each space stays and each
    // line break is one space.
    std::size_t end = i;
    while (end < utf8.size() && IsBlank(utf8[end])) ++end;
    if (utf8.substr(i, end - i).find('\t') != std::string_view::npos) {
      kept.push_back(' ');
    } else {
      for (std::size_t k = i; k < end; k = AfterLineBreak(utf8, k)) kept.push_back(' ');
    }
    i = end;
  }
  return kept;
}

std::optional<std::string> PlainCaption(std::string_view caption) {
  const std::string blanked = CaptionBlanks(caption);
  const std::string_view utf8 = blanked;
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
    // A control character maps to a byte of its own, which a font would draw as a stray
    // glyph: the full rules make it "?".
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return std::nullopt;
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
