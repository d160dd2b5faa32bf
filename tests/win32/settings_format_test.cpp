// The settings format as the Windows build compiles it: there long is 32 bits and text
// files are no business of the C library's, so the format's own byte handling must hold.
#include "core/settings_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using namespace std::string_literals;

// Each kind of line end counts by itself: "A\r\r\n5" holds a lone CR and then a CRLF, so it gives
// the empty second line between "A" and "5". Lines after the third are dropped. The last case's s
// literal keeps the NUL in the bytes, and the caption must come back with it and with the bytes
// after it.
TEST(WindowsSettingsFormat, ParsesEveryKindOfLineEnd) {
  const struct {
    std::string bytes;
    SettingsRecord record;
  } cases[] = {
      {"", {}},
      {"CALL", {"CALL", std::nullopt, std::nullopt}},
      {"\r\n", {"", std::nullopt, std::nullopt}},
      {"A\r\n2\r\n-3\r\n", {"A", "2", "-3"}},
      {"A\n2\n-3\n", {"A", "2", "-3"}},
      {"A\r2\r-3\r", {"A", "2", "-3"}},
      {"A\r\r\n5\r\n", {"A", "", "5"}},
      {"A\r\n\r\n", {"A", "", std::nullopt}},
      {"A\r\n1\r\n2\r\n3\r\n", {"A", "1", "2"}},
      {"x\0y\xD8\x81\r\n1\r\n2"s, {"x\0y\xD8\x81"s, "1", "2"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseSettings(c.bytes), c.record) << testing::PrintToString(c.bytes);
  }
}

// Every byte except CR and LF goes into the caption. Each of the three lines, the empty one too,
// is written with CRLF after it, and a missing value is written as an empty line.
TEST(WindowsSettingsFormat, WritesCrLfLinesOfEveryByteThatParseBack) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != '\n') everyByte.push_back(static_cast<char>(b));
  }
  const SettingsRecord record{everyByte, "", "-12"};
  const std::optional<std::string> bytes = SerializeSettings(record);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, everyByte + "\r\n\r\n-12\r\n");
  EXPECT_EQ(ParseSettings(*bytes), record);
  EXPECT_EQ(SerializeSettings({"A", std::nullopt, std::nullopt}), "A\r\n\r\n\r\n");
}

// A CR or LF in any field would split a line, so SerializeSettings then returns nullopt.
TEST(WindowsSettingsFormat, RefusesALineBreakInAnyText) {
  const SettingsRecord cases[] = {
      {"A\r\nB", "1", "2"}, {"A\nB", "1", "2"}, {"A", "1\r", "2"}, {"A", "1", "\n2"}};
  for (const SettingsRecord& record : cases) {
    EXPECT_EQ(SerializeSettings(record), std::nullopt) << testing::PrintToString(*record.caption);
  }
}

// A number outside 32 bits gives 0 and is not truncated: "4294967297" gives 0, not 1. Leading
// blanks and a sign are accepted; trailing text, hex, empty text or a lone sign give 0.
TEST(WindowsSettingsFormat, ConvertsOffsetsThatFit32Bits) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"-1", -1},
      {"+3", 3},
      {" \t12", 12},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},
      {"-2147483649", 0},
      {"4294967297", 0},  // wraps to 1 in 32 bits
      {"000000000000000000000042", 42},
      {"12 ", 0},
      {"0x10", 0},
      {"", 0},
      {"-", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertOffset(c.text), c.value) << '"' << c.text << '"';
  // OffsetHours returns nullopt for a missing line and for an empty one alike.
  EXPECT_EQ(OffsetHours(std::nullopt), std::nullopt);
  EXPECT_EQ(OffsetHours(""), std::nullopt);
  EXPECT_EQ(OffsetHours("-5"), -5);
}

}  // namespace
