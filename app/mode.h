#pragma once

#include <string_view>

enum class Mode { None, ShowSaver, ShowSettings, Help };

// "/S" in either case runs the saver; anything starting "/C" in either case configures;
// "--help" and "-h" print the help.
Mode SelectMode(std::string_view argument1);
