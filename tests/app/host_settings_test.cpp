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
      {"two\nlines\r\nhere", "two lines  here", 0},
  };
  for (const auto& c : cases) {
    int replaced = -1;
    EXPECT_EQ(CaptionFromUtf8(c.utf8, &replaced), c.bytes) << c.utf8;
    EXPECT_EQ(replaced, c.replaced) << c.utf8;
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
