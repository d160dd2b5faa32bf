// The settings file on Windows: the same bytes as on Linux, in folders named in any script.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/settings_file.h"
#include "tests/win32/win32_fixture.h"
#include "win32/win32_text.h"

namespace {

namespace fs = std::filesystem;

class WindowsSettingsFile : public ::testing::Test {
 protected:
  TempFolder temp_;
};

TEST_F(WindowsSettingsFile, SavesTheBytesThatLoadBackInAnyFolder) {
  // For every foreign folder name the same file is saved twice: first with all fields, then with
  // an empty and a missing one.
  for (const char* name : ForeignNames) {
    const fs::path folder = temp_.Make(name);
    const fs::path file = folder / "uhr.in1.ini";
    // Windows-1252: the slashed zero and the euro sign are one byte each.
    const SettingsRecord first{"QX\xD8RZV \x80", "2", "-3"};
    SaveResult saved = WriteSettingsFile(ToUtf8(file), first);
    ASSERT_TRUE(saved.ok) << name << ": " << saved.error;
    // Three fields, each ended by CR LF, with their bytes written unchanged.
    EXPECT_EQ(ReadBytes(file), "QX\xD8RZV \x80\r\n2\r\n-3\r\n") << name;
    EXPECT_EQ(ReadSettingsFile(ToUtf8(file)), first) << name;

    // A missing field is written as an empty line and reads back as an empty string.
    const SettingsRecord second{"", std::nullopt, "7"};
    saved = WriteSettingsFile(ToUtf8(file), second);
    ASSERT_TRUE(saved.ok) << name << ": " << saved.error;
    EXPECT_EQ(ReadBytes(file), "\r\n\r\n7\r\n") << name;
    EXPECT_EQ(ReadSettingsFile(ToUtf8(file)), (SettingsRecord{"", "", "7"})) << name;
    // After two saves only the settings file is left in the folder.
    EXPECT_EQ(temp_.Entries(folder), std::vector<std::string>{"uhr.in1.ini"}) << name;
  }
}

TEST_F(WindowsSettingsFile, OnlyAFileOfASaneSizeIsRead) {
  const fs::path file = temp_.Path() / "uhr.in1.ini";
  const std::string head = "A\r\n1\r\n2\r\n";
  // Writes the three-line head, then resize_file pads it with zero bytes or cuts it to the size
  // asked for.
  const auto sized = [&](std::uintmax_t size) {
    WriteBytes(file, head);
    fs::resize_file(file, size);
  };
  // Exactly SettingsFileLimit bytes is still read; one byte more gives an empty record.
  sized(SettingsFileLimit);
  EXPECT_EQ(ReadSettingsFile(ToUtf8(file)), (SettingsRecord{"A", "1", "2"}));
  sized(SettingsFileLimit + 1);
  EXPECT_EQ(ReadSettingsFile(ToUtf8(file)), SettingsRecord{});

  fs::create_directory(temp_.Path() / "folder.ini");
  // A missing file, a folder and both spellings of the NUL device all read as an empty record.
  const std::string unreadable[] = {ToUtf8(temp_.Path() / "missing.ini"),
                                    ToUtf8(temp_.Path() / "folder.ini"), "NUL", "\\\\.\\NUL"};
  for (const std::string& path : unreadable) {
    EXPECT_EQ(ReadSettingsFile(path), SettingsRecord{}) << path;
  }
}

TEST_F(WindowsSettingsFile, AFailedSaveSaysWhyAndKeepsTheOldFile) {
  const fs::path folder = temp_.Make(ForeignNames[0]);
  const fs::path file = folder / "uhr.in1.ini";
  WriteBytes(file, "OLD\r\n");

  // The missing subfolder is not created: the save fails with the system's own text for that
  // error.
  SaveResult saved = WriteSettingsFile(ToUtf8(folder / "missing" / "uhr.in1.ini"), {"A", "1", "2"});
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.error, SystemMessage(ERROR_PATH_NOT_FOUND));

  // A field holding CR LF would break the one-line-per-field form, so the save is refused and the
  // old bytes stay.
  saved = WriteSettingsFile(ToUtf8(file), {"A\r\nB", "1", "2"});
  EXPECT_FALSE(saved.ok);
  EXPECT_FALSE(saved.error.empty());
  EXPECT_EQ(ReadBytes(file), "OLD\r\n");

  // A folder in the file's place is not replaced.
  fs::create_directory(folder / "taken.ini");
  saved = WriteSettingsFile(ToUtf8(folder / "taken.ini"), {"A", "1", "2"});
  EXPECT_FALSE(saved.ok);
  EXPECT_FALSE(saved.error.empty());
  EXPECT_TRUE(fs::is_directory(folder / "taken.ini"));

  std::vector<std::string> left = temp_.Entries(folder);
  // Entries' order is not relied on, so the names are sorted before comparing.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"taken.ini", "uhr.in1.ini"})) << "no temporary left";
}

}  // namespace
