#include <windows.h>

#include "core/executable_path.h"
#include "win32/win32_text.h"

std::string ExecutablePath(const char* argv0) {
  // MAX_PATH is no limit for the path a program runs from: grow until the whole path fits.
  std::wstring path(MAX_PATH, L'\0');
  while (path.size() <= 32768) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) break;
    if (n < path.size()) {
      path.resize(n);
      return Narrow(path);
    }
    path.resize(path.size() * 2);
  }
  return argv0 != nullptr ? argv0 : "";
}
