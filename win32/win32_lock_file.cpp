#include "win32/win32_lock_file.h"

#include <windows.h>

#include "win32/win32_text.h"

Win32LockFile::Result Win32LockFile::Acquire(const std::string& path) {
  Release();
  const std::wstring name = Widen(path);
  const HANDLE file =
      ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD err = ::GetLastError();
    if (err == ERROR_SHARING_VIOLATION) return Result::HeldByOther;
    error_ = SystemMessage(err);
    return Result::Error;
  }
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    error_ = "it is not a file";
    return Result::Error;
  }
  handle_ = file;
  return Result::Acquired;
}

void Win32LockFile::Release() {
  if (handle_ != nullptr) ::CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}
