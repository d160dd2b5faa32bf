/*
 * Answers the placement questions about folders from Windows security data and the file system.
 * FolderIsOwn reads a folder's owner and access list and accepts the folder only when its owner
 * and every account allowed a write-type right on it is trusted: the current user, LocalSystem,
 * the built-in Administrators or one more account given by its SID string. FolderIsWritable tests
 * by creating a temporary file, UserDataFolder names a subfolder of the roaming application data
 * folder, and MakeFolders creates a whole path, reporting failures as the system's message text.
 */
#include "win32/win32_folders.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

#include "win32/win32_text.h"

namespace {

// The rights that let someone put a file into a folder, or give themselves that right.
constexpr ACCESS_MASK WriteRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD |
                                    WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL |
                                    MAXIMUM_ALLOWED;

std::vector<unsigned char> CurrentUser() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  const bool ok = size != 0 && ::GetTokenInformation(token, TokenUser, user.data(), size, &size);
  ::CloseHandle(token);
  if (!ok) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  const auto* bytes = static_cast<const unsigned char*>(sid);
  // The SID is copied out as bytes because it points into user, which is freed on return; an empty
  // vector means the user could not be read.
  return {bytes, bytes + ::GetLengthSid(sid)};
}

bool IsSid(PSID sid, const wchar_t* text) {
  PSID known = nullptr;
  // Text that does not parse as a SID compares as different; a parsed one is freed with LocalFree
  // right after the comparison.
  if (!::ConvertStringSidToSidW(text, &known)) return false;
  const bool same = ::EqualSid(sid, known) != 0;
  ::LocalFree(known);
  return same;
}

// This user, or an account of the system's own.
bool IsTrusted(PSID sid, const std::vector<unsigned char>& user) {
  // An empty user, when the token could not be read, matches no SID, leaving only the system's
  // accounts trusted.
  return (!user.empty() && ::EqualSid(sid, const_cast<unsigned char*>(user.data()))) ||
         ::IsWellKnownSid(sid, WinLocalSystemSid) ||
         ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
         IsSid(sid, L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464");
}

}  // namespace

bool FolderIsOwn(const std::string& folder) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(Widen(folder).c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  // owner and dacl point into the descriptor, so it is freed only when the function returns.
  const std::unique_ptr<void, decltype(&::LocalFree)> held(descriptor, &::LocalFree);
  const std::vector<unsigned char> user = CurrentUser();
  // No list at all lets everybody do everything; the owner may always change the list.
  if (dacl == nullptr || owner == nullptr || !IsTrusted(owner, user)) return false;
  // Every entry that applies to the folder itself and allows a write-type right must name a
  // trusted account; one untrusted grant rejects the folder.
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    // An entry that cannot be read rejects the folder rather than being skipped.
    if (!::GetAce(dacl, i, &entry)) return false;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    // Entries only for what is made inside later do not apply to the folder itself, and a
    // denial takes rights away.
    if ((header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    // An allow without any of WriteRights gives no way to add files, so it does not matter whom it
    // names.
    if ((allowed->Mask & WriteRights) == 0) continue;
    if (!IsTrusted(const_cast<DWORD*>(&allowed->SidStart), user)) return false;
  }
  return true;
}

bool FolderIsWritable(const std::string& folder) {
  std::wstring probe = Widen(folder);
  // An empty folder name counts as not writable.
  if (probe.empty()) return false;
  if (probe.back() != L'\\' && probe.back() != L'/') probe.push_back(L'\\');
  // Process id and tick count make a clash with an existing file unlikely, and CREATE_NEW fails
  // rather than open one.
  probe += L"dualclock-probe-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(::GetTickCount64());
  // Gone again when closed, whatever happens to this process.
  const HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  // Any failure to create, for lack of rights or because the name exists, reads as not writable.
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

std::string UserDataFolder() {
  wchar_t* path = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path);
  std::string folder;
  // A failed or empty lookup leaves folder empty; the returned path is freed either way,
  // CoTaskMemFree accepting null.
  if (SUCCEEDED(result) && path != nullptr && *path != L'\0') folder = Narrow(path) + "\\dualclock";
  ::CoTaskMemFree(path);
  return folder;
}

bool MakeFolders(const std::string& folder, std::string* reason) {
  const std::wstring wide = Widen(folder);
  const int result = ::SHCreateDirectoryExW(nullptr, wide.c_str(), nullptr);
  // An existing path counts only if it is a folder; a file of that name is reported with
  // ERROR_DIRECTORY's message.
  if (result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS) {
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return true;
    }
    if (reason != nullptr) *reason = SystemMessage(ERROR_DIRECTORY);
    return false;
  }
  // Otherwise SHCreateDirectoryExW's own error code becomes the reason text.
  if (reason != nullptr) *reason = SystemMessage(static_cast<unsigned long>(result));
  return false;
}
