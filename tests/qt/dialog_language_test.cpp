/*
 * Checks how the dialog chooses its language from the user's list of UI languages, and that every
 * label, button and hint then shows that language's text. It also checks that the English dialog
 * still behaves: Alt+C cancels without saving, and a failed save is reported with the file and a
 * reason.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>

#include "qt/dialog_language.h"
#include "qt/screenconfig.h"
#include "tests/qt/dialog_fixture.h"

namespace {

// The first entry whose language is German or English decides, and any other entry is skipped. For
// fr, fr-FR, de, de-DE the French entries are passed over and de gives German, while en-GB before
// de-DE gives English. No usable entry, or an empty list, gives English.
TEST(DialogLanguage, TheFirstOfTheUsersLanguagesThatTheDialogSpeaksDecides) {
  const struct {
    QStringList uiLanguages;  // as QLocale::uiLanguages() gives them for the environment
    DialogLanguage expected;
  } cases[] = {
      {{"de-DE", "de-Latn-DE", "de"}, DialogLanguage::German},  // LANG=de_DE.UTF-8
      {{"de-AT", "de-Latn-AT"}, DialogLanguage::German},
      {{"de-CH", "de-Latn-CH"}, DialogLanguage::German},
      {{"de"}, DialogLanguage::German},  // LANGUAGE=de
      {{"en-US", "en-Latn-US", "en"}, DialogLanguage::English},
      {{"fr-FR", "fr-Latn-FR", "fr"}, DialogLanguage::English},  // one the dialog does not speak
      {{"C"}, DialogLanguage::English},                          // C, POSIX or nothing set
      {{}, DialogLanguage::English},
      {{"fr", "fr-FR", "de", "de-DE"}, DialogLanguage::German},  // LANGUAGE=fr:de
      {{"en-GB", "de-DE"}, DialogLanguage::English},
  };
  for (const auto& c : cases) {
    // The joined list names the failing case.
    EXPECT_EQ(DialogLanguageFor(c.uiLanguages), c.expected)
        << c.uiLanguages.join(',').toStdString();
  }
}

struct Texts {
  DialogLanguage language;
  QString title, caption, offsets, local, utc, ok, cancel, utcHint;
};

void PrintTo(const Texts& c, std::ostream* os) {
  *os << (c.language == DialogLanguage::German ? "German" : "English");
}

class DialogSpeaks : public DialogTest, public ::testing::WithParamInterface<Texts> {};

TEST_P(DialogSpeaks, ItsLanguageEverywhere) {
  const Texts& c = GetParam();
  auto dialog = OpenDialog(c.language);
  EXPECT_EQ(dialog->windowTitle(), c.title);
  const auto label = [&](const char* name) {
    const auto* l = dialog->findChild<QLabel*>(QString::fromLatin1(name));
    // A missing label yields a text naming it, so the comparison fails with that name instead of
    // dereferencing null.
    return l != nullptr ? l->text() : QString("<no %1>").arg(name);
  };
  EXPECT_EQ(label("Label3"), c.caption);
  EXPECT_EQ(label("Label4"), c.offsets);
  EXPECT_EQ(label("Label1"), c.local);
  EXPECT_EQ(label("Label2"), c.utc);
  EXPECT_EQ(Button(*dialog, "btnOK")->text(), c.ok);
  EXPECT_EQ(Button(*dialog, "Button2")->text(), c.cancel);
  EXPECT_EQ(Field(*dialog, "eUTC")->placeholderText(), c.utcHint);
}

// German as designed, word for word.
INSTANTIATE_TEST_SUITE_P(
    Languages, DialogSpeaks,
    ::testing::Values(
        Texts{DialogLanguage::German, "Bildschirmschoner-Einstellungen",
              "Text, der am oberen Rand des Bildschirms angezeigt wird:",
              "Zeitversatz der eingestellten Computerzeit:", "Differenz Lokalzeit-Computerzeit:",
              "Differenz UTC-Computerzeit:", "&OK", "&Abbruch", "auto"},
        Texts{DialogLanguage::English, "Screen Saver Settings",
              "Text shown at the top of the screen:", "Offsets from the computer's clock:",
              "Local time minus computer time:", "UTC minus computer time:", "&OK", "&Cancel",
              "auto"}),
    [](const auto& test) {
      return test.param.language == DialogLanguage::German ? "German" : "English";
    });

// The translation leaves nothing behind: a German dialog after an English one is German.
TEST_F(DialogTest, AGermanDialogAfterAnEnglishOneIsGerman) {
  // The English dialog is destroyed before the German one is built.
  OpenDialog(DialogLanguage::English).reset();
  EXPECT_EQ(OpenDialog(DialogLanguage::German)->windowTitle(), "Bildschirmschoner-Einstellungen");
}

TEST_F(DialogTest, EnglishAccessKeyOfCancelLeavesWithoutSaving) {
  WriteSettings("A\r\n2\r\n-3\r\n");
  auto dialog = OpenDialog(DialogLanguage::English);
  Retype(Field(*dialog, "ename"), "changed");
  // Alt+C is the access key of the English "&Cancel" button, sent while the caption field has
  // focus after the edit.
  QTest::keyClick(Field(*dialog, "ename"), Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  // The edited caption was not written: the file keeps its bytes.
  EXPECT_EQ(ReadSettings(), "A\r\n2\r\n-3\r\n");
}

TEST_F(DialogTest, AFailedSaveIsReportedInEnglishWithTheFileAndTheSystemsReason) {
  // A folder where the new file must go: the save fails, for root as well.
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(SettingsPath())));
  auto dialog = OpenDialog(DialogLanguage::English);
  // Created before the click so its timer is already running when the report box appears.
  MessageBoxCloser closer;
  QTest::mouseClick(Button(*dialog, "btnOK"), Qt::LeftButton);
  ASSERT_EQ(closer.Texts().size(), 1);
  // The report is three lines: the message, the settings path and the system's reason.
  const QStringList lines = closer.Texts()[0].split('\n');
  ASSERT_EQ(lines.size(), 3) << closer.Texts()[0].toStdString();
  EXPECT_EQ(lines[0], "The settings could not be saved.");
  EXPECT_EQ(lines[1], QString::fromStdString(SettingsPath()));
  EXPECT_FALSE(lines[2].isEmpty());
  // After the failed save the dialog is still shown.
  EXPECT_TRUE(dialog->isVisible());
}

}  // namespace
