#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include "tests/support/xharness.h"

namespace {

const QString kTitle = "Bildschirmschoner-Einstellungen";

// Maps a keycode that holds no keysym to `keysym` on both levels, for as long as the server
// runs. Left to xdotool, a character missing from the keymap goes on a spare key only while
// it is pressed, and a client that reads the keymap after xdotool took the key back gets
// no character. Empty on success, else why not.
QString MapSpareKey(const xharness::XServer& x, const QString& keysym) {
  const xharness::CommandResult table = xharness::RunOn(x, "xmodmap", {"-pke"});
  if (!table.ok()) return "xmodmap -pke failed: " + QString::fromLocal8Bit(table.err);
  // Lines read "keycode  N = keysym ...", or "keycode  N =" for a key with none.
  for (const QByteArray& line : table.out.split('\n')) {
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() != 3 || words[0] != "keycode" || words[2] != "=") continue;
    const QString assignment =
        "keycode " + QString::fromLatin1(words[1]) + " = " + keysym + " " + keysym;
    const xharness::CommandResult mapped = xharness::RunOn(x, "xmodmap", {"-e", assignment});
    if (!mapped.ok()) return "xmodmap -e failed: " + QString::fromLocal8Bit(mapped.err);
    return {};
  }
  return "no spare keycode";
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// The dialog of a fresh copy of the program, up and holding the keyboard.
class DialogOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    QString error;
    ASSERT_TRUE(x_.Start({800, 600}, &error)) << error.toStdString();
    // Before the dialog starts, so that its keymap holds Ø from the first.
    error = MapSpareKey(x_, "Oslash");
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(copy_.ok());
    ASSERT_TRUE(copy_.WriteSettings("alt\r\n1\r\n2\r\n"));
    ASSERT_TRUE(copy_.Start(dialog_, x_, {"/c:1234"}));
    window_ = xharness::FindWindow(x_, kTitle, 20000);
    ASSERT_FALSE(window_.isEmpty()) << dialog_.Output().toStdString();
    // No window manager hands out the focus here.
    ASSERT_TRUE(xharness::RunOn(x_, "xdotool", {"windowfocus", "--sync", window_}).ok());
  }

  xharness::XServer x_;
  xharness::ProgramCopy copy_{QStringLiteral(DUALCLOCK_EXE)};
  xharness::Child dialog_;
  QString window_;
};

TEST_F(DialogOnX, EnterSavesWhatWasTypedAndEndsTheProgram) {
  ASSERT_TRUE(QFile::exists(copy_.LockFile()));
  // The caption field has the focus first; the fields follow in tab order.
  ASSERT_TRUE(xharness::Key(x_, "ctrl+a"));
  ASSERT_TRUE(xharness::Type(x_, "Funk QX"));
  ASSERT_TRUE(xharness::Key(x_, "Oslash"));
  ASSERT_TRUE(xharness::Type(x_, "RZV"));
  ASSERT_TRUE(xharness::Key(x_, "Tab"));
  ASSERT_TRUE(xharness::Key(x_, "ctrl+a"));
  ASSERT_TRUE(xharness::Type(x_, "345"));  // only two characters fit
  ASSERT_TRUE(xharness::Key(x_, "Tab"));
  ASSERT_TRUE(xharness::Key(x_, "ctrl+a"));
  // "--": xdotool would take the minus sign for an option.
  ASSERT_TRUE(xharness::RunOn(x_, "xdotool", {"type", "--delay", "20", "--", "-4"}).ok());
  ASSERT_TRUE(xharness::Key(x_, "Return"));

  ASSERT_TRUE(dialog_.WaitForExit(10000)) << "the dialog stayed open";
  EXPECT_FALSE(dialog_.Crashed());
  EXPECT_EQ(dialog_.ExitCode(), 0) << dialog_.Output().toStdString();
  EXPECT_EQ(ReadAll(copy_.SettingsFile()), QByteArray("Funk QX\xD8RZV\r\n34\r\n-4\r\n"));
  EXPECT_FALSE(QFile::exists(copy_.LockFile()));
}

TEST_F(DialogOnX, SaverStartedMeanwhileEndsAtOnceAndEscapeSavesNothing) {
  xharness::Child saver;
  ASSERT_TRUE(copy_.Start(saver, x_, {"/S"}));
  ASSERT_TRUE(saver.WaitForExit(5000)) << "a second instance ran beside the dialog";
  EXPECT_EQ(saver.ExitCode(), 0) << saver.Output().toStdString();
  EXPECT_TRUE(dialog_.Running());
  EXPECT_TRUE(QFile::exists(copy_.LockFile()));

  ASSERT_TRUE(xharness::Type(x_, "verworfen"));
  ASSERT_TRUE(xharness::Key(x_, "Escape"));
  ASSERT_TRUE(dialog_.WaitForExit(10000)) << "Escape left the dialog open";
  EXPECT_EQ(dialog_.ExitCode(), 0);
  EXPECT_EQ(ReadAll(copy_.SettingsFile()), QByteArray("alt\r\n1\r\n2\r\n"));
  EXPECT_FALSE(QFile::exists(copy_.LockFile()));
}

// The language comes from the locale's environment as the user's session sets it: German
// for German speakers, English for everyone else. The locales need not be installed: Qt
// reads the variables themselves.
TEST(DialogLanguageOnX, FollowsTheLocaleOfTheEnvironment) {
  xharness::XServer x;
  QString error;
  ASSERT_TRUE(x.Start({800, 600}, &error)) << error.toStdString();
  const struct {
    const char* lang;
    const char* title;
  } cases[] = {
      {"de_DE.UTF-8", "Bildschirmschoner-Einstellungen"},
      {"de_CH.UTF-8", "Bildschirmschoner-Einstellungen"},
      {"en_US.UTF-8", "Screen Saver Settings"},
      {"fr_FR.UTF-8", "Screen Saver Settings"},
      {"C", "Screen Saver Settings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    // LANG alone, as a session sets it; empty variables count as unset.
    QProcessEnvironment locale;
    locale.insert("LANG", c.lang);
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) locale.insert(name, "");
    xharness::ProgramCopy copy(QStringLiteral(DUALCLOCK_EXE));
    ASSERT_TRUE(copy.ok());
    xharness::Child dialog;
    ASSERT_TRUE(copy.Start(dialog, x, {"/c"}, locale));
    // Its window by its process, whatever it is called.
    QString window;
    QDeadlineTimer deadline(20000);
    while (window.isEmpty() && !deadline.hasExpired()) {
      const xharness::CommandResult found = xharness::RunOn(
          x, "xdotool", {"search", "--onlyvisible", "--pid", QString::number(dialog.Pid())});
      window = QString::fromLatin1(found.out).section('\n', 0, 0).trimmed();
      if (window.isEmpty()) QThread::msleep(50);
    }
    ASSERT_FALSE(window.isEmpty()) << dialog.Output().toStdString();
    const xharness::CommandResult name = xharness::RunOn(x, "xdotool", {"getwindowname", window});
    ASSERT_TRUE(name.ok()) << name.err.toStdString();
    EXPECT_EQ(name.out.trimmed().toStdString(), c.title);
    dialog.Stop();
  }
}

}  // namespace
