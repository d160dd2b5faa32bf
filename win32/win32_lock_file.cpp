// The lock file on Windows: opened without sharing, so that a second instance cannot open
// it, and deleted by the system when the last handle closes, so that a saver that crashed
// or was killed leaves nothing behind.
#include <windows.h>

#include "core/lock_file.h"
#include "win32/win32_text.h"

namespace {

HANDLE Held(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

bool IsReparsePoint(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::wstring LastName(const std::wstring& path) {
  const std::size_t end = path.find_last_of(L"\\/");
  return end == std::wstring::npos ? path : path.substr(end + 1);
}

// Whether the open file is the one named, not one a link led to: wine shows the links of
// the file system underneath as plain files, but names the file it opened by its own name.
bool IsTheFileNamed(HANDLE file, const std::wstring& name) {
  std::wstring opened(32768, L'\0');
  const DWORD n =
      ::GetFinalPathNameByHandleW(file, opened.data(), static_cast<DWORD>(opened.size()), 0);
  if (n == 0 || n >= opened.size()) return true;  // nothing to compare: the check above stands
  opened.resize(n);
  return ::CompareStringOrdinal(LastName(opened).c_str(), -1, LastName(name).c_str(), -1, TRUE) ==
         CSTR_EQUAL;
}

}  // namespace

InstanceLock::~InstanceLock() {
  Release();
}

InstanceLock::Result InstanceLock::Acquire(const std::string& path) {
  Release();
  path_ = path;
  const std::wstring name = Widen(path);
  // Whoever can write the folder could put a link (a symbolic link, a junction) here, and
  // the file removed at the end would be its target: a link is never followed nor removed.
  if (IsReparsePoint(::GetFileAttributesW(name.c_str()))) {
    error_ = "it is a link";
    return Result::Error;
  }
  // Not deleted on close yet: a link found only now must stay, and so must its target.
  const HANDLE file =
      ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD err = ::GetLastError();
    if (err == ERROR_SHARING_VIOLATION) return Result::HeldByOther;
    error_ = SystemMessage(err);
    return Result::Error;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info) || ::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    error_ = "it is not a file";
    return Result::Error;
  }
  if (IsReparsePoint(info.dwFileAttributes) || !IsTheFileNamed(file, name)) {
    ::CloseHandle(file);
    error_ = "it is a link";
    return Result::Error;
  }
  // Removed by the system when the last handle closes, also when this process is killed.
  FILE_DISPOSITION_INFO gone{};
  gone.DeleteFile = TRUE;
  if (!::SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone)) {
    error_ = SystemMessage(::GetLastError());
    ::CloseHandle(file);
    return Result::Error;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  return Result::Acquired;
}

bool InstanceLock::Release() {
  if (handle_ == -1) return true;
  // Closing the last handle removes the file.
  const bool closed = ::CloseHandle(Held(handle_)) != 0;
  if (!closed) error_ = SystemMessage(::GetLastError());
  handle_ = -1;
  return closed;
}
