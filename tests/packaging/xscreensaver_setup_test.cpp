// dualclock-xscreensaver, the command the README gives for naming the program among a
// user's xscreensaver display modes and taking it out again: what it makes of the
// ~/.xscreensaver a user may have. That xscreensaver then runs the program, and what it
// shows once the program is gone, is the xscreensaver end-to-end test's part.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "tests/support/xharness.h"

namespace {

// Run through `sh`, so the script needs no execute bit.
const QString Script = DUALCLOCK_SOURCE_DIR "/packaging/xscreensaver/dualclock-xscreensaver";

// One run of the script: the home's file before it, the command passed after the action, and the
// file expected afterwards.
struct SetupCase {
  const char* name;
  const char* before;  // ~/.xscreensaver, or null for none
  // Null passes only the action, leaving the script's own default command.
  const char* command;
  // Expected file contents byte for byte.
  const char* after;
};

// Runs the script's `action` for a home holding `before`; the file afterwards, or null
// without one.
QByteArray AfterRun(const QTemporaryDir& home, const char* before, const char* command,
                    xharness::CommandResult* run, const char* action = "add") {
  const QString path = home.filePath(".xscreensaver");
  if (before != nullptr) {
    QFile file(path);
    // A failed write returns an empty result without running the script.
    if (!file.open(QIODevice::WriteOnly) || file.write(before) < 0) return {};
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // HOME points at the temporary folder, so the script reads and writes the test's file and never
  // the user's own.
  environment.insert("HOME", home.path());
  QStringList arguments{Script, action};
  // The whole command goes as one argument, spaces included.
  if (command != nullptr) arguments << command;
  *run = xharness::Run("sh", arguments, environment);
  QFile file(path);
  // Null rather than empty when no file exists afterwards, which the remove test checks with
  // isNull.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program's entry goes to the front of the list, labelled or disabled copies of the same
// command go, entries of other programs keep their text and order, and mode and selected are set
// to one and 0, or appended when missing. In the second case the old last entry gains a
// continuation and a blank line ends the list. In the fourth the user's command is added beside
// the installed one.
TEST(AddToXscreensaver, PutsTheModeFirstPicksItAndKeepsTheRest) {
  const SetupCase cases[] = {
      {"another mode picked, the program already listed with a label and disabled",
       "timeout:\t0:10:00\n"
       "mode:\t\trandom\n"
       "selected:\t3\n"
       "programs:\t\\\n"
       "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
       "  \"Dualclock\"  dualclock --root \\n\\\n"
       "- GL: \t\t\t\tdualclock --root\t\t\\n\\\n"
       "\t\t\t\thelix --root\t\t\t\t    \\n\n"
       "\n"
       "lock:\t\tFalse\n",
       nullptr,
       "timeout:\t0:10:00\n"
       "mode:\t\tone\n"
       "selected:\t0\n"
       "programs:\t\\\n"
       "  dualclock --root \\n\\\n"
       "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
       "\t\t\t\thelix --root\t\t\t\t    \\n\n"
       "\n"
       "lock:\t\tFalse\n"},
      {"the program as the list's last entry, another program of a similar name kept",
       "programs: \\\n"
       "  mydualclock --root \\n\\\n"
       "  dualclock --root \\n\n"
       "lock: False\n",
       nullptr,
       "programs:\t\\\n"
       "  dualclock --root \\n\\\n"
       "  mydualclock --root \\n\\\n"
       "\n"
       "lock: False\n"
       "mode:\t\tone\n"
       "selected:\t0\n"},
      {"a list of one on the resource's own line", "programs: maze --root\n", nullptr,
       "programs:\t\\\n"
       "  dualclock --root \\n\\\n"
       "maze --root\n"
       "mode:\t\tone\n"
       "selected:\t0\n"},
      {"a command of the user's own beside the installed one",
       "mode: one\n"
       "selected: 1\n"
       "programs: \\\n"
       "  dualclock --root \\n\\\n"
       "  maze --root \\n\n",
       "/opt/clock/dualclock --root",
       "mode:\t\tone\n"
       "selected:\t0\n"
       "programs:\t\\\n"
       "  /opt/clock/dualclock --root \\n\\\n"
       "  dualclock --root \\n\\\n"
       "  maze --root \\n\n"},
  };
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    xharness::CommandResult run;
    const QByteArray after = AfterRun(home, c.before, c.command, &run);
    ASSERT_TRUE(run.ok()) << run.err.toStdString();
    // Exactly one line of output, prefixed with the program's name.
    EXPECT_TRUE(run.out.startsWith("dualclock: ") && run.out.count('\n') == 1)
        << run.out.toStdString();
    EXPECT_EQ(after.toStdString(), c.after);

    // Once more: nothing changes.
    const QByteArray again = AfterRun(home, nullptr, c.command, &run);
    ASSERT_TRUE(run.ok()) << run.err.toStdString();
    EXPECT_EQ(again.toStdString(), c.after);
  }
}

// Without a ~/.xscreensaver every mode xscreensaver offers by itself stays on offer, after
// the program.
TEST(AddToXscreensaver, ANewUserKeepsXscreensaversOwnModes) {
  // xscreensaver's own defaults, the list a user without a ~/.xscreensaver starts from.
  QFile defaults("/etc/X11/app-defaults/XScreenSaver");
  if (!defaults.open(QIODevice::ReadOnly)) GTEST_SKIP() << "xscreensaver is not installed";
  const QByteArray own = defaults.readAll();
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  xharness::CommandResult run;
  const QByteArray after = AfterRun(home, nullptr, nullptr, &run);
  ASSERT_TRUE(run.ok()) << run.err.toStdString();
  EXPECT_TRUE(after.startsWith("programs:\t\\\n  dualclock --root \\n\\\n")) << after.toStdString();
  EXPECT_TRUE(after.contains("\nmode:\t\tone\n") && after.contains("\nselected:\t0\n"))
      << after.toStdString();
  // Every entry of xscreensaver's own list, in its order, after the program.
  const qsizetype start = own.indexOf("*programs:");
  ASSERT_GE(start, 0);
  qsizetype end = start;
  while (end < own.size() && !(own[end] == '\n' && own[end - 1] != '\\')) ++end;
  // Takes from just after the '*' through the closing newline, end - start bytes.
  const QByteArray list = own.mid(start + 1, end - start);  // without the '*'
  // Drops the "programs:" line itself, keeping only the entries with their continuations.
  const QByteArray entries = list.mid(list.indexOf('\n') + 1);
  // One contiguous match, so the entries keep their order and none is lost.
  EXPECT_TRUE(after.contains(entries)) << after.toStdString();
  // More than ten lines, so a nearly empty list cannot pass the check above.
  EXPECT_GT(entries.count('\n'), 10);
}

// The way back: every entry that runs the program goes, whatever xscreensaver-settings
// wrote around or after it; a pick of it falls back to xscreensaver's default, a pick of
// another mode follows that mode.
TEST(AddToXscreensaver, RemoveTakesTheModeOutAndHandsThePickBack) {
  // Removing an entry before the picked one lowers selected by one (2 becomes 1); a pick of the
  // program itself gives mode random and selected -1; a pick before it stays. Matching is on the
  // whole command, so mydualclock and dualclock --rootless stay, and an entry whose quoted option
  // wraps onto a second line goes with both lines.
  const SetupCase cases[] = {
      {"the program picked: xscreensaver's default mode, nothing selected",
       "timeout:\t0:10:00\n"
       "mode:\t\tone\n"
       "selected:\t0\n"
       "programs:\t\\\n"
       "  dualclock --root \\n\\\n"
       "  maze --root \\n\\\n"
       "  helix --root \\n\n"
       "\n"
       "lock:\t\tFalse\n",
       nullptr,
       "timeout:\t0:10:00\n"
       "mode:\t\trandom\n"
       "selected:\t-1\n"
       "programs:\t\\\n"
       "  maze --root \\n\\\n"
       "  helix --root \\n\n"
       "\n"
       "lock:\t\tFalse\n"},
      {"a mode after it picked: still that mode",
       "mode: one\n"
       "selected: 2\n"
       "programs: \\\n"
       "  maze --root \\n\\\n"
       "  dualclock --root \\n\\\n"
       "  helix --root \\n\n",
       nullptr,
       "mode: one\n"
       "selected:\t1\n"
       "programs: \\\n"
       "  maze --root \\n\\\n"
       "  helix --root \\n\n"},
      {"a mode before it picked, the program last with options wrapped inside its quotes",
       "mode: one\n"
       "selected: 0\n"
       "programs: \\\n"
       "  maze --root \\n\\\n"
       "  dualclock --root --caption \"Hallo \\\n"
       "    Welt\" --utc-offset auto \\n\n"
       "lock: False\n",
       nullptr,
       "mode: one\n"
       "selected: 0\n"
       "programs: \\\n"
       "  maze --root \\n\\\n"
       "\n"
       "lock: False\n"},
      {"disabled and labelled entries go, another program of a similar name stays",
       "mode: random\n"
       "programs: \\\n"
       "- GL: \t\t\t\tdualclock --root\t\t\\n\\\n"
       "  \"Dualclock\"  dualclock --root \\n\\\n"
       "  mydualclock --root \\n\\\n"
       "  dualclock --rootless \\n\n",
       nullptr,
       "mode: random\n"
       "programs: \\\n"
       "  mydualclock --root \\n\\\n"
       "  dualclock --rootless \\n\n"},
      {"a command of the user's own: only that one goes",
       "programs: \\\n"
       "  /opt/clock/dualclock --root \\n\\\n"
       "  dualclock --root \\n\n",
       "/opt/clock/dualclock --root",
       "programs: \\\n"
       "  dualclock --root \\n\n"},
      {"the only entry, on the resource's own line", "programs: dualclock --root\n", nullptr,
       "programs:\n"},
      {"not listed: the file stays as it was",
       "mode: one\nselected: 0\nprograms: \\\n  maze --root \\n\n", nullptr,
       "mode: one\nselected: 0\nprograms: \\\n  maze --root \\n\n"},
  };
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    xharness::CommandResult run;
    const QByteArray after = AfterRun(home, c.before, c.command, &run, "remove");
    ASSERT_TRUE(run.ok()) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("dualclock: ") && run.out.count('\n') == 1)
        << run.out.toStdString();
    EXPECT_EQ(after.toStdString(), c.after);
  }

  // Without a file there is nothing to take out, and none is made.
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  xharness::CommandResult run;
  EXPECT_TRUE(AfterRun(home, nullptr, nullptr, &run, "remove").isNull());
  EXPECT_TRUE(run.ok()) << run.err.toStdString();
  EXPECT_FALSE(QFile::exists(home.filePath(".xscreensaver")));
}

// Added and taken out again, a file written by xscreensaver-settings is what it was but
// for the pick, which is xscreensaver's own again.
TEST(AddToXscreensaver, AddThenRemoveKeepsTheUsersList) {
  // The pick here is already xscreensaver's default of random and -1, which is what remove hands
  // back, so after add and remove the file must match byte for byte.
  const char before[] =
      "mode:\t\trandom\n"
      "selected:\t-1\n"
      "programs:\t\\\n"
      "  maze --root \\n\\\n"
      "- GL: helix --root \\n\n"
      "lock:\t\tFalse\n";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  xharness::CommandResult run;
  ASSERT_FALSE(AfterRun(home, before, nullptr, &run, "add").isEmpty());
  ASSERT_TRUE(run.ok()) << run.err.toStdString();
  // `before` null, so remove works on the file add just wrote.
  const QByteArray after = AfterRun(home, nullptr, nullptr, &run, "remove");
  ASSERT_TRUE(run.ok()) << run.err.toStdString();
  EXPECT_EQ(after.toStdString(), before);
}

// No action, an unknown action and an extra argument each end with exit code 2 and a usage line,
// and no file is made.
TEST(AddToXscreensaver, AWrongActionIsAUsageError) {
  for (const QStringList& arguments :
       {QStringList{}, QStringList{"install"}, QStringList{"add", "dualclock --root", "more"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    const xharness::CommandResult run =
        xharness::Run("sh", QStringList{Script} + arguments, environment);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.startsWith("usage: dualclock-xscreensaver add|remove"))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(home.filePath(".xscreensaver")));
  }
}

// A command ending in the list's own "\n\" continuation, or holding a real newline, would split or
// join lines of the resource: both actions must exit with 1, print one error line and leave the
// file byte for byte as it was.
TEST(AddToXscreensaver, RefusesACommandThatWouldBreakTheFile) {
  const char before[] = "programs: \\\n  maze --root \\n\n";
  for (const char* action : {"add", "remove"}) {
    for (const char* command : {"dualclock --root \\n\\", "dualclock\n--root"}) {
      SCOPED_TRACE(std::string(action) + " " + command);
      QTemporaryDir home;
      ASSERT_TRUE(home.isValid());
      xharness::CommandResult run;
      const QByteArray after = AfterRun(home, before, command, &run, action);
      ASSERT_TRUE(run.finished);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_TRUE(run.err.startsWith("dualclock: ") && run.err.count('\n') == 1)
          << run.err.toStdString();
      EXPECT_EQ(after, QByteArray(before));
    }
  }
}

}  // namespace
