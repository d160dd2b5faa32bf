#pragma once

#include <string>

// The running executable's full path as the operating system reports it; argv0 is only a
// fallback where the system cannot tell.
std::string ExecutablePath(const char* argv0);
