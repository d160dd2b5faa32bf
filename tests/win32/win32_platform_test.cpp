// The Windows platform layer against the real system calls, under wine.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "core/base_path.h"
#include "core/lock_file.h"
#include "tests/win32/win32_fixture.h"
#include "win32/win32_clock.h"
#include "win32/win32_files.h"
#include "win32/win32_folders.h"
#include "win32/win32_presentation.h"
#include "win32/win32_text.h"

namespace {

namespace fs = std::filesystem;

TEST(WindowsText, WideAndUtf8RoundTripInAnyScript) {
  const struct {
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"", L""},
      {"QX0RZV", L"QX0RZV"},
      {"Zeit\u00fcberblick", L"Zeit\u00fcberblick"},
      {"\u038f\u03c1\u03b1 \u6642\u8a08", L"\u038f\u03c1\u03b1 \u6642\u8a08"},
      {"\U0001F570", L"\U0001F570"},  // a surrogate pair in UTF-16
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Widen(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(Narrow(c.wide), c.utf8) << c.utf8;
  }
}

TEST(WindowsText, SystemMessagesAreOneLine) {
  const std::string notFound = SystemMessage(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(notFound.empty());
  EXPECT_EQ(notFound.find_first_of("\r\n"), std::string::npos) << notFound;
  EXPECT_NE(notFound, SystemMessage(ERROR_ACCESS_DENIED));
  EXPECT_EQ(SystemMessage(0xDEADBEEF), "system error 3735928559");
}

TEST(WindowsText, ArgumentsArriveWhole) {
  const std::vector<std::string> arguments = {"/c:1234", "two words", "Zeit\u00fcberblick",
                                              "\u6642\u8a08\\", "quote\"d"};
  std::vector<std::string> all = {"--echo-arguments"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  Child child(ThisProgram(), all);
  ASSERT_TRUE(child.Started());
  for (const std::string& expected : arguments) EXPECT_EQ(child.ReadLine(20000), expected);
  EXPECT_EQ(child.Wait(20000), 0);
}

std::int64_t DayMs(const SYSTEMTIME& t) {
  return ((t.wHour * 60 + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds;
}

std::int64_t DayMs(const ClockParts& p) {
  return ((p.hour * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond;
}

// Both faces read what Windows says, whatever TZ tells the C runtime: a zone name as MSYS,
// Cygwin and wine users set it (which the runtime cannot read and takes for UTC), one the
// runtime reads as five hours east, none. The test runs with TZ=Europe/Berlin, so that wine
// sets Windows' zone to Berlin.
TEST(WindowsClock, FacesReadWindowsTimeWhateverTZSays) {
  const char* outer = std::getenv("TZ");
  const std::string saved = outer != nullptr ? outer : "";
  for (const char* tz : {"Europe/Berlin", "XYZ-5", ""}) {
    ASSERT_EQ(_putenv_s("TZ", tz), 0);
    _tzset();
    for (int attempt = 0; attempt < 5; ++attempt) {
      SYSTEMTIME localBefore{}, utcBefore{}, localAfter{}, utcAfter{};
      ::GetLocalTime(&localBefore);
      ::GetSystemTime(&utcBefore);
      const ClockReading reading = WindowsClockReading();
      ::GetLocalTime(&localAfter);
      ::GetSystemTime(&utcAfter);
      // Across midnight the bounds cannot be compared: read again.
      if (DayMs(localAfter) < DayMs(localBefore) || DayMs(utcAfter) < DayMs(utcBefore)) continue;
      EXPECT_GE(DayMs(reading.local), DayMs(localBefore)) << "TZ=" << tz;
      EXPECT_LE(DayMs(reading.local), DayMs(localAfter)) << "TZ=" << tz;
      EXPECT_GE(DayMs(reading.utc), DayMs(utcBefore)) << "TZ=" << tz;
      EXPECT_LE(DayMs(reading.utc), DayMs(utcAfter)) << "TZ=" << tz;
      break;
    }
  }
  _putenv_s("TZ", saved.c_str());
  _tzset();
}

// The moment the end-to-end tests freeze the clock at.
TEST(WindowsClock, AMomentReadsAsWindowsSeesIt) {
  const ClockReading frozen = WindowsReadingAt(1735786800, 250);
  EXPECT_EQ(DayMs(frozen.utc), ((3 * 60) * 60) * 1000 + 250);
  // Now, as Windows tells the local time.
  SYSTEMTIME before{}, after{};
  ::GetLocalTime(&before);
  const ClockReading now = WindowsReadingAt(std::time(nullptr), 0);
  ::GetLocalTime(&after);
  if (DayMs(after) >= DayMs(before)) {
    EXPECT_GE(DayMs(now.local), DayMs(before) / 1000 * 1000);
    EXPECT_LE(DayMs(now.local), DayMs(after));
  }
}

// A copy of this program in folders named in other scripts reports its own path.
TEST(WindowsExecutablePath, IsTheWholePathInAnyScript) {
  TempFolder temp;
  const fs::path folder = temp.Make(ForeignNames[0]) /
                          FromUtf8(std::string(ForeignNames[1]) + " " + ForeignNames[2] + ".d");
  fs::create_directory(folder);
  const fs::path copy = folder / "uhr.scr";
  fs::copy_file(ThisProgram(), copy);
  Child child(copy, {"--print-exe"});
  ASSERT_TRUE(child.Started());
  const std::string reported = child.ReadLine(20000);
  EXPECT_EQ(reported, ToUtf8(copy.wstring()));
  EXPECT_EQ(MakeBasePath(reported, WindowsPaths), ToUtf8(folder / "uhr.in1"));
  EXPECT_EQ(child.Wait(20000), 0);
}

TEST(WindowsFolders, WritableIsFoundOutByWritingAndLeavesNothing) {
  TempFolder temp;
  const fs::path folder = temp.Make(ForeignNames[0]);
  EXPECT_TRUE(FolderIsWritable(ToUtf8(folder)));
  EXPECT_TRUE(temp.Entries(folder).empty());
  EXPECT_FALSE(FolderIsWritable(ToUtf8(folder / "missing")));
  WriteBytes(folder / "file", "x");
  EXPECT_FALSE(FolderIsWritable(ToUtf8(folder / "file")));
}

TEST(WindowsFolders, MakeFoldersMakesParentsAndSaysWhyNot) {
  TempFolder temp;
  const fs::path nested = temp.Path() / FromUtf8(ForeignNames[0]) / FromUtf8(ForeignNames[2]);
  std::string reason;
  EXPECT_TRUE(MakeFolders(ToUtf8(nested), &reason)) << reason;
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_TRUE(MakeFolders(ToUtf8(nested), &reason)) << "an existing folder is fine";
  WriteBytes(temp.Path() / "file", "x");
  EXPECT_FALSE(MakeFolders(ToUtf8(temp.Path() / "file"), &reason));
  EXPECT_FALSE(reason.empty());
  reason.clear();
  EXPECT_FALSE(MakeFolders(ToUtf8(temp.Path() / "file" / "below"), &reason));
  EXPECT_FALSE(reason.empty());
}

TEST(WindowsFolders, UserDataFolderIsInAppData) {
  wchar_t appData[32768];
  const DWORD n = ::GetEnvironmentVariableW(L"APPDATA", appData, 32768);
  ASSERT_GT(n, 0u);
  const std::string expected = ToUtf8(fs::path(std::wstring(appData, n)) / "dualclock");
  EXPECT_EQ(::CompareStringOrdinal(Widen(UserDataFolder()).c_str(), -1, Widen(expected).c_str(), -1,
                                   TRUE),
            CSTR_EQUAL)
      << UserDataFolder() << " vs " << expected;
}

TEST(WindowsPlaceFiles, BesideTheProgramOrInTheUsersFolder) {
  TempFolder temp;
  const fs::path programs = temp.Make(ForeignNames[0]);
  const fs::path user = temp.Path() / FromUtf8(ForeignNames[2]) / "dualclock";

  FilePlacement placed = PlaceFiles(ToUtf8(programs / "uhr.scr"), ToUtf8(user));
  EXPECT_EQ(placed.basePath, ToUtf8(programs / "uhr.in1"));
  EXPECT_FALSE(fs::exists(user)) << "made though not needed";

  // A folder the program cannot write, as System32 is to a user.
  placed = PlaceFiles(ToUtf8(temp.Path() / "not-there" / "uhr.scr"), ToUtf8(user));
  EXPECT_EQ(placed.basePath, ToUtf8(user / "uhr.in1")) << placed.error;
  EXPECT_TRUE(fs::is_directory(user));

  WriteBytes(temp.Path() / "file", "x");
  placed = PlaceFiles(ToUtf8(temp.Path() / "not-there" / "uhr.scr"),
                      ToUtf8(temp.Path() / "file" / "dualclock"));
  EXPECT_EQ(placed.basePath, "");
  EXPECT_NE(placed.error.find(ToUtf8(temp.Path() / "file" / "dualclock")), std::string::npos)
      << placed.error;

  placed = PlaceFiles(ToUtf8(temp.Path() / "not-there" / "uhr.scr"), "");
  EXPECT_EQ(placed.basePath, "");
  EXPECT_FALSE(placed.error.empty());
}

// Not the desktop (the picture would cover the screen with nothing to end it), nor a handle
// that names no window. Another program's window is the end-to-end test's host; a window of
// this process cannot be made here, these tests having no display.
TEST(WindowsPreview, NeitherTheDesktopNorNoWindowHoldsIt) {
  ASSERT_TRUE(::IsWindow(::GetDesktopWindow()));
  EXPECT_FALSE(CanHoldPreview(::GetDesktopWindow()));
  EXPECT_FALSE(CanHoldPreview(nullptr));
  EXPECT_FALSE(CanHoldPreview(reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x7FFFFFF0))));
}

// Adds to folder's access list an entry that lets the account write it.
bool GrantWrite(const fs::path& folder, WELL_KNOWN_SID_TYPE account) {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof sid;
  if (!::CreateWellKnownSid(account, nullptr, sid, &size)) return false;
  PACL old = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &old, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  EXPLICIT_ACCESSW entry{};
  entry.grfAccessPermissions = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE;
  entry.grfAccessMode = GRANT_ACCESS;
  entry.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entry.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid);
  PACL updated = nullptr;
  bool ok = ::SetEntriesInAclW(1, &entry, old, &updated) == ERROR_SUCCESS;
  std::wstring name = folder.wstring();
  ok = ok && ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                     nullptr, nullptr, updated, nullptr) == ERROR_SUCCESS;
  ::LocalFree(updated);
  ::LocalFree(descriptor);
  return ok;
}

// A folder that another ordinary account may write is not the program's own: the files go
// to the user's folder, as when the program's folder cannot be written at all. A new folder
// is the user's own, though SYSTEM may write it (wine lists it, as Windows does). Wine keeps
// of an access list only what its file modes can hold: an entry for Users or Authenticated
// Users is dropped, so only Everyone can be tried here.
TEST(WindowsPlaceFiles, AFolderEveryoneMayWriteIsNotTheProgramsOwn) {
  TempFolder temp;
  const fs::path programs = temp.Make(ForeignNames[0]);
  const fs::path user = temp.Path() / "user" / "dualclock";
  ASSERT_TRUE(FolderIsOwn(ToUtf8(programs)));
  ASSERT_TRUE(GrantWrite(programs, WinWorldSid));
  EXPECT_FALSE(FolderIsOwn(ToUtf8(programs)));
  const FilePlacement placed = PlaceFiles(ToUtf8(programs / "uhr.scr"), ToUtf8(user));
  EXPECT_EQ(placed.basePath, ToUtf8(user / "uhr.in1"));
  EXPECT_FALSE(FolderIsOwn(ToUtf8(temp.Path() / "missing")));
}

class WindowsLockFile : public ::testing::Test {
 protected:
  TempFolder temp_;
  fs::path folder_ = temp_.Make(ForeignNames[0]);
  fs::path file_ = folder_ / "uhr.in1";
  std::string path_ = ToUtf8(file_);
};

TEST_F(WindowsLockFile, HeldUntilReleasedThenGone) {
  InstanceLock first;
  InstanceLock second;
  ASSERT_EQ(first.Acquire(path_), InstanceLock::Result::Acquired) << first.ErrorText();
  EXPECT_TRUE(fs::exists(file_));
  EXPECT_EQ(second.Acquire(path_), InstanceLock::Result::HeldByOther);
  first.Release();
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_EQ(second.Acquire(path_), InstanceLock::Result::Acquired) << second.ErrorText();
}

TEST_F(WindowsLockFile, AFileLeftAtTheNameIsTakenOverAndRemoved) {
  WriteBytes(file_, "left over");
  {
    InstanceLock lock;
    ASSERT_EQ(lock.Acquire(path_), InstanceLock::Result::Acquired) << lock.ErrorText();
  }
  EXPECT_FALSE(fs::exists(file_));
}

TEST_F(WindowsLockFile, AKilledHolderLeavesNoLock) {
  Child holder(ThisProgram(), {"--hold-lock", path_});
  ASSERT_TRUE(holder.Started());
  ASSERT_EQ(holder.ReadLine(20000), "held");
  InstanceLock lock;
  EXPECT_EQ(lock.Acquire(path_), InstanceLock::Result::HeldByOther);
  holder.Kill();
  ASSERT_NE(holder.Wait(20000), -1);
  // The system closes the dead process's handles on its own time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (fs::exists(file_) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_EQ(lock.Acquire(path_), InstanceLock::Result::Acquired) << lock.ErrorText();
}

TEST_F(WindowsLockFile, FailsWithTheSystemsReason) {
  InstanceLock lock;
  EXPECT_EQ(lock.Acquire(ToUtf8(folder_ / "missing" / "uhr.in1")), InstanceLock::Result::Error);
  EXPECT_EQ(lock.ErrorText(), SystemMessage(ERROR_PATH_NOT_FOUND));
  fs::create_directory(file_);
  EXPECT_EQ(lock.Acquire(path_), InstanceLock::Result::Error);
  EXPECT_FALSE(lock.ErrorText().empty());
  EXPECT_TRUE(fs::is_directory(file_));
}

}  // namespace
