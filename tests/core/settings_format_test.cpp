// The settings file's bytes as a record and back, as both builds compile it: on Windows long
// is 32 bits and text files are no business of the C library's, so the format's own byte
// handling must hold there as here.
#include "core/settings_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(ParseSettings, TakesTheLinesThatCanBeReadWhateverEndsThem) {
  const struct {
    std::string bytes;
    SettingsRecord record;
    std::int32_t local, utc;  // the offsets applied, starting from 0 and -1
  } cases[] = {
      {"", {}, 0, -1},  // a read past the last line fails
      {"CALL", {"CALL", std::nullopt, std::nullopt}, 0, -1},
      {"CALL\r\n", {"CALL", std::nullopt, std::nullopt}, 0, -1},
      {"\r\n", {"", std::nullopt, std::nullopt}, 0, -1},
      {"A\r\n\r\n", {"A", "", std::nullopt}, 0, -1},
      {"A\n1\n", {"A", "1", std::nullopt}, 1, -1},
      {"A\r\n2\r\n-3\r\n", {"A", "2", "-3"}, 2, -3},
      {"A\n2\n-3\n", {"A", "2", "-3"}, 2, -3},
      {"A\r2\r-3\r", {"A", "2", "-3"}, 2, -3},
      {"A\n2\r-3\r\nignored\r\n", {"A", "2", "-3"}, 2, -3},
      {"A\r\n\r\n\r\n", {"A", "", ""}, 0, -1},  // empty offset lines keep their values
      {"A\r\n+3\r\n03\r\n", {"A", "+3", "03"}, 3, 3},
      {"A\r\nxy\r\n1x\r\n", {"A", "xy", "1x"}, 0, 0},
      {"A\r\n 7\r\n-2147483648\r\n", {"A", " 7", "-2147483648"}, 7, INT32_MIN},
      {"A\r\n2147483648\r\n99999999999999999999\r\n",
       {"A", "2147483648", "99999999999999999999"},
       0,
       0},
      {"A\r\r\n5\r\n", {"A", "", "5"}, 0, 5},  // CR, then an empty line ended by CR LF
      {"x\0y\xD8\x81\r\n1\r\n2"s, {"x\0y\xD8\x81"s, "1", "2"}, 1, 2},
      {"A\r\n1\r\n2\r\n3\r\n4\r\n", {"A", "1", "2"}, 1, 2},
  };
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.bytes);
    const SettingsRecord record = ParseSettings(c.bytes);
    EXPECT_EQ(record, c.record) << shown;
    EXPECT_EQ(OffsetHours(record.localText).value_or(0), c.local) << shown;
    EXPECT_EQ(OffsetHours(record.utcText).value_or(-1), c.utc) << shown;
    EXPECT_EQ(ParseSettingsInPlace(std::string(c.bytes)), c.record) << shown;
  }
}

// Reading the lines in place, handing the bytes to the longest line, must read exactly what
// reading a copy does.
TEST(ParseSettingsInPlace, ReadsWhatParseSettingsReadsWhereverTheLongestLineIs) {
  const std::string big(100000, 'W');
  const std::string cases[] = {
      big,
      big + "\r\n1\r\n2\r\n",
      "A\r\n" + big + "\r\n2\r\n",
      "A\r\n1\r\n" + big,
      "A\r\n1\r\n2\r\n" + big,  // the longest line is not read at all
      "AB\r\n" + big.substr(0, 3) + "\r\n" + big.substr(0, 3),  // equal lengths
  };
  for (const std::string& bytes : cases) {
    EXPECT_EQ(ParseSettingsInPlace(std::string(bytes)), ParseSettings(bytes))
        << bytes.substr(0, 20) << " (" << bytes.size() << " bytes)";
  }
}

TEST(SerializeSettings, WritesThreeCrLfLinesThatParseBack) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != '\n') everyByte.push_back(static_cast<char>(b));
  }
  const struct {
    SettingsRecord record;
    std::string bytes;
    SettingsRecord readBack;  // an absent line comes back empty
  } cases[] = {
      {{everyByte, "", "-12"}, everyByte + "\r\n\r\n-12\r\n", {everyByte, "", "-12"}},
      {{"A", std::nullopt, "2"}, "A\r\n\r\n2\r\n", {"A", "", "2"}},
      {{"A", std::nullopt, std::nullopt}, "A\r\n\r\n\r\n", {"A", "", ""}},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> bytes = SerializeSettings(c.record);
    ASSERT_TRUE(bytes.has_value()) << testing::PrintToString(c.bytes);
    EXPECT_EQ(*bytes, c.bytes);
    EXPECT_EQ(ParseSettings(*bytes), c.readBack) << testing::PrintToString(c.bytes);
    EXPECT_FALSE(HoldsLineBreak(c.record));
  }
}

// No text may split the file into other lines than the three.
TEST(SerializeSettings, RefusesLineBreaksInAnyText) {
  const SettingsRecord cases[] = {
      {"AB\r\n7\r\n8", "1", "2"}, {"A\r\nB", "1", "2"}, {"AB\n7", "1", "2"}, {"AB\r7", "1", "2"},
      {"A", "1\n", "2"},          {"A", "1\r", "2"},    {"A", "1", "\r2"},   {"A", "1", "\n2"},
  };
  for (const SettingsRecord& record : cases) {
    const std::string shown = testing::PrintToString(*record.caption) +
                              testing::PrintToString(*record.localText) +
                              testing::PrintToString(*record.utcText);
    EXPECT_EQ(SerializeSettings(record), std::nullopt) << shown;
    EXPECT_TRUE(HoldsLineBreak(record)) << shown;
  }
}

TEST(ConvertOffset, AcceptsOnlyWholeSignedDecimalNumbersThatFit32Bits) {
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
      {" \t12", 12},
      {"99", 99},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},
      {"-2147483649", 0},
      {"4294967297", 0},  // wraps to 1 in 32 bits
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

TEST(OffsetHours, AnAbsentOrEmptyLineSetsNothing) {
  EXPECT_EQ(OffsetHours(std::nullopt), std::nullopt);
  EXPECT_EQ(OffsetHours(""), std::nullopt);
  EXPECT_EQ(OffsetHours("-5"), -5);
  EXPECT_EQ(OffsetHours("x"), 0);
}

}  // namespace

namespace {

// A file read in the given pieces, one per call; then its end, or a failure.
struct PieceReader {
  std::vector<std::string> pieces;
  bool failAtEnd = false;
  std::size_t calls = 0;
  std::int64_t operator()(char* buffer, std::size_t bytes) {
    if (calls == pieces.size()) {
      ++calls;
      return failAtEnd ? -1 : 0;
    }
    const std::string& piece = pieces[calls++];
    const std::size_t n = std::min(bytes, piece.size());
    std::copy_n(piece.data(), n, buffer);
    return static_cast<std::int64_t>(n);
  }
};

TEST(ReadSettingsHead, StopsAtTheThirdLineEndAndFailsOnFailuresAndOversizedFiles) {
  const struct {
    const char* name;
    std::uint64_t size;
    std::size_t limit;
    std::vector<std::string> pieces;
    bool failAtEnd;
    std::optional<std::string> head;
    std::size_t calls;
  } cases[] = {
      {"three lines in one piece",
       9,
       100,
       {"a\r\nb\r\nc\r\nmore"},
       false,
       "a\r\nb\r\nc\r\nmore",
       1},
      {"a CR LF split between pieces counts once",
       9,
       100,
       {"a\r", "\nb\r", "\nc\n", "x"},
       false,
       "a\r\nb\r\nc\n",
       3},
      {"fewer lines: read to the end", 3, 100, {"a\nb"}, false, "a\nb", 2},
      {"an empty file", 0, 100, {}, false, "", 1},
      {"a failed read", 3, 100, {"a\nb"}, true, std::nullopt, 2},
      {"larger than the limit when opened", 101, 100, {"a\nb\nc\n"}, false, std::nullopt, 0},
      {"grows past the limit while read",
       10,
       100,
       {std::string(70000, 'x'), "y"},
       false,
       std::nullopt,
       1},
  };
  for (const auto& c : cases) {
    PieceReader reader{c.pieces, c.failAtEnd};
    const std::optional<std::string> head = ReadSettingsHead(
        c.size, c.limit,
        [&reader](char* buffer, std::size_t bytes) { return reader(buffer, bytes); });
    EXPECT_EQ(head, c.head) << c.name;
    EXPECT_EQ(reader.calls, c.calls) << c.name;
  }
}

}  // namespace
