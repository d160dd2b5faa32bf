// What the Windows dialog shows for a settings file and what it saves.
#include "win32/win32_fields.h"
#include "win32/win32_ansi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(WindowsDialogFields, ShowTheFileOrTheDefaults) {
  const struct {
    SettingsRecord record;
    DialogFields fields;
  } cases[] = {
      {{}, {L"QX0RZV", L"0", L""}},  // no UTC number: the face follows UTC
      {{"", "", ""}, {L"", L"0", L""}},
      {{"A", "2", "-1"}, {L"A", L"2", L"-1"}},
      {{"DL1\xE4\x80", "+3", " -12"}, {L"DL1\u00E4\u20AC", L"3", L"-12"}},
      {{"A", "123", "x"}, {L"A", L"123", L"0"}},  // longer than typing allows: kept whole
      {{"A", "-2147483648", "2147483648"}, {L"A", L"-2147483648", L"0"}},
  };
  for (const auto& c : cases) {
    const DialogFields fields = FieldsFromRecord(c.record);
    EXPECT_EQ(fields.caption, c.fields.caption);
    EXPECT_EQ(fields.local, c.fields.local);
    EXPECT_EQ(fields.utc, c.fields.utc);
  }
}

TEST(WindowsDialogFields, SaveWindows1252WithoutLineBreaks) {
  const DialogFields shown{L"QX0RZV", L"0", L""};
  const SettingsRecord record =
      RecordFromFields({L"\u00D8 a\r\nb\rc\nd \u6642", L"5", L""}, shown, "QX0RZV");
  EXPECT_EQ(record, (SettingsRecord{"\xD8 a b c d ?", "5", ""}));
  EXPECT_TRUE(SerializeSettings(record).has_value());
}

// The field holds only the start of a caption: a long one, or one with a NUL, where an edit
// control ends its text. Left alone, the whole is saved byte for byte; edited, what the field
// holds.
TEST(WindowsDialogFields, ACaptionLeftAsShownIsSavedWhole) {
  const struct {
    std::string caption;
    std::wstring field;
  } cases[] = {
      {std::string(CaptionFieldLength, 'x') + "\xD8tail", std::wstring(CaptionFieldLength, L'x')},
      {"AB\0CD"s, L"AB"},
      {"\0AB"s, L""},
  };
  for (const auto& c : cases) {
    const SettingsRecord loaded{c.caption, "1", "2"};
    const DialogFields shown = FieldsFromRecord(loaded);
    ASSERT_EQ(shown.caption, c.field);
    const SettingsRecord saved = RecordFromFields(shown, shown, CaptionOf(loaded));
    EXPECT_EQ(saved.caption, c.caption);
    EXPECT_EQ(SerializeSettings(saved), SerializeSettings(loaded));
    DialogFields edited = shown;
    edited.caption += L'y';
    EXPECT_EQ(RecordFromFields(edited, shown, CaptionOf(loaded)).caption,
              WideToAnsi(c.field) + "y");
  }
}

TEST(WindowsDialogFields, LineBreaksBecomeOneSpaceEach) {
  const struct {
    std::wstring text, single;
  } cases[] = {
      {L"", L""},           {L"AB", L"AB"},         {L"A\r\nB", L"A B"},
      {L"A\n\nB", L"A  B"}, {L"A\r\r\nB", L"A  B"}, {L"\r\n", L" "},
  };
  for (const auto& c : cases) EXPECT_EQ(LineBreaksToSpaces(c.text), c.single);
}

TEST(WindowsDialogFields, AFailedSaveNamesTheFileAndTheReason) {
  EXPECT_EQ(SaveFailedMessage("C:\\Zeit\u00fcberblick\\dualclock.in1.ini", "Access denied."),
            L"Die Einstellungen konnten nicht gespeichert werden.\n"
            L"C:\\Zeit\u00fcberblick\\dualclock.in1.ini\nAccess denied.");
}

}  // namespace
