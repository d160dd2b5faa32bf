#pragma once

#include <optional>
#include <string>
#include <string_view>

// Windows-1252, the single-byte code page of the settings file and the caption, in UTF-16
// code units. Every byte maps to one character and back; the five bytes the code page
// leaves undefined map to the C1 control characters of the same value.
char16_t Cp1252ToChar(unsigned char byte);

// Nothing for a character the code page cannot hold.
std::optional<unsigned char> CharToCp1252(char16_t c);

// A text's bytes as UTF-16 code units, one each.
std::u16string Cp1252ToText(std::string_view bytes);

// A character the code page cannot hold becomes "?", a surrogate pair one "?".
std::string TextToCp1252(std::u16string_view text);
