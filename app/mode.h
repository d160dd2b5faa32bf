#pragma once

#include <string_view>

enum class Mode { None, ShowSaver, ShowSettings };

// "/S" in either case runs the saver; anything starting "/C" in either case configures.
Mode SelectMode(std::string_view argument1);
