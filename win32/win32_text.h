#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text is UTF-8 inside the program and UTF-16 at every call of the system, so that paths in
// any script survive; the system's ANSI code page takes part nowhere.

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The system's own words for an error code (FormatMessageW), without the line end it adds.
std::string SystemMessage(unsigned long code);

// The process's arguments as the system split its command line, program name first.
std::vector<std::string> CommandLineArguments();
