/*
 * Converts between Windows-1252 bytes and wchar_t text through the core's UTF-16 conversions,
 * copying code units across unchanged.
 */
#include "win32/win32_ansi.h"

#include "core/cp1252.h"

std::wstring AnsiToWide(std::string_view bytes) {
  const std::u16string text = Cp1252ToText(bytes);
  return std::wstring(text.begin(), text.end());
}

std::string WideToAnsi(std::wstring_view text) {
  return TextToCp1252(std::u16string(text.begin(), text.end()));
}
