#pragma once

#include <string>
#include <string_view>

// Windows-1252 as ansi.h has it, for the Windows program's UTF-16 controls: every byte maps
// to one character and back, the five bytes the code page leaves undefined to the C1
// controls of the same value; a character the code page cannot hold becomes "?". The
// system's own conversion is not used: it maps some characters to look-alikes.
std::wstring AnsiToWide(std::string_view bytes);
std::string WideToAnsi(std::wstring_view text);
