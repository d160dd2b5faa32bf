/*
 * Finds the running program's path from /proc/self/exe where that can be read, and otherwise makes
 * argv0 absolute against the current folder.
 */
#include "core/executable_path.h"

#include <filesystem>
#include <system_error>

std::string ExecutablePath(const char* argv0) {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self.string();
  const auto guessed = std::filesystem::absolute(argv0 != nullptr ? argv0 : "", ec);
  return ec ? std::string(argv0 != nullptr ? argv0 : "") : guessed.lexically_normal().string();
}
