/*
 * Helpers for the Windows tests: UTF-8 to path conversion through std::u8string, temporary
 * folders, whole-file byte reads and writes, and Child, which starts a process with its standard
 * output piped back to the test. A test starts ThisProgram() with a role argument, and that copy's
 * main() hands it to RunChildRole. The test then reads the child's lines with ReadLine and ends it
 * with Kill and Wait. Child's destructor kills and waits in any case.
 */
#include "tests/win32/win32_fixture.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/executable_path.h"
#include "core/lock_file.h"

namespace fs = std::filesystem;

// The bytes are taken as char8_t, so the path decodes them as UTF-8 rather than in the ANSI code
// page.
fs::path FromUtf8(const std::string& utf8) {
  const std::u8string text(utf8.begin(), utf8.end());
  return fs::path(text);
}

std::string ToUtf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The process id keeps concurrent test programs apart, and the counter keeps folders of one
// process apart. remove_all clears whatever an earlier run with the same id left.
TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  path_ = fs::temp_directory_path() / ("dualclock-test-" + std::to_string(::GetCurrentProcessId()) +
                                       "-" + std::to_string(counter++));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

// The error_code overload keeps the destructor from throwing when removal fails.
TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path TempFolder::Make(const std::string& name) const {
  const fs::path folder = path_ / FromUtf8(name);
  fs::create_directories(folder);
  return folder;
}

std::vector<std::string> TempFolder::Entries(const fs::path& folder) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(ToUtf8(entry.path().filename()));
  }
  return names;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

fs::path ThisProgram() {
  wchar_t path[32768];
  const DWORD n = ::GetModuleFileNameW(nullptr, path, 32768);
  return fs::path(std::wstring(path, n));
}

namespace {

// Quoted as CommandLineToArgvW splits it back.
std::wstring Quote(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are doubled only before a quote, which itself gets one more. For example, a\"b
    // is written as "a\\\"b"; a\b keeps its single backslash.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

void WriteOut(const std::string& text) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

}  // namespace

Child::Child(const fs::path& program, const std::vector<std::string>& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  // Only the child's write end may be inherited; the parent closes its own copy after
  // CreateProcessW. Once the child ends, the pipe then has no writer left, and PeekNamedPipe
  // fails.
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return;
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  std::wstring commandLine = Quote(program.wstring());
  for (const std::string& argument : arguments) {
    commandLine += L" " + Quote(FromUtf8(argument).wstring());
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  const bool started = ::CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr,
                                        nullptr, TRUE, 0, nullptr, nullptr, &startup, &info) != 0;
  ::CloseHandle(writeEnd);
  // On failure process_ stays null, so Started() is false and Kill and Wait do nothing.
  if (!started) {
    ::CloseHandle(readEnd);
    return;
  }
  ::CloseHandle(info.hThread);
  process_ = info.hProcess;
  output_ = readEnd;
}

Child::~Child() {
  Kill();
  Wait(10000);
  if (process_ != nullptr) ::CloseHandle(static_cast<HANDLE>(process_));
  if (output_ != nullptr) ::CloseHandle(static_cast<HANDLE>(output_));
}

std::string Child::ReadLine(unsigned timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (output_ != nullptr) {
    // Complete lines already buffered are returned before the pipe is read again. A partial line
    // left at the deadline stays in pending_ for the next call. An empty return means a timeout,
    // an ended child or an empty line alike.
    if (const auto end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    DWORD available = 0;
    if (!::PeekNamedPipe(static_cast<HANDLE>(output_), nullptr, 0, nullptr, &available, nullptr)) {
      break;  // the child has ended and its output is all read
    }
    if (available == 0) {
      if (std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    // Reading only what is available keeps ReadFile from blocking past the deadline.
    std::string chunk(available, '\0');
    DWORD got = 0;
    if (!::ReadFile(static_cast<HANDLE>(output_), chunk.data(), available, &got, nullptr)) break;
    pending_.append(chunk, 0, got);
  }
  return {};
}

void Child::Kill() {
  // The child ends with exit code 9, which Wait then reports.
  if (process_ != nullptr) ::TerminateProcess(static_cast<HANDLE>(process_), 9);
}

long Child::Wait(unsigned timeoutMs) {
  if (process_ == nullptr) return -1;
  if (::WaitForSingleObject(static_cast<HANDLE>(process_), timeoutMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  ::GetExitCodeProcess(static_cast<HANDLE>(process_), &code);
  return static_cast<long>(code);
}

int RunChildRole(const std::vector<std::string>& arguments) {
  // arguments[0] is the program itself and the role is at index 1. -1 tells main() to run the
  // tests instead.
  if (arguments.size() < 2) return -1;
  const std::string& role = arguments[1];
  if (role == "--print-exe") {
    WriteOut(ExecutablePath(nullptr) + "\n");
    return 0;
  }
  if (role == "--echo-arguments") {
    for (std::size_t i = 2; i < arguments.size(); ++i) WriteOut(arguments[i] + "\n");
    return 0;
  }
  if (role == "--hold-lock" && arguments.size() == 3) {
    InstanceLock lock;
    if (lock.Acquire(arguments[2]) != InstanceLock::Result::Acquired) {
      WriteOut("not held: " + lock.ErrorText() + "\n");
      return 1;
    }
    // "held" is written only after the lock is acquired, so a test waiting for this line knows the
    // lock is taken.
    WriteOut("held\n");
    // Until the test kills it; bounded, should the test die first.
    ::Sleep(60000);
    return 0;
  }
  return -1;
}
