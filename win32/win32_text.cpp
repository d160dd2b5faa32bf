/*
 * Converts text between the program's UTF-8 and the system's UTF-16, and gives error texts and
 * command-line arguments in UTF-8. Widen and Narrow each ask the system for the converted length
 * first, then convert into a buffer of exactly that size; SystemMessage and CommandLineArguments
 * pass their UTF-16 results through Narrow.
 */
#include "win32/win32_text.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <climits>

std::wstring Widen(std::string_view utf8) {
  // Empty input, input longer than the int length the API takes, or input the system refuses all
  // give an empty string.
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  const int size = static_cast<int>(utf8.size());
  // With no buffer the call returns the UTF-16 units needed; for example the two bytes of "é" need
  // one.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty() || wide.size() > INT_MAX) return {};
  const int size = static_cast<int>(wide.size());
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::string SystemMessage(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // n counts the characters written without the terminator; when formatting fails, text stays null
  // and n is 0, so the message is empty.
  std::wstring message(text != nullptr ? text : L"", n);
  if (text != nullptr) ::LocalFree(text);
  // For example "Access is denied.\r\n" becomes "Access is denied.".
  while (!message.empty() &&
         (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
    message.pop_back();
  }
  if (message.empty()) return "system error " + std::to_string(code);
  return Narrow(message);
}

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  // The array comes as one block, so a single LocalFree releases it.
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Narrow(wide[i]));
  ::LocalFree(wide);
  return arguments;
}
