#include "win32/win32_folders.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include "win32/win32_text.h"

bool FolderIsWritable(const std::string& folder) {
  std::wstring probe = Widen(folder);
  if (probe.empty()) return false;
  if (probe.back() != L'\\' && probe.back() != L'/') probe.push_back(L'\\');
  probe += L"dualclock-probe-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(::GetTickCount64());
  // Gone again when closed, whatever happens to this process.
  const HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

std::string UserDataFolder() {
  wchar_t* path = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path);
  std::string folder;
  if (SUCCEEDED(result) && path != nullptr && *path != L'\0') folder = Narrow(path) + "\\dualclock";
  ::CoTaskMemFree(path);
  return folder;
}

bool MakeFolders(const std::string& folder, std::string* reason) {
  const std::wstring wide = Widen(folder);
  const int result = ::SHCreateDirectoryExW(nullptr, wide.c_str(), nullptr);
  if (result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS) {
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return true;
    }
    if (reason != nullptr) *reason = SystemMessage(ERROR_DIRECTORY);
    return false;
  }
  if (reason != nullptr) *reason = SystemMessage(static_cast<unsigned long>(result));
  return false;
}
