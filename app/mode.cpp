/*
 * Maps the first command-line argument to a mode, comparing switches case-insensitively in ASCII.
 */
#include "app/mode.h"

namespace {

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only text is folded; upper must already be upper case.
bool EqualsUpper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (UpperAscii(text[i]) != upper[i]) return false;
  }
  return true;
}

}  // namespace

Mode SelectMode(std::string_view argument1) {
  // "/c:1234" gives ShowSettings.
  if (EqualsUpper(argument1.substr(0, 2), "/C")) return Mode::ShowSettings;
  if (EqualsUpper(argument1, "/S")) return Mode::ShowSaver;
  if (argument1 == "--help" || argument1 == "-h") return Mode::Help;
  return Mode::None;
}
