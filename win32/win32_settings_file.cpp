#include <windows.h>

#include <optional>
#include <random>

#include "core/settings_file.h"
#include "core/settings_format.h"
#include "win32/win32_text.h"

// Paths arrive as UTF-8 and go to the system as UTF-16.

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return h_; }
  bool Close() {
    const bool ok = h_ == INVALID_HANDLE_VALUE || ::CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

// Up to the third line end, or nothing when the file cannot be read.
std::optional<std::string> ReadHead(HANDLE file) {
  // Only a file on a disk: a device such as NUL or CON, or a pipe, is no settings file.
  if (::GetFileType(file) != FILE_TYPE_DISK) return std::nullopt;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size) || size.QuadPart < 0) return std::nullopt;
  return ReadSettingsHead(
      static_cast<std::uint64_t>(size.QuadPart), SettingsFileLimit,
      [file](char* buffer, std::size_t bytes) -> std::int64_t {
        DWORD got = 0;
        if (!::ReadFile(file, buffer, static_cast<DWORD>(bytes), &got, nullptr)) {
          return -1;
        }
        return got;
      });
}

// A new file beside target, for this save only.
HANDLE CreateTemporary(const std::wstring& target, std::wstring& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + L".new" + std::to_wstring(random() % 1000000);
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  ::SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  constexpr DWORD ChunkBytes = 64 * 1024;
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > ChunkBytes ? ChunkBytes : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
    if (written == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

SettingsRecord ReadSettingsFile(const std::string& path) {
  const std::wstring name = Widen(path);
  // A folder cannot be opened without FILE_FLAG_BACKUP_SEMANTICS, so it reads as missing.
  Handle file(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return {};
  const std::optional<std::string> head = ReadHead(file.Get());
  return head ? ParseSettings(*head) : SettingsRecord{};
}

SaveResult WriteSettingsFile(const std::string& path, const SettingsRecord& record) {
  const std::optional<std::string> content = SerializeSettings(record);
  if (!content) return {false, "a setting holds a line break"};
  const std::wstring target = Widen(path);
  std::wstring temporary;
  Handle file(CreateTemporary(target, temporary));
  if (!file.Valid()) return {false, SystemMessage(::GetLastError())};
  const auto fail = [&] {
    const DWORD err = ::GetLastError();
    file.Close();
    ::DeleteFileW(temporary.c_str());
    return SaveResult{false, SystemMessage(err)};
  };
  if (!WriteAll(file.Get(), *content)) return fail();
  if (!::FlushFileBuffers(file.Get())) return fail();
  if (!file.Close()) return fail();
  // One step: whoever reads the file sees the old settings or the new, never a part.
  if (!::MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail();
  }
  return {true, {}};
}
