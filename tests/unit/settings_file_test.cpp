/*
 * Tests the settings format and its file I/O. ParseSettings reads up to three lines (caption,
 * local offset text, UTC offset text) into a SettingsRecord that keeps absent and empty lines
 * apart, and SerializeSettings writes such a record as CR LF lines. ReadSettingsFile and
 * WriteSettingsFile move records to and from disk, and OffsetHours and ConvertOffset turn offset
 * text into numbers. A save replaces the file whole and leaves the old one untouched when it
 * fails.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/settings_format.h"

namespace {

using namespace std::string_literals;

// Write and Read use binary mode so that CR and LF bytes are stored and compared exactly.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  std::string File() const { return dir_.filePath("clock.in1.ini").toStdString(); }
  void Write(const std::string& content) const {
    std::ofstream(File(), std::ios::binary) << content;
  }
  std::string Read() const {
    std::ifstream in(File(), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  SettingsRecord Load() const { return ReadSettingsFile(File()); }
  SaveResult Save(std::string caption, std::string local, std::string utc) const {
    return WriteSettingsFile(File(), {std::move(caption), std::move(local), std::move(utc)});
  }

  QTemporaryDir dir_;
};

// What a window makes of a record: the caption, and the offsets starting from 0 and -1.
struct Applied {
  std::string caption;
  std::int32_t local, utc;
};
// An absent caption becomes DefaultCaption, and an offset that OffsetHours cannot give keeps its
// starting value.
Applied Apply(const SettingsRecord& record) {
  return {record.caption.value_or(std::string(DefaultCaption)),
          OffsetHours(record.localText).value_or(0), OffsetHours(record.utcText).value_or(-1)};
}

// Lines may end in CR LF, LF or CR, and lines past the third are ignored. Unreadable offset text
// gives 0, while an empty line keeps the start value: "A\r\nxy\r\n1x\r\n" yields 0, 0, but
// "A\r\n\r\n\r\n" yields 0, -1.
TEST(ParseSettings, TakesTheLinesThatCanBeRead) {
  const struct {
    std::string content;
    std::string caption;
    std::int32_t local, utc;
  } cases[] = {
      {"", "QX0RZV", 0, -1},  // a read past the last line fails
      {"CALL\r\n", "CALL", 0, -1},
      {"CALL", "CALL", 0, -1},
      {"\r\n", "", 0, -1},
      {"A\r\n2\r\n-3\r\n", "A", 2, -3},
      {"A\n2\n-3\n", "A", 2, -3},
      {"A\r2\r-3\r", "A", 2, -3},
      {"A\r\n\r\n\r\n", "A", 0, -1},  // empty offset lines keep their values
      {"A\r\n+3\r\n03\r\n", "A", 3, 3},
      {"A\r\nxy\r\n1x\r\n", "A", 0, 0},
      {"A\r\n 7\r\n-2147483648\r\n", "A", 7, INT32_MIN},
      {"A\r\n2147483648\r\n99999999999999999999\r\n", "A", 0, 0},
      {"A\r\r\n5\r\n", "A", 0, 5},  // CR, then an empty line ended by CR LF
      {"x\0y\xD8\r\n1\r\n2\r\n"s, "x\0y\xD8"s, 1, 2},
      {"A\r\n1\r\n2\r\n3\r\n4\r\n", "A", 1, 2},
  };
  for (const auto& c : cases) {
    const Applied applied = Apply(ParseSettings(c.content));
    EXPECT_EQ(applied.caption, c.caption) << testing::PrintToString(c.content);
    EXPECT_EQ(applied.local, c.local) << testing::PrintToString(c.content);
    EXPECT_EQ(applied.utc, c.utc) << testing::PrintToString(c.content);
  }
}

// Absent lines stay nullopt and an empty line becomes "", so "A\r\n" and "A\r\n\r\n" differ only
// in the local field.
TEST(ParseSettings, KeepsAbsentAndEmptyLinesApart) {
  EXPECT_EQ(ParseSettings(""), SettingsRecord{});
  EXPECT_EQ(ParseSettings("A\r\n"), (SettingsRecord{"A", std::nullopt, std::nullopt}));
  EXPECT_EQ(ParseSettings("A\r\n\r\n"), (SettingsRecord{"A", "", std::nullopt}));
  EXPECT_EQ(ParseSettings("A\n1\n"), (SettingsRecord{"A", "1", std::nullopt}));
}

// Every byte except CR and LF survives in the caption. An absent field is written as an empty
// line, so {"A", nullopt, "2"} gives "A\r\n\r\n2\r\n".
TEST(SerializeSettings, WritesThreeCrLfLinesThatParseBack) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != '\n') everyByte.push_back(static_cast<char>(b));
  }
  const SettingsRecord record{everyByte, "", "12"};
  EXPECT_EQ(SerializeSettings(record), everyByte + "\r\n\r\n12\r\n");
  EXPECT_EQ(ParseSettings(SerializeSettings(record)), record);
  EXPECT_EQ(SerializeSettings({"A", std::nullopt, "2"}), "A\r\n\r\n2\r\n");
}

// Both a missing file and a folder at the path load as an empty record instead of failing.
TEST_F(SettingsFileTest, UnreadableSettingsHoldNothing) {
  EXPECT_EQ(Load(), SettingsRecord{});  // no file at all

  std::filesystem::create_directory(File());
  EXPECT_EQ(Load(), SettingsRecord{});
}

TEST_F(SettingsFileTest, LoadCopesWithHugeAndLongFiles) {
  // 50u << 20 is a 50 MiB line of 'W' that must load whole; then a file with 1000 extra lines must
  // still yield only its first three.
  const std::string longLine(50u << 20, 'W');
  Write(longLine + "\r\n4\r\n5\r\n");
  EXPECT_EQ(Load(), (SettingsRecord{longLine, "4", "5"}));

  std::string thousand = "T\r\n6\r\n7\r\n";
  for (int i = 0; i < 1000; ++i) thousand += "line " + std::to_string(i) + "\r\n";
  Write(thousand);
  EXPECT_EQ(Load(), (SettingsRecord{"T", "6", "7"}));
}

TEST_F(SettingsFileTest, SaveWritesTheRecordThatLoadsBack) {
  const SaveResult saved = Save("A\xD8", "", "12");
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_EQ(Read(), "A\xD8\r\n\r\n12\r\n");
  EXPECT_EQ(Load(), (SettingsRecord{"A\xD8", "", "12"}));

  ASSERT_TRUE(Save("B", "1", "2").ok);  // replaces, never appends
  EXPECT_EQ(Read(), "B\r\n1\r\n2\r\n");
}

TEST_F(SettingsFileTest, FailedSaveReportsWhyAndKeepsTheOldFile) {
  Write("OLD\r\n1\r\n2\r\n");
  // A file size limit makes the write fail even for root.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ would otherwise end the test process when the 64-byte limit is passed; ignored, the
  // write returns an error instead.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const SaveResult result = Save(std::string(4096, 'N'), "3", "4");
  // The limit and the handler are restored right after the save, before any assertion could return
  // early.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
  EXPECT_EQ(Read(), "OLD\r\n1\r\n2\r\n");
  // Hidden files are counted too, so a leftover dot-named temporary would fail the size check.
  const auto leftovers = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
  EXPECT_EQ(leftovers.size(), 1) << leftovers.join(", ").toStdString();
}

TEST_F(SettingsFileTest, SaveOntoAFolderFails) {
  std::filesystem::create_directory(File());
  const SaveResult result = Save("A", "1", "2");
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
  // The folder must still stand after the failed save.
  EXPECT_TRUE(std::filesystem::is_directory(File()));
}

TEST_F(SettingsFileTest, SaveIntoAReadOnlyFolderKeepsTheOldFile) {
  namespace fs = std::filesystem;
  Write("OLD\r\n");
  const fs::path folder = dir_.path().toStdString();
  // Root writes into read-only folders; the save then runs as nobody, for whom the
  // folder (root's, 0555) is read-only.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  // The save runs in a forked child so that dropping to uid and gid 65534 leaves the test process
  // unchanged; the child's exit code reports the outcome.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // setgid comes before setuid because, once setuid has run, a non-root process can no longer
    // change its group.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const SaveResult result = Save("NEW", "1", "2");
    _exit(result.ok ? 1 : (result.error.empty() ? 2 : 0));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Permissions are restored before the assertions so that the temporary folder can still be
  // removed.
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved anyway, 2: no reason given, 3: no nobody";
  EXPECT_EQ(Read(), "OLD\r\n");
}

// Leading whitespace, one optional sign and decimal digits to the end are accepted; anything else,
// including trailing spaces and values outside int32 such as "2147483648", gives 0, the same
// result as "0".
TEST(ConvertOffset, AcceptsOnlyWholeSignedDecimalNumbers) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"0", 0},
      {"3", 3},
      {"-1", -1},
      {"+3", 3},
      {"03", 3},
      {"-03", -3},
      {"  12", 12},
      {"\t-5", -5},
      {"99", 99},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},
      {"-2147483649", 0},
      {"0000000000000000000042", 42},
      {"12 ", 0},
      {"1x", 0},
      {"x1", 0},
      {"-", 0},
      {"+", 0},
      {"", 0},
      {" ", 0},
      {"--1", 0},
      {"1.5", 0},
      {"0x10", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertOffset(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
