/*
 * Drives the two offset fields, eLocal and eUTC, with real key presses and pastes. Each Typing
 * case writes a settings file, opens the German dialog, puts the cursor after the loaded text and
 * checks the field afterwards. Typing stops at two characters, and a longer loaded value may be
 * shortened but never lengthened or replaced at the same length. Undo does not lift the limit.
 * OffsetEntry checks that only a sign followed by digits gets in, typed or pasted, and the caption
 * field has no limit.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <string>

#include "qt/screenconfig.h"
#include "tests/qt/dialog_fixture.h"

namespace {

// What the user does in a field, starting with the cursor after the loaded text.
struct Typing {
  const char* name;
  const char* field;
  const char* file;  // the settings file the dialog starts from
  // Run after the cursor is at the end of the loaded text.
  std::function<void(QLineEdit*)> keys;
  QString expected;
};

void PrintTo(const Typing& c, std::ostream* os) {
  *os << c.name;
}

class OffsetTyping : public DialogTest, public ::testing::WithParamInterface<Typing> {};

TEST_P(OffsetTyping, KeepsAtMostTwoTypedCharacters) {
  const Typing& c = GetParam();
  WriteSettings(c.file);
  auto dialog = OpenDialog();
  QLineEdit* edit = Field(*dialog, c.field);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_End);
  c.keys(edit);
  EXPECT_EQ(edit->text(), c.expected);
}

void Keys(QLineEdit* edit, std::initializer_list<Qt::Key> keys) {
  for (Qt::Key key : keys) QTest::keyClick(edit, key);
}

// As the cases below show, the lines are caption, eLocal and eUTC: kShort loads 1 and -1, kLong
// loads 100 and -12.
const char* const kShort = "A\r\n1\r\n-1\r\n";
const char* const kLong = "A\r\n100\r\n-12\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, OffsetTyping,
    ::testing::Values(Typing{"ThirdCharacterRefused", "eLocal", kShort,
                             [](QLineEdit* e) { Type(e, "23"); }, "12"},
                      Typing{"ThirdCharacterRefusedUtc", "eUTC", kShort,
                             [](QLineEdit* e) { Type(e, "5"); }, "-1"},
                      Typing{"TypedIntoEmptyField", "eLocal", kShort,
                             [](QLineEdit* e) {
                               // Empties the field; of 789 only 78 gets in.
                               Retype(e, "");
                               Type(e, "789");
                             },
                             "78"},
                      Typing{"ReplacingTheSelection", "eUTC", kShort,
                             [](QLineEdit* e) { Retype(e, "-7"); }, "-7"},
                      Typing{"LongValueRefusesMore", "eLocal", kLong,
                             [](QLineEdit* e) { Type(e, "5"); }, "100"},
                      Typing{"LongValueRefusesSameLengthReplace", "eLocal", kLong,
                             [](QLineEdit* e) {
                               // Selects the last 0 of 100; typing 7 over it would give 107, still
                               // three characters, so it is refused.
                               QTest::keyClick(e, Qt::Key_Left, Qt::ShiftModifier);
                               Type(e, "7");
                             },
                             "100"},
                      Typing{"LongValueCanBeShortened", "eUTC", kLong,
                             [](QLineEdit* e) { Keys(e, {Qt::Key_Backspace}); }, "-1"},
                      Typing{"ShortenedThenFilledToTwo", "eLocal", kLong,
                             [](QLineEdit* e) {
                               // Two backspaces leave 1, and typing 23 fills it to 12 with the 3
                               // refused.
                               Keys(e, {Qt::Key_Backspace, Qt::Key_Backspace});
                               Type(e, "23");
                             },
                             "12"},
                      Typing{"DeletingInsideLongValue", "eLocal", "A\r\n1000\r\n0\r\n",
                             [](QLineEdit* e) {
                               // Deleting the first character of 1000 leaves 000: shortening is
                               // allowed even when the result is still over two characters.
                               Keys(e, {Qt::Key_Home, Qt::Key_Delete});
                             },
                             "000"},
                      // Undo brings the loaded text back; typing after it is still limited.
                      Typing{"UndoThenTypingStillLimited", "eUTC", kLong,
                             [](QLineEdit* e) {
                               QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
                               Type(e, "7");
                               // Undo restores -12 in place of 7, and after it none of 3456 is
                               // taken.
                               QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
                               QTest::keyClick(e, Qt::Key_End);
                               Type(e, "3456");
                             },
                             "-12"},
                      Typing{"UndoingTwiceThenTypingStillLimited", "eLocal", "A\r\n1000\r\n0\r\n",
                             [](QLineEdit* e) {
                               Keys(e, {Qt::Key_Backspace});
                               QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
                               Type(e, "7");
                               // Two undos take back the 7 and the backspace, restoring 1000; the
                               // 9 is then refused.
                               QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
                               QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
                               QTest::keyClick(e, Qt::Key_End);
                               Type(e, "9");
                             },
                             "1000"},
                      Typing{"CaptionHasNoLimit", "ename", kShort,
                             [](QLineEdit* e) { Type(e, "BCDEFGHIJKLMNOPQRSTUVWXYZ"); },
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}),
    [](const auto& test) { return std::string(test.param.name); });

// Expected field contents for one input text, typed and pasted; they differ where a valid start is
// followed by an invalid character.
struct Entered {
  const char* text;
  const char* typed;   // the field after typing text's characters one by one
  const char* pasted;  // the field after pasting text whole
};

void PrintTo(const Entered& c, std::ostream* os) {
  *os << c.text;
}

class OffsetEntry : public DialogTest, public ::testing::WithParamInterface<Entered> {};

// Only what reads as a number gets in: a letter or a sign after a digit is refused.
TEST_P(OffsetEntry, TakesASignAndDigitsOnly) {
  const Entered& c = GetParam();
  auto dialog = OpenDialog();
  for (const char* name : {"eLocal", "eUTC"}) {
    QLineEdit* edit = Field(*dialog, name);
    // Each round starts from an empty field, so the result depends only on the input.
    Retype(edit, "");
    Type(edit, c.text);
    EXPECT_EQ(edit->text(), c.typed) << name << " typed";
    Retype(edit, "");
    QGuiApplication::clipboard()->setText(c.text);
    // A paste arrives as one edit, so 1- is refused whole and leaves the field empty, while typing
    // keeps the 1 and refuses the -.
    edit->paste();
    EXPECT_EQ(edit->text(), c.pasted) << name << " pasted";
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, OffsetEntry,
                         ::testing::Values(Entered{"ab", "", ""}, Entered{"-5", "-5", "-5"},
                                           Entered{"+1", "+1", "+1"}, Entered{"1-", "1", ""},
                                           Entered{"7b", "7", ""}),
                         [](const auto& test) {
                           // Test names may hold only letters, digits and underscores, so -5
                           // becomes Minus5 and +1 becomes Plus1.
                           std::string name;
                           for (const char ch : std::string(test.param.text)) {
                             name += ch == '-'   ? std::string("Minus")
                                     : ch == '+' ? std::string("Plus")
                                                 : std::string(1, ch);
                           }
                           return name;
                         });

// The clipboard is filled by copying from the unlimited caption field: 123 pasted into eLocal is
// refused whole and leaves it empty, while 45 gets in.
TEST_F(DialogTest, PastingMoreThanTwoCharactersIsRefused) {
  auto dialog = OpenDialog();
  QLineEdit* caption = Field(*dialog, "ename");
  QLineEdit* local = Field(*dialog, "eLocal");
  Retype(caption, "123");
  caption->selectAll();
  caption->copy();
  Retype(local, "");
  local->paste();
  EXPECT_EQ(local->text(), "");
  Retype(caption, "45");
  caption->selectAll();
  caption->copy();
  local->paste();
  EXPECT_EQ(local->text(), "45");
}

}  // namespace
