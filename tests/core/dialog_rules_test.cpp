// The settings dialog's rules, which the Qt dialog and the Windows one both follow.
#include "core/dialog_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DialogFields, ShowTheFileOrTheDefaults) {
  const struct {
    SettingsRecord record;
    DialogFields fields;
  } cases[] = {
      {{}, {u"QX0RZV", u"0", u""}},  // no UTC number: the face follows UTC
      {{"", "", ""}, {u"", u"0", u""}},
      {{"A", "2", "-1"}, {u"A", u"2", u"-1"}},
      {{"DL1\xE4\x80\x81", "+3", " -12"}, {u"DL1\u00E4\u20AC\u0081", u"3", u"-12"}},
      {{"A", "123", "x"}, {u"A", u"123", u"0"}},  // longer than typing allows: kept whole
      {{"A", "-2147483648", "2147483648"}, {u"A", u"-2147483648", u"0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(FieldsFromRecord(c.record), c.fields);
}

TEST(DialogFields, SaveWindows1252WithoutLineBreaks) {
  const DialogFields shown{u"QX0RZV", u"0", u""};
  const SettingsRecord record =
      RecordFromFields({u"\u00D8 a\r\nb\rc\nd \u6642\U0001F600", u"5", u""}, shown, "QX0RZV");
  EXPECT_EQ(record, (SettingsRecord{"\xD8 a b c d ??", "5", ""}));
  EXPECT_TRUE(SerializeSettings(record).has_value());
}

// The field holds only the start of a longer caption; left alone, the whole is saved.
TEST(DialogFields, ACaptionLeftAsShownIsSavedWhole) {
  const std::string caption = std::string(CaptionFieldLength, 'x') + "\xD8tail";
  const SettingsRecord loaded{caption, "1", "2"};
  const DialogFields shown = FieldsFromRecord(loaded);
  ASSERT_EQ(shown.caption, std::u16string(CaptionFieldLength, u'x'));
  EXPECT_EQ(RecordFromFields(shown, shown, caption).caption, caption);
  DialogFields edited = shown;
  edited.caption.pop_back();
  EXPECT_EQ(RecordFromFields(edited, shown, caption).caption,
            std::string(CaptionFieldLength - 1, 'x'));
}

TEST(DialogFields, LineBreaksBecomeOneSpaceEachAndTheCursorStaysWithItsText) {
  const struct {
    std::u16string text;
    std::size_t cursor;
    std::u16string single;
    std::size_t cursorAfter;
  } cases[] = {
      {u"", 0, u"", 0},           {u"AB", 1, u"AB", 1},         {u"A\r\nB", 4, u"A B", 3},
      {u"A\r\nB", 2, u"A B", 2},  // between CR and LF: after the space
      {u"A\r\nB", 1, u"A B", 1},  {u"A\n\nB", 4, u"A  B", 4},   {u"A\r\r\nB", 5, u"A  B", 4},
      {u"\r\n\r\n", 4, u"  ", 2}, {u"A\rB\nC", 5, u"A B C", 5},
  };
  for (const auto& c : cases) {
    std::size_t cursor = c.cursor;
    EXPECT_EQ(LineBreaksToSpaces(c.text, &cursor), c.single);
    EXPECT_EQ(cursor, c.cursorAfter) << c.cursor;
    EXPECT_EQ(LineBreaksToSpaces(c.text), c.single);
  }
}

TEST(DialogFields, AnOffsetFieldTakesASignAndDigitsWithinTwoCharacters) {
  const struct {
    std::u16string before, after;
    bool allowed;
  } cases[] = {
      {u"", u"5", true},
      {u"", u"-5", true},  // pasted whole
      {u"", u"+1", true},
      {u"", u"-", true},  // on its way to a number
      {u"", u"+", true},
      {u"", u"", true},
      {u"1", u"12", true},
      {u"", u"a", false},
      {u"", u"ab", false},
      {u"1", u"1-", false},
      {u"-", u"--", false},
      {u"1", u"1 ", false},
      {u"", u" 1", false},
      {u"", u"\uFF11", false},  // a full-width digit reads as no number
      {u"12", u"123", false},
      {u"", u"123", false},  // pasted
      {u"", u"-12", false},
      {u"100", u"10", true},  // a longer value from the file may be shortened...
      {u"1000", u"000", true},
      {u"100", u"1005", false},  // ...but not lengthened
      {u"100", u"700", false},   // nor replaced at the same length
      {u"100", u"1a", false},    // and the shorter text still holds a number
      {u"-2147483648", u"-214748364", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OffsetEditAllowed(c.before, c.after), c.allowed)
        << std::string(c.before.begin(), c.before.end()) << " -> "
        << std::string(c.after.begin(), c.after.end());
  }
}

TEST(DialogFields, AFailedSaveNamesTheFileAndTheReasonInTheDialogsLanguage) {
  const char* const file = "/home/\xC3\xBC/dualclock.in1.ini";
  EXPECT_EQ(SaveFailedMessage(DialogLanguage::German, file, "Permission denied"),
            "Die Einstellungen konnten nicht gespeichert werden.\n"
            "/home/\xC3\xBC/dualclock.in1.ini\nPermission denied");
  EXPECT_EQ(SaveFailedMessage(DialogLanguage::English, file, "Permission denied"),
            "The settings could not be saved.\n"
            "/home/\xC3\xBC/dualclock.in1.ini\nPermission denied");
}

}  // namespace
