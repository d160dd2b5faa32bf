#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Helpers of the Windows tests, kept apart from the code under test: they use the C++
// library's wide paths, not the program's own conversions.

// "Zeitüberblick" and names in other scripts, for folders a user may well have.
inline constexpr const char* ForeignNames[] = {"Zeit\u00fcberblick", "\u038f\u03c1\u03b1",
                                               "\u6642\u8a08"};

std::filesystem::path FromUtf8(const std::string& utf8);
std::string ToUtf8(const std::filesystem::path& path);

// A new empty folder under the system's temporary folder, removed with all it holds.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // A folder inside, made with its parents; name in UTF-8.
  std::filesystem::path Make(const std::string& name) const;
  std::vector<std::string> Entries(const std::filesystem::path& folder) const;

 private:
  std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// This test program's own path, from the system, for copying it elsewhere.
std::filesystem::path ThisProgram();

// A child process with its standard output on a pipe; killed and waited for when destroyed.
class Child {
 public:
  // Runs program with arguments (UTF-8), quoted for the command line.
  Child(const std::filesystem::path& program, const std::vector<std::string>& arguments);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool Started() const { return process_ != nullptr; }
  // The next line it writes, without its end; empty when none came within timeoutMs.
  std::string ReadLine(unsigned timeoutMs);
  void Kill();
  // Its exit code, or -1 when it has not ended within timeoutMs.
  long Wait(unsigned timeoutMs);

 private:
  void* process_ = nullptr;
  void* output_ = nullptr;
  std::string pending_;
};

// The child roles of the test program, run from main() when the first argument names one;
// -1 when it names none.
int RunChildRole(const std::vector<std::string>& arguments);
