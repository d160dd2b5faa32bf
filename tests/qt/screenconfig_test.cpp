/*
 * Drives the settings dialog through the DialogTest fixture. A settings file is written, the
 * dialog is opened on it, and its fields ename, eLocal and eUTC are checked or retyped before the
 * dialog is left by OK, Enter, an access key or one of the ways out. The file holds three
 * CRLF-ended lines (caption, then the two offsets) and is read back byte for byte. The tests
 * require that saving writes exactly the fields' lines, leaving writes nothing, and a failed save
 * keeps the dialog open with its text. Very long captions check that the part the field does not
 * hold is kept.
 */
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "qt/ansi.h"
#include "qt/screenconfig.h"
#include "tests/qt/dialog_fixture.h"

namespace {

// Each case names the file's bytes, if there is a file, and the text each of the three fields must
// then show.
struct Shown {
  const char* name;
  std::optional<std::string> file;  // nullopt: no settings file
  QString caption, local, utc;
};

void PrintTo(const Shown& c, std::ostream* os) {
  *os << c.name;
}

class DialogShows : public DialogTest, public ::testing::WithParamInterface<Shown> {};

TEST_P(DialogShows, TheLoadedSettings) {
  const Shown& c = GetParam();
  // With no file, the dialog opens on its defaults.
  if (c.file) WriteSettings(*c.file);
  auto dialog = OpenDialog();
  EXPECT_EQ(Field(*dialog, "ename")->text(), c.caption);
  EXPECT_EQ(Field(*dialog, "eLocal")->text(), c.local);
  // In the cases below, +3 and 03 both show as 3. An empty offset line shows 0 for local but stays
  // empty for UTC, and bytes above 0x7F come back as the characters the expected strings give
  // them.
  EXPECT_EQ(Field(*dialog, "eUTC")->text(), c.utc);
}

// Offsets appear as the numbers loaded, not as the file's text.
INSTANTIATE_TEST_SUITE_P(
    Files, DialogShows,
    ::testing::Values(Shown{"NoFile", std::nullopt, "QX0RZV", "0", ""},
                      Shown{"AllLines", "A\r\n2\r\n-3\r\n", "A", "2", "-3"},
                      Shown{"SignAndLeadingZero", "B\r\n+3\r\n03\r\n", "B", "3", "3"},
                      Shown{"EmptyOffsets", "C\r\n\r\n\r\n", "C", "0", ""},
                      Shown{"CaptionOnly", "D\r\n", "D", "0", ""},
                      Shown{"LongerThanTyping", "E\r\n100\r\n-12\r\n", "E", "100", "-12"},
                      Shown{"SlashedZeroByte", "QX\xD8RZV\r\n1\r\n0\r\n", u"QX\u00D8RZV"_qs, "1",
                            "0"},
                      Shown{"HighBytes", "\x80\x9F\xFF\r\n", u"\u20AC\u0178\u00FF"_qs, "0", ""}),
    [](const auto& test) { return std::string(test.param.name); });

// Whatever face fontconfig puts in for MS Sans Serif, no label text is cut off, in either
// language.
TEST_F(DialogTest, EveryLabelShowsItsWholeText) {
  // Both languages are checked, since translated labels differ in length.
  for (const DialogLanguage language : {DialogLanguage::German, DialogLanguage::English}) {
    auto dialog = OpenDialog(language);
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    for (const QLabel* label : labels) {
      // horizontalAdvance is the text's width in the label's own font; it must not exceed the
      // label's width.
      EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
          << label->text().toStdString();
    }
  }
}

struct Typed {
  const char* name;
  QString caption, local, utc;
  // Holds the whole file expected after OK: three CRLF-ended lines.
  std::string bytes;
};

void PrintTo(const Typed& c, std::ostream* os) {
  *os << c.name;
}

class OkSaves : public DialogTest, public ::testing::WithParamInterface<Typed> {};

TEST_P(OkSaves, ExactlyTheTypedLines) {
  const Typed& c = GetParam();
  // Writes an old file first, so the test sees it replaced and not merely created.
  WriteSettings("old\r\n1\r\n2\r\n");
  auto dialog = OpenDialog();
  Retype(Field(*dialog, "ename"), c.caption);
  Retype(Field(*dialog, "eLocal"), c.local);
  Retype(Field(*dialog, "eUTC"), c.utc);
  QTest::mouseClick(Button(*dialog, "btnOK"), Qt::LeftButton);
  // EmptyOffset and EmptyEverything show that an empty field is saved as an empty line, not as 0,
  // and NotInCodePage shows a character outside the code page stored as a question mark.
  EXPECT_EQ(ReadSettings(), c.bytes);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// The file holds Windows-1252; a character it cannot hold is stored as "?".
INSTANTIATE_TEST_SUITE_P(
    Texts, OkSaves,
    ::testing::Values(Typed{"Plain", "Hallo Welt", "5", "-7", "Hallo Welt\r\n5\r\n-7\r\n"},
                      Typed{"EmptyOffset", "QX0RZV", "", "-1", "QX0RZV\r\n\r\n-1\r\n"},
                      Typed{"EmptyEverything", "", "", "", "\r\n\r\n\r\n"},
                      Typed{"SlashedZero", u"QX\u00D8RZV"_qs, "0", "-1",
                            "QX\xD8RZV\r\n0\r\n-1\r\n"},
                      Typed{"EuroSign", u"5\u20AC"_qs, "1", "2", "5\x80\r\n1\r\n2\r\n"},
                      Typed{"NotInCodePage", u"A\u03A9B"_qs, "1", "2", "A?B\r\n1\r\n2\r\n"}),
    [](const auto& test) { return std::string(test.param.name); });

struct Pasted {
  const char* name;
  QString clipboard;
  std::string bytes;
};

void PrintTo(const Pasted& c, std::ostream* os) {
  *os << c.name;
}

class PasteIntoCaption : public DialogTest, public ::testing::WithParamInterface<Pasted> {};

// A caption is one line whatever is pasted, and as long as it comes.
TEST_P(PasteIntoCaption, KeepsOneWholeLine) {
  const Pasted& c = GetParam();
  WriteSettings("old\r\n1\r\n2\r\n");
  auto dialog = OpenDialog();
  QLineEdit* caption = Field(*dialog, "ename");
  // Selecting everything first makes the paste replace the caption instead of inserting into it.
  caption->selectAll();
  QGuiApplication::clipboard()->setText(c.clipboard);
  // paste() reads the clipboard text set just above.
  caption->paste();
  QTest::mouseClick(Button(*dialog, "btnOK"), Qt::LeftButton);
  // "AB\r\n7\n8" is saved as "AB 7 8": the CRLF pair becomes one space and the lone LF another,
  // while the offsets 1 and 2 from the old file stay.
  EXPECT_EQ(ReadSettings(), c.bytes);
}

// 40000 characters is more than QLineEdit's default maximum length of 32767, so the whole paste
// arrives only if the field allows more.
INSTANTIATE_TEST_SUITE_P(
    Clipboards, PasteIntoCaption,
    ::testing::Values(Pasted{"LineBreaksAreSpaces", "AB\r\n7\n8", "AB 7 8\r\n1\r\n2\r\n"},
                      Pasted{"LongerThanALineEditsDefault", QString(40000, u'L'),
                             std::string(40000, 'L') + "\r\n1\r\n2\r\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// Changing only an offset must not cost the rest of a long caption.
TEST_F(DialogTest, ALongCaptionFromTheFileIsKeptWhole) {
  const std::string caption(40000, 'W');
  WriteSettings(caption + "\r\n1\r\n2\r\n");
  auto dialog = OpenDialog();
  // The whole caption reaches the field, not a cut-off start.
  EXPECT_EQ(Field(*dialog, "ename")->text().size(), 40000);
  Retype(Field(*dialog, "eLocal"), "3");
  QTest::mouseClick(Button(*dialog, "btnOK"), Qt::LeftButton);
  // Only the local offset line changes; the caption and the UTC line come back as they were.
  EXPECT_EQ(ReadSettings(), caption + "\r\n3\r\n2\r\n");
}

// Far longer than the field holds; every byte but CR and LF, so that a byte lost or changed
// anywhere shows.
std::string ManyMegabytesCaption() {
  // 3 << 20 is 3,145,728 bytes.
  std::string caption(std::size_t{3} << 20, ' ');
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // Values run from 0x20 to 0x20 + 0xDF = 0xFF, so CR (0x0D) and LF (0x0A) never occur, and
    // adding i / 4096 shifts the pattern every 4096 bytes. For example, i = 0 gives 0x20, i = 1
    // gives 0x27, and i = 4096 gives 0x20 + 28673 % 224 = 0x21.
    caption[i] = static_cast<char>(0x20 + (i * 7 + i / 4096) % 0xE0);
  }
  return caption;
}

struct HugeCaseEdit {
  const char* name;
  std::function<void(QLineEdit*)> edit;
  bool savedWhole;  // else what the field holds
};

void PrintTo(const HugeCaseEdit& c, std::ostream* os) {
  *os << c.name;
}

class HugeCaption : public DialogTest, public ::testing::WithParamInterface<HugeCaseEdit> {};

// The field holds only the caption's start, which keeps the dialog quick; unedited, the
// caption is saved whole all the same.
TEST_P(HugeCaption, IsSavedWholeUnlessEdited) {
  const std::string caption = ManyMegabytesCaption();
  WriteSettings(caption + "\r\n1\r\n2\r\n");
  auto dialog = OpenDialog();
  QLineEdit* field = Field(*dialog, "ename");
  // The field holds exactly CaptionFieldLength characters of the 3 MiB caption.
  ASSERT_EQ(static_cast<std::size_t>(field->text().size()), CaptionFieldLength);
  // TextToAnsi turns the field's text back into file bytes, which must equal the file's first
  // CaptionFieldLength bytes.
  EXPECT_EQ(TextToAnsi(field->text()), caption.substr(0, CaptionFieldLength));
  // Gives the field focus first, so the edit's key clicks and the Return below go to this field.
  field->setFocus();
  GetParam().edit(field);
  // Taken after the edit and before Return; this is the expected caption whenever it is not saved
  // whole.
  const std::string shown = TextToAnsi(field->text());
  // Return in the field saves and closes the dialog.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  const std::optional<std::string> saved = ReadSettings();
  ASSERT_TRUE(saved.has_value());
  // Compared by size and equality, not printed: megabytes in a failure message help nobody.
  const std::string expected = (GetParam().savedWhole ? caption : shown) + "\r\n1\r\n2\r\n";
  // Compares sizes first, so a mismatch reports just two numbers.
  EXPECT_EQ(saved->size(), expected.size());
  EXPECT_TRUE(*saved == expected);
}

void NoEdit(QLineEdit*) {}

// Deletes the last shown character and types it again, leaving the field as it began; the case
// expects the whole caption saved.
void RetypeTheLastCharacter(QLineEdit* f) {
  const QChar last = f->text().back();
  QTest::keyClick(f, Qt::Key_End);
  QTest::keyClick(f, Qt::Key_Backspace);
  // After Backspace the field is one character shorter, which proves the deletion happened before
  // the retyping.
  ASSERT_EQ(static_cast<std::size_t>(f->text().size()), CaptionFieldLength - 1);
  Type(f, QString(last));
}

// Removes the first character, so the text really differs and only what the field shows,
// CaptionFieldLength - 1 bytes, is expected in the file.
void DeleteTheFirstCharacter(QLineEdit* f) {
  QTest::keyClick(f, Qt::Key_Home);
  QTest::keyClick(f, Qt::Key_Delete);
}

INSTANTIATE_TEST_SUITE_P(Edits, HugeCaption,
                         ::testing::Values(HugeCaseEdit{"None", NoEdit, true},
                                           HugeCaseEdit{"LastCharacterDeletedAndTypedAgain",
                                                        RetypeTheLastCharacter, true},
                                           HugeCaseEdit{"FirstCharacterDeleted",
                                                        DeleteTheFirstCharacter, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// 100 and -12 come from the file. OK with no edits must write them back unchanged.
TEST_F(DialogTest, OkWritesBackAnOffsetLongerThanTypingAllows) {
  WriteSettings("E\r\n100\r\n-12\r\n");
  auto dialog = OpenDialog();
  QTest::mouseClick(Button(*dialog, "btnOK"), Qt::LeftButton);
  EXPECT_EQ(ReadSettings(), "E\r\n100\r\n-12\r\n");
}

// With no file the UTC face follows UTC: its field is empty with a hint that says so, and
// stays empty in the file.
TEST_F(DialogTest, EnterWithoutEditsWritesTheDefaultsAndAnEmptyUtcLine) {
  auto dialog = OpenDialog();
  QLineEdit* utc = Field(*dialog, "eUTC");
  EXPECT_TRUE(utc->text().isEmpty());
  EXPECT_FALSE(utc->placeholderText().isEmpty());
  // The whole hint fits in the field's text area.
  QStyleOptionFrame frame;
  frame.initFrom(utc);
  // SE_LineEditContents is the rectangle the style gives the field's text inside its frame.
  const QRect textArea = utc->style()->subElementRect(QStyle::SE_LineEditContents, &frame, utc);
  EXPECT_LE(QFontMetrics(utc->font()).horizontalAdvance(utc->placeholderText()),
            textArea.width() - 4)
      << utc->placeholderText().toStdString();
  // Return in the caption field saves. With no file that writes the default caption QX0RZV, a
  // local offset of 0 and an empty UTC line.
  QTest::keyClick(Field(*dialog, "ename"), Qt::Key_Return);
  EXPECT_EQ(ReadSettings(), "QX0RZV\r\n0\r\n\r\n");
}

struct EnterKey {
  const char* field;
  Qt::Key key;
};

void PrintTo(const EnterKey& c, std::ostream* os) {
  *os << c.field;
}

class EnterSaves : public DialogTest, public ::testing::WithParamInterface<EnterKey> {};

TEST_P(EnterSaves, FromEachField) {
  auto dialog = OpenDialog();
  Retype(Field(*dialog, "ename"), "Neu");
  Retype(Field(*dialog, "eLocal"), "4");
  Retype(Field(*dialog, "eUTC"), "-5");
  QLineEdit* field = Field(*dialog, GetParam().field);
  field->setFocus();
  QTest::keyClick(field, GetParam().key);
  EXPECT_EQ(ReadSettings(), "Neu\r\n4\r\n-5\r\n");
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, EnterSaves,
    ::testing::Values(EnterKey{"ename", Qt::Key_Return}, EnterKey{"eLocal", Qt::Key_Return},
                      EnterKey{"eUTC", Qt::Key_Return}, EnterKey{"eLocal", Qt::Key_Enter}),
    [](const auto& test) {
      // Without this suffix, keypad Enter on eLocal would share the name eLocal with Return, and
      // test names must be unique.
      return std::string(test.param.field) + (test.param.key == Qt::Key_Enter ? "Keypad" : "");
    });

TEST_F(DialogTest, AccessKeyOfOkSaves) {
  auto dialog = OpenDialog();
  Retype(Field(*dialog, "ename"), "Alt");
  // Alt+O, the OK button's access key, is pressed while the caption field has focus.
  QTest::keyClick(Field(*dialog, "ename"), Qt::Key_O, Qt::AltModifier);
  // An access key clicks its button after a short visible press.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
  EXPECT_EQ(ReadSettings(), "Alt\r\n0\r\n\r\n");
  EXPECT_FALSE(dialog->isVisible());
}

// Each way of leaving without saving, after edits that a save would have written.
enum class Leave { Escape, CancelButton, CancelAccessKey, CloseBox };

class LeavingWithoutOk : public DialogTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(LeavingWithoutOk, WritesNothing) {
  const std::string before = "A\r\n2\r\n-3\r\n";
  WriteSettings(before);
  auto dialog = OpenDialog();
  Retype(Field(*dialog, "ename"), "geändert");
  Retype(Field(*dialog, "eLocal"), "9");
  Retype(Field(*dialog, "eUTC"), "8");
  switch (GetParam()) {
    case Leave::Escape:
      // Escape is pressed in a field, not on the dialog itself.
      QTest::keyClick(Field(*dialog, "eUTC"), Qt::Key_Escape);
      break;
    case Leave::CancelButton:
      // Button2 is the cancel button this case clicks.
      QTest::mouseClick(Button(*dialog, "Button2"), Qt::LeftButton);
      break;
    case Leave::CancelAccessKey:
      // Alt+A is the cancel button's access key, pressed from a field.
      QTest::keyClick(Field(*dialog, "eUTC"), Qt::Key_A, Qt::AltModifier);
      EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
      break;
    case Leave::CloseBox:
      // What the window manager's close box sends.
      ASSERT_TRUE(dialog->windowHandle()->close());
      break;
  }
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  // The file's bytes are unchanged whichever way the dialog was left.
  EXPECT_EQ(ReadSettings(), before);
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingWithoutOk,
                         ::testing::Values(Leave::Escape, Leave::CancelButton,
                                           Leave::CancelAccessKey, Leave::CloseBox),
                         [](const auto& test) {
                           switch (test.param) {
                             case Leave::Escape:
                               return "Escape";
                             case Leave::CancelButton:
                               return "CancelButton";
                             case Leave::CancelAccessKey:
                               return "CancelAccessKey";
                             case Leave::CloseBox:
                               return "CloseBox";
                           }
                           // Not reached for any of the four enumerators; it keeps every path of
                           // the lambda returning a value.
                           return "";
                         });

TEST_F(DialogTest, FailedSaveIsReportedAndTheDialogStaysWithTheTypedText) {
  // A folder where the new file must go: the save fails, for root as well.
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(SettingsPath())));
  // Lists hidden entries too, so a leftover file beside the settings path would show in the
  // comparison at the end.
  const QStringList entriesBefore = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden);

  auto dialog = OpenDialog();
  Retype(Field(*dialog, "ename"), "Neu");
  Retype(Field(*dialog, "eLocal"), "4");
  Retype(Field(*dialog, "eUTC"), "5");
  // Texts() holds the texts of the message boxes shown while closer lives, one per box.
  MessageBoxCloser closer;
  QTest::mouseClick(Button(*dialog, "btnOK"), Qt::LeftButton);

  // Exactly one message for one failed save.
  ASSERT_EQ(closer.Texts().size(), 1);
  EXPECT_TRUE(closer.Texts()[0].startsWith("Die Einstellungen konnten nicht gespeichert werden."))
      << closer.Texts()[0].toStdString();
  // The message names the path that could not be written.
  EXPECT_TRUE(closer.Texts()[0].contains(QString::fromStdString(SettingsPath())));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Field(*dialog, "ename")->text(), "Neu");
  EXPECT_EQ(Field(*dialog, "eLocal")->text(), "4");
  EXPECT_EQ(Field(*dialog, "eUTC")->text(), "5");
  // The blocking folder is still a folder and still empty: nothing was written into it.
  EXPECT_TRUE(std::filesystem::is_directory(SettingsPath()));
  EXPECT_TRUE(std::filesystem::is_empty(SettingsPath()));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden), entriesBefore);

  // With the cause gone, OK again saves what is still in the fields.
  ASSERT_TRUE(QDir().rmdir(QString::fromStdString(SettingsPath())));
  QTest::keyClick(Field(*dialog, "eUTC"), Qt::Key_Return);
  // Still one message, because the second save succeeded without another.
  EXPECT_EQ(closer.Texts().size(), 1);
  EXPECT_EQ(ReadSettings(), "Neu\r\n4\r\n5\r\n");
  EXPECT_FALSE(dialog->isVisible());
}

// The caption the field shows only in part survives a failed save for the next try.
TEST_F(DialogTest, AFailedSaveKeepsAHugeCaptionForTheNextTry) {
  const std::string caption = ManyMegabytesCaption();
  WriteSettings(caption + "\r\n1\r\n2\r\n");
  auto dialog = OpenDialog();
  // The file is replaced by a folder only after the dialog has loaded it, so the dialog holds the
  // whole caption while the save fails.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(SettingsPath())));
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(SettingsPath())));
  MessageBoxCloser closer;
  QTest::mouseClick(Button(*dialog, "btnOK"), Qt::LeftButton);
  ASSERT_EQ(closer.Texts().size(), 1);
  ASSERT_TRUE(dialog->isVisible());

  ASSERT_TRUE(QDir().rmdir(QString::fromStdString(SettingsPath())));
  QTest::mouseClick(Button(*dialog, "btnOK"), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  const std::optional<std::string> saved = ReadSettings();
  ASSERT_TRUE(saved.has_value());
  // Compared without printing the caption; only the saved size is shown on failure.
  EXPECT_TRUE(*saved == caption + "\r\n1\r\n2\r\n") << saved->size() << " bytes";
}

}  // namespace
