#pragma once

#include <string>
#include <string_view>

// What --help prints: the switches, the two files (`basePath` is where this copy keeps
// them) and the exit statuses.
std::string HelpText(std::string_view programName, std::string_view basePath);
