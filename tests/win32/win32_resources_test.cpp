// dualclock.scr's version information, icon, name and manifest, read back from the built
// program as Windows' own shell and loader read them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "win32/win32_resources.h"

namespace {

// The program under test, named on the command line.
std::wstring programPath;

std::wstring FileVersionText() {
  return std::to_wstring(DUALCLOCK_VERSION_MAJOR) + L"." +
         std::to_wstring(DUALCLOCK_VERSION_MINOR) + L"." +
         std::to_wstring(DUALCLOCK_VERSION_PATCH) + L"." + std::to_wstring(DUALCLOCK_VERSION_TWEAK);
}

// Reads the program's whole version resource into one buffer that VerQueryValueW then searches; an
// empty vector means the file has no version information or the read failed, and the caller
// reports GetLastError.
std::vector<unsigned char> VersionBlock() {
  DWORD ignored = 0;
  // The second argument is an out value these calls do not use.
  const DWORD size = ::GetFileVersionInfoSizeW(programPath.c_str(), &ignored);
  if (size == 0) return {};
  std::vector<unsigned char> block(size);
  if (!::GetFileVersionInfoW(programPath.c_str(), 0, size, block.data())) return {};
  return block;
}

// Maps the program as resource data only, so none of its code runs; it owns the module handle and
// frees it once in the destructor, which is why copying is deleted. Each test checks get() for
// null before calling Bytes.
class DataFile {
 public:
  DataFile()
      : module_(::LoadLibraryExW(programPath.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~DataFile() {
    if (module_) ::FreeLibrary(module_);
  }
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  HMODULE get() const { return module_; }

  // A resource's bytes; empty when it is missing.
  std::pair<const unsigned char*, DWORD> Bytes(LPCWSTR name, LPCWSTR type) const {
    // The pointer from LockResource points into the mapped module, so the returned pair is only
    // good while this DataFile lives.
    HRSRC found = ::FindResourceW(module_, name, type);
    if (!found) return {nullptr, 0};
    HGLOBAL loaded = ::LoadResource(module_, found);
    return {static_cast<const unsigned char*>(::LockResource(loaded)),
            ::SizeofResource(module_, found)};
  }

 private:
  HMODULE module_;
};

TEST(WindowsResources, VersionInformationNamesTheProgram) {
  std::vector<unsigned char> block = VersionBlock();
  ASSERT_FALSE(block.empty()) << "no version information, error " << ::GetLastError();

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root query "\\" yields the fixed-size block; the length check keeps the field reads below
  // inside it.
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // MAKELONG puts its second argument in the high word, so version 1.2 gives 0x00010002, major
  // high and minor low.
  EXPECT_EQ(fixed->dwFileVersionMS,
            static_cast<DWORD>(MAKELONG(DUALCLOCK_VERSION_MINOR, DUALCLOCK_VERSION_MAJOR)));
  EXPECT_EQ(fixed->dwFileVersionLS,
            static_cast<DWORD>(MAKELONG(DUALCLOCK_VERSION_TWEAK, DUALCLOCK_VERSION_PATCH)));
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  // Only flag bits that dwFileFlagsMask marks as meaningful are checked, and all of them must be
  // clear.
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "debug, pre-release or patched";

  // The strings sit under the language and code page that Translation names.
  WORD* translation = nullptr;
  // Translation holds pairs of words, language then code page; the first pair names the string
  // table that the keys are looked up in.
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
  ASSERT_GE(length, 2 * sizeof(WORD));
  // Eight hex digits, language first; for example 0x0409 and 0x04B0 give "040904B0".
  wchar_t table[16];
  ::swprintf(table, 16, L"%04X%04X", translation[0], translation[1]);

  const struct {
    const wchar_t* key;
    std::wstring value;
  } cases[] = {
      {L"ProductName", L"dualclock"},
      {L"OriginalFilename", L"dualclock.scr"},
      {L"InternalName", L"dualclock"},
      {L"FileDescription", L"Bildschirmschoner mit Lokal- und UTC-Uhr"},
      {L"FileVersion", FileVersionText()},
      {L"ProductVersion", DUALCLOCK_PRODUCT_VERSION},
  };
  // A missing or empty key is recorded and the loop goes on, so one run reports every missing
  // string, not just the first.
  for (const auto& c : cases) {
    const std::wstring query = std::wstring(L"\\StringFileInfo\\") + table + L"\\" + c.key;
    wchar_t* value = nullptr;
    if (!::VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) ||
        length == 0) {
      ADD_FAILURE() << "missing " << testing::PrintToString(query);
      continue;
    }
    EXPECT_EQ(std::wstring(value), c.value) << testing::PrintToString(query);
  }
}

// For each size the shell may ask for, the group must point at an image that loads as a colour
// bitmap of exactly that size.
TEST(WindowsResources, TheIconLoadsInEachSizeTheShellAsksFor) {
  const DataFile program;
  ASSERT_NE(program.get(), nullptr) << "error " << ::GetLastError();
  const auto [group, groupSize] = program.Bytes(MAKEINTRESOURCEW(IDI_DUALCLOCK), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr) << "no icon " << IDI_DUALCLOCK;

  for (const int size : {16, 24, 32, 48, 256}) {
    // Picks the group entry that best fits the size and returns its RT_ICON id; 0 means the group
    // offers none.
    const int id = ::LookupIconIdFromDirectoryEx(const_cast<unsigned char*>(group), TRUE, size,
                                                 size, LR_DEFAULTCOLOR);
    ASSERT_NE(id, 0) << size;
    const auto [bits, bitsSize] = program.Bytes(MAKEINTRESOURCEW(id), RT_ICON);
    ASSERT_NE(bits, nullptr) << size;
    // 0x00030000 is the format version this call expects; TRUE asks for an icon rather than a
    // cursor.
    HICON icon = ::CreateIconFromResourceEx(const_cast<unsigned char*>(bits), bitsSize, TRUE,
                                            0x00030000, size, size, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr) << "the " << size << "-pixel image does not load";
    ICONINFO info{};
    // GetIconInfo hands back its own colour and mask bitmaps, which are deleted below together
    // with the icon.
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP colour{};
    ASSERT_TRUE(info.hbmColor != nullptr) << size << ": a black-and-white icon";
    ::GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, size);
    EXPECT_EQ(colour.bmHeight, size);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    ::DestroyIcon(icon);
  }
}

// Records each resource's integer id; a resource named by a string is recorded as 0, so it can
// never match an expected id. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CountName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  reinterpret_cast<std::vector<ULONG_PTR>*>(param)->push_back(
      IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : 0);
  return TRUE;
}

// Records every language under which the one named resource exists, duplicates included.
BOOL CALLBACK CountLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
  reinterpret_cast<std::vector<WORD>*>(param)->push_back(language);
  return TRUE;
}

TEST(WindowsResources, OneIconAndTheSettingsListName) {
  const DataFile program;
  ASSERT_NE(program.get(), nullptr) << "error " << ::GetLastError();
  // Explorer and the screen saver settings show the first icon the file has.
  std::vector<ULONG_PTR> groups;
  ::EnumResourceNamesW(program.get(), RT_GROUP_ICON, CountName,
                       reinterpret_cast<LONG_PTR>(&groups));
  // Exactly one icon group, and it must be IDI_DUALCLOCK.
  EXPECT_EQ(groups, std::vector<ULONG_PTR>{IDI_DUALCLOCK});

  const wchar_t* name = nullptr;
  // With a buffer size of 0, LoadStringW stores a read-only pointer into the resource itself and
  // returns the length; that text is not null-terminated, so the string is built from pointer and
  // length.
  const int length =
      ::LoadStringW(program.get(), IDS_DESCRIPTION, reinterpret_cast<wchar_t*>(&name), 0);
  EXPECT_EQ(std::wstring(name ? name : L"", static_cast<size_t>(length)), L"dualclock");
}

TEST(WindowsResources, ExactlyOneManifestAsTheLoaderWantsIt) {
  const DataFile program;
  ASSERT_NE(program.get(), nullptr) << "error " << ::GetLastError();
  // Two manifests, as two resource scripts each bringing one would make, differ in name or
  // in language; the loader takes one and the other's settings are lost.
  std::vector<ULONG_PTR> names;
  ::EnumResourceNamesW(program.get(), RT_MANIFEST, CountName, reinterpret_cast<LONG_PTR>(&names));
  // One manifest only, and under id 1.
  ASSERT_EQ(names, std::vector<ULONG_PTR>{1});
  std::vector<WORD> languages;
  ::EnumResourceLanguagesW(program.get(), RT_MANIFEST, MAKEINTRESOURCEW(1), CountLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
  EXPECT_EQ(languages.size(), 1u);

  const auto [bytes, size] = program.Bytes(MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_NE(bytes, nullptr);
  // The resource bytes carry no terminator, so the text is taken by size.
  const std::string manifest(reinterpret_cast<const char*>(bytes), size);
  const std::string identity =
      "name=\"dualclock\" version=\"" + std::to_string(DUALCLOCK_VERSION_MAJOR) + "." +
      std::to_string(DUALCLOCK_VERSION_MINOR) + "." + std::to_string(DUALCLOCK_VERSION_PATCH) +
      "." + std::to_string(DUALCLOCK_VERSION_TWEAK) + "\"";
  // Each fragment must appear verbatim, so a manifest with the same meaning but other spacing or
  // attribute order fails here.
  for (const std::string& wanted : {
           identity,
           std::string("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
           std::string(">PerMonitorV2, PerMonitor</dpiAwareness>"),
           std::string(">true/pm</dpiAware>"),
           // Paths over 260 characters, for a program kept deep in folders.
           std::string("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                       "WindowsSettings\">true</longPathAware>"),
           std::string("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
       }) {
    EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted;
  }

  // The loader parses it: an activation context made from it, as at the program's start.
  ACTCTXW context{};
  context.cbSize = sizeof context;
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = programPath.c_str();
  context.lpResourceName = MAKEINTRESOURCEW(1);
  // Parses resource 1 of the file as the loader would; INVALID_HANDLE_VALUE means it was rejected.
  HANDLE made = ::CreateActCtxW(&context);
  EXPECT_NE(made, INVALID_HANDLE_VALUE) << "error " << ::GetLastError();
  if (made != INVALID_HANDLE_VALUE) ::ReleaseActCtx(made);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has already removed its own flags from argv, so two arguments means exactly the
  // program's path is left.
  if (argc != 2) {
    std::fprintf(stderr, "dualclock: usage: win_resources_test PATH-TO-dualclock.scr\n");
    return 2;
  }
  const std::string path = argv[1];
  // Each byte becomes one wide character, so the path has to be plain ASCII to name the file.
  programPath.assign(path.begin(), path.end());
  return RUN_ALL_TESTS();
}
