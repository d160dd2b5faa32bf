#include "app/host_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CaptionFromUtf8, WindowsCodePageBytesAndWhatItLacks) {
  const struct {
    const char* utf8;
    std::string bytes;
    int replaced;
  } cases[] = {
      {"QX0RZV", "QX0RZV", 0},
      {"", "", 0},
      {"Grüße aus Köln",
       "Gr\xFC\xDF"
       "e aus K\xF6ln",
       0},
      {"5 €, „so“ – …", "5 \x80, \x84so\x93 \x96 \x85", 0},
      {"e\xCC\x81t\xC3\xA9", "\xE9t\xE9", 0},  // combining accent, then composed
      {"Łódź Győr",
       "?\xF3"
       "dz Gyor",
       3},                                     // Ł has no plain form
      {"ﬁx", "fix", 1},                        // a ligature's letters
      {"東京 \xF0\x9F\x98\x80!", "?? ?!", 3},  // one "?" for a pair of surrogates
      {"bad \xFF byte", "bad ? byte", 1},      // not UTF-8
      {"two\nlines\r\nhere\rand\n\nthere", "two lines here and  there", 0},
      // Control characters have bytes of their own, which the font draws as stray glyphs.
      {"a\x01"
       "b\a\x1B[1m\x7F",
       "a?b??[1m?", 4},
      {"C1 \xC2\x81\xC2\x9D\xC2\x85", "C1 ???", 3},  // 0x81, 0x9D: undefined in the code page
      {"\xC2\x80 is not \xE2\x82\xAC", "? is not \x80", 1},
  };
  for (const auto& c : cases) {
    int replaced = -1;
    EXPECT_EQ(CaptionFromUtf8(c.utf8, &replaced), c.bytes) << c.utf8;
    EXPECT_EQ(replaced, c.replaced) << c.utf8;
  }
}

// What xscreensaver 6.06 hands the program for a caption that xscreensaver-settings
// wrapped: the line break and its backslash are gone, the padding before them and the
// indentation after them are not.
TEST(CaptionFromUtf8, WhitespaceOfAWrappedProgramLineIsOneSpace) {
  const struct {
    const char* what;
    const char* utf8;
    const char* bytes;
  } cases[] = {
      {"as xscreensaver hands it on",
       "This is      \t\t\t\t  a rather long caption that surely will      \t\t\t\t  need",
       "This is a rather long caption that surely will need"},
      {"a tab alone", "A\tB", "A B"},
      {"a tab among line breaks", "A \r\n\t B", "A B"},
      {"spaces a person typed", "A   B ", "A   B "},
      {"a line continuation kept in the text", "ABC\\\n      DEF", "ABCDEF"},
      {"the same with CR LF and a tab", "ABC\\\r\n\t DEF", "ABCDEF"},
      {"a backslash elsewhere", "C:\\ \\", "C:\\ \\"},
  };
  for (const auto& c : cases) {
    int replaced = -1;
    EXPECT_EQ(CaptionFromUtf8(c.utf8, &replaced), c.bytes) << c.what;
    EXPECT_EQ(replaced, 0) << c.what;
  }
}

TEST(WithHostSettings, ASwitchReplacesItsLineOnlyAndAutoEmptiesTheUtcLine) {
  const SettingsRecord file{"FROM FILE", "2", "-1"};
  EXPECT_EQ(WithHostSettings(file, {}), file);
  EXPECT_EQ(WithHostSettings(file, {"Café", std::nullopt, std::nullopt}),
            (SettingsRecord{"Caf\xE9", "2", "-1"}));
  EXPECT_EQ(WithHostSettings(file, {std::nullopt, "5", ""}),
            (SettingsRecord{"FROM FILE", "5", ""}));
  // Without a file the switches are all there is; a UTC face left alone follows UTC.
  const SettingsRecord none = WithHostSettings({}, {std::nullopt, "-3", std::nullopt});
  EXPECT_EQ(none, (SettingsRecord{std::nullopt, "-3", std::nullopt}));
  EXPECT_TRUE(OffsetsOf(none).UtcFollowsUtc);
  EXPECT_EQ(OffsetsOf(none).LocalOffsetHours, -3);
  EXPECT_TRUE(OffsetsOf(WithHostSettings(file, {std::nullopt, std::nullopt, ""})).UtcFollowsUtc);
}

}  // namespace
