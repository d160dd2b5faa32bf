#include <gtest/gtest.h>

#include <QFile>
#include <QString>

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

}  // namespace
