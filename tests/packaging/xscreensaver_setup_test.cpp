// add-to-xscreensaver, the command the README gives for naming the program among a user's
// xscreensaver display modes: what it makes of the ~/.xscreensaver a user may have. That
// xscreensaver then runs the program is the xscreensaver end-to-end test's part.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "tests/support/xharness.h"

namespace {

const QString Script = DUALCLOCK_SOURCE_DIR "/packaging/xscreensaver/add-to-xscreensaver";

struct SetupCase {
  const char* name;
  const char* before;  // ~/.xscreensaver, or null for none
  const char* command;
  const char* after;
};

// Runs the script for a home holding `before`; the file afterwards, or null without one.
QByteArray AfterRun(const QTemporaryDir& home, const char* before, const char* command,
                    xharness::CommandResult* run) {
  const QString path = home.filePath(".xscreensaver");
  if (before != nullptr) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(before) < 0) return {};
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home.path());
  QStringList arguments{Script};
  if (command != nullptr) arguments << command;
  *run = xharness::Run("sh", arguments, environment);
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
  const QByteArray list = own.mid(start + 1, end - start);  // without the '*'
  const QByteArray entries = list.mid(list.indexOf('\n') + 1);
  EXPECT_TRUE(after.contains(entries)) << after.toStdString();
  EXPECT_GT(entries.count('\n'), 10);
}

TEST(AddToXscreensaver, RefusesACommandThatWouldBreakTheFile) {
  const char before[] = "programs: \\\n  maze --root \\n\n";
  for (const char* command : {"dualclock --root \\n\\", "dualclock\n--root"}) {
    SCOPED_TRACE(command);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    xharness::CommandResult run;
    const QByteArray after = AfterRun(home, before, command, &run);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("dualclock: ") && run.err.count('\n') == 1)
        << run.err.toStdString();
    EXPECT_EQ(after, QByteArray(before));
  }
}

}  // namespace
