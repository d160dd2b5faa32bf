/*
 * Converts between Windows-1252 bytes and Qt text by passing UTF-16 views to and from the core's
 * converters.
 */
#include "qt/ansi.h"

#include "core/cp1252.h"

QString AnsiToText(std::string_view bytes) {
  return QString::fromStdU16String(Cp1252ToText(bytes));
}

std::string TextToAnsi(const QString& text) {
  return TextToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<std::size_t>(text.size())));
}
