// What the Windows dialog's offset fields make of a key or a paste: the edit control's
// selection replaced by what comes in, judged by the dialog's rules.
#include "win32/win32_fields.h"

#include <gtest/gtest.h>

#include "core/dialog_rules.h"

#include <string>

namespace {

using namespace std::string_literals;

TEST(WindowsOffsetField, TakesASignAndDigitsTypedOrPasted) {
  const struct {
    std::wstring text;
    std::size_t selStart, selEnd;
    std::wstring inserted;
    bool taken;
  } cases[] = {
      {L"", 0, 0, L"ab", false},  // pasted
      {L"", 0, 0, L"a", false},   // typed
      {L"", 0, 0, L"-5", true},    {L"-", 1, 1, L"5", true},
      {L"", 0, 0, L"+1", true},    {L"1", 1, 1, L"-", false},   // "1-"
      {L"1", 0, 0, L"-", true},                                 // the sign typed before the digit
      {L"12", 0, 2, L"-7", true},                               // over the selection
      {L"12", 2, 2, L"3", false},  {L"", 0, 0, L"123", false},  // pasted whole or not at all
      {L"100", 0, 1, L"", true},  // a longer value from the file shortened
      {L"100", 3, 3, L"5", false}, {L"100", 2, 3, L"7", false},
      {L"12", 5, 9, L"", true},  // a selection past the end is the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OffsetFieldTakes(c.text, c.selStart, c.selEnd, c.inserted), c.taken)
        << std::string(c.text.begin(), c.text.end()) << " + "
        << std::string(c.inserted.begin(), c.inserted.end()) << " at " << c.selStart;
  }
}

// An edit control ends its text at a NUL: a caption holding one shows what comes before it,
// and left so is saved byte for byte; edited, what the field holds.
TEST(WindowsCaptionField, ACaptionWithANulIsShownToItAndKeptWhole) {
  const struct {
    std::string caption;
    std::u16string field;
  } cases[] = {{"AB\0CD"s, u"AB"}, {"\0AB"s, u""}, {"ABCD", u"ABCD"}};
  for (const auto& c : cases) {
    const SettingsRecord loaded{c.caption, "1", "2"};
    DialogFields shown = FieldsFromRecord(loaded);
    shown.caption = HeldByEditControl(shown.caption);
    ASSERT_EQ(shown.caption, c.field);
    EXPECT_EQ(RecordFromFields(shown, shown, c.caption).caption, c.caption);
    DialogFields edited = shown;
    edited.caption += u'y';
    EXPECT_EQ(RecordFromFields(edited, shown, c.caption).caption,
              c.caption.substr(0, c.field.size()) + "y");
  }
}
}  // namespace
