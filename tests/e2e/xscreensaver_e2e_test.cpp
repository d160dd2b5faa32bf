// The saver as one of xscreensaver's display modes: the real xscreensaver, run as an
// ordinary user (it refuses to start hacks as root), after the user ran the command the
// README gives to add and pick the program; started on demand, on one monitor and on two,
// for a user with settings from before and for a new one without, and with the options
// xscreensaver-settings offers written into the program line.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "tests/e2e/clock_check.h"
#include "tests/support/saver_fixture.h"
#include "tests/support/xharness.h"

namespace {

using xharness::Child;

// Runs one of xscreensaver's commands as the user it runs as; what it printed, or null
// when it failed or took too long.
QByteArray Command(const xharness::OrdinaryUser& user, const QProcessEnvironment& environment,
                   const QStringList& arguments) {
  Child command;
  if (user.switchNeeded) command.RunAs(user.uid, user.gid);
  if (!command.Start("xscreensaver-command", arguments, environment)) return {};
  if (!command.WaitForExit(10000) || command.Crashed() || command.ExitCode() != 0) return {};
  const QByteArray out = command.Output();
  return out.isEmpty() ? QByteArray(" ") : out;
}

// Runs the display modes' command (`action` and `command`) as the user; what it printed,
// or null when it failed.
QByteArray RunSetup(const xharness::OrdinaryUser& user, const QProcessEnvironment& environment,
                    const QString& script, const QString& action, const QString& command) {
  Child setup;
  if (user.switchNeeded) setup.RunAs(user.uid, user.gid);
  if (!setup.Start("sh", {script, action, command}, environment)) return {};
  if (!setup.WaitForExit(10000) || setup.Crashed() || setup.ExitCode() != 0) return {};
  return setup.Output();
}

// A user's settings file from an earlier session: another mode picked, never locking, no
// fading, so that a key ends it at once.
constexpr char EarlierSettings[] =
    "mode: random\n"
    "selected: 1\n"
    "timeout: 0:30:00\n"
    "cycle: 0:30:00\n"
    "lock: False\n"
    "fade: False\n"
    "unfade: False\n"
    "splash: False\n"
    "dpmsEnabled: False\n"
    "programs: \\\n"
    "  maze --root \\n\\\n"
    "- GL: superquadrics --root \\n\n";

// The command the user is told to run, adding the program (under the frozen clock) to
// the user's display modes.
QString DisplayMode(const QString& executable, const QProcessEnvironment& frozen,
                    const QString& options) {
  QString command = "env";
  for (const QString& key : frozen.keys())
    command += QString(" %1='%2'").arg(key, frozen.value(key));
  return command + " " + executable + " --root" + (options.isEmpty() ? "" : " " + options);
}

// Whether every "exited abnormally" in xscreensaver's log is an instance it had killed
// itself and that then ended with status 0: while fading back in (its default) it reaps
// the instances it stopped and words even a clean end that way.
bool OnlyKilledAndClean(const QByteArray& log) {
  static const QRegularExpression abnormal(
      R"(child pid (\d+) \(\S+\) exited abnormally with status (-?\d+))");
  for (const QString& line : QString::fromLocal8Bit(log).split('\n')) {
    if (!line.contains("abnormally")) continue;
    const QRegularExpressionMatch m = abnormal.match(line);
    if (!m.hasMatch() || m.captured(2) != "0" ||
        !log.contains(QString("killing pid %1 ").arg(m.captured(1)).toLocal8Bit())) {
      return false;
    }
  }
  return true;
}

// The frozen settings' faces: 03:30:00 and 19:30:00.
constexpr int FileLocal = 3 * 3600 + 1800;
constexpr int FileUtc = 19 * 3600 + 1800;

struct XScreensaverCase {
  const char* name;
  int monitors;                   // side by side, 800 x 600 each
  bool earlierSettings;           // else a new user, without ~/.xscreensaver
  const char* options = "";       // after --root in the program line, as xscreensaver-settings
  const char* caption = nullptr;  // the caption they set, drawn alone for comparison
  int localSeconds = FileLocal;
  int utcSeconds = FileUtc;
};

void PrintTo(const XScreensaverCase& c, std::ostream* out) {
  *out << c.name;
}

// An ordinary user with a home of their own, the command that edits their display modes,
// and xscreensaver's environment and log for them.
class XScreensaverUser : public xharness::SaverFixture {
 protected:
  // After StartServer: the copy of the command, the home (with `EarlierSettings` or none),
  // both handed to the user.
  void PrepareUser(bool earlierSettings) {
    QString error;
    ASSERT_TRUE(xharness::FindOrdinaryUser(&user_, &error)) << error.toStdString();
    script_ = copy_.Dir() + "/dualclock-xscreensaver";
    ASSERT_TRUE(QFile::copy(DUALCLOCK_SOURCE_DIR "/packaging/xscreensaver/dualclock-xscreensaver",
                            script_));
    ASSERT_TRUE(home_.isValid());
    if (earlierSettings) {
      QFile settings(home_.filePath(".xscreensaver"));
      ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
      settings.write(EarlierSettings);
    }
    ASSERT_TRUE(xharness::HandOver(copy_.Dir(), user_));
    ASSERT_TRUE(xharness::HandOver(home_.path(), user_));
    log_ = home_.filePath("xscreensaver.log");
    environment_ = x_.Environment();
    environment_.insert("HOME", home_.path());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
      environment_.remove(name);
    }
  }

  // Starts xscreensaver as the user and waits until it answers.
  void StartDaemon() {
    if (user_.switchNeeded) daemon_.RunAs(user_.uid, user_.gid);
    ASSERT_TRUE(daemon_.Start("xscreensaver", {"--no-splash", "--verbose", "--log", log_},
                              environment_, home_.path()));
    QDeadlineTimer ready(15000);
    while (Command(user_, environment_, {"-time"}).isNull() && !ready.hasExpired()) {
      QThread::msleep(200);
    }
    ASSERT_FALSE(Command(user_, environment_, {"-time"}).isNull())
        << "xscreensaver did not come up: " << daemon_.Output().toStdString();
  }

  QByteArray Log() const {
    QFile file(log_);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  xharness::OrdinaryUser user_;
  QString script_;
  QTemporaryDir home_;
  QString log_;
  QProcessEnvironment environment_;
  Child daemon_;
};

class XScreensaver : public XScreensaverUser,
                     public ::testing::WithParamInterface<XScreensaverCase> {};

TEST_P(XScreensaver, ShowsTheClockOnEveryMonitorAndAKeyEndsIt) {
  const int monitors = GetParam().monitors;
  QString error;

  StartServer({800 * monitors, 600});
  FreezeClock(clockcheck::FrozenMoment, clockcheck::FrozenSettings);
  if (monitors > 1) {
    std::vector<xharness::Monitor> layout;
    for (int i = 0; i < monitors; ++i) layout.push_back({QRect(800 * i, 0, 800, 600), i == 0});
    ASSERT_TRUE(xharness::SetMonitors(x_, layout, &error)) << error.toStdString();
  }
  // The caption the options set, as the saver draws it when started with it directly.
  QImage captionAlone;
  if (GetParam().caption != nullptr) {
    StartInHost({"--root", "--caption", GetParam().caption});
    const auto hands = clockcheck::HandsAt(FileLocal, FileUtc);
    captionAlone = xharness::ScreenshotWhere(
        x_, [&](const QImage& s) { return clockcheck::Missing(s, hands).empty(); }, 15000);
    saver_.Signal(SIGTERM);
    ExpectEndedBySignal(SIGTERM);
    ASSERT_TRUE(clockcheck::Missing(captionAlone, hands).empty());
  }
  ASSERT_TRUE(xharness::PaintRoot(x_, "#3060a0"));

  ASSERT_NO_FATAL_FAILURE(PrepareUser(GetParam().earlierSettings));
  const QByteArray said = RunSetup(user_, environment_, script_, "add",
                                   DisplayMode(copy_.Executable(), Frozen(), GetParam().options));
  EXPECT_TRUE(said.startsWith("dualclock: ") && said.count('\n') == 1) << said.toStdString();
  // Whatever happens below, no hack outlives the test.
  struct Reaper {
    QString executable;
    ~Reaper() { xharness::KillAll(xharness::ProcessesRunning(executable)); }
  } reaper{copy_.Executable()};
  ASSERT_NO_FATAL_FAILURE(StartDaemon());
  ASSERT_FALSE(Command(user_, environment_, {"-activate"}).isNull());

  std::vector<clockcheck::HandPoint> hands;
  for (int i = 0; i < monitors; ++i) {
    const auto more =
        clockcheck::HandsAt(GetParam().localSeconds, GetParam().utcSeconds, {800 * i, 0});
    hands.insert(hands.end(), more.begin(), more.end());
  }
  const QImage shot = xharness::ScreenshotWhere(
      x_, [&](const QImage& s) { return clockcheck::Missing(s, hands).empty(); }, 20000);
  EXPECT_TRUE(clockcheck::Missing(shot, hands).empty())
      << "hands missing: " << clockcheck::Describe(clockcheck::Missing(shot, hands));
  if (!captionAlone.isNull()) {
    EXPECT_TRUE(shot.copy(0, 0, 800, 415) == captionAlone.copy(0, 0, 800, 415))
        << "the caption is not the one the options set";
  }
  if (HasFailure()) shot.save(QDir::temp().filePath(QString("xscreensaver_%1.png").arg(monitors)));

  // One instance per monitor, and they keep running: an early exit is a crash to it.
  QThread::msleep(2000);
  EXPECT_EQ(xharness::ProcessesRunning(copy_.Executable()).size(), static_cast<size_t>(monitors));

  ASSERT_TRUE(xharness::Key(x_, "a"));
  QDeadlineTimer deactivated(10000);
  QByteArray state;
  do {
    state = Command(user_, environment_, {"-time"});
    if (state.contains("non-blanked")) break;
    QThread::msleep(200);
  } while (!deactivated.hasExpired());
  EXPECT_TRUE(state.contains("non-blanked")) << "a key did not end it: " << state.toStdString();

  QDeadlineTimer gone(5000);
  while (!xharness::ProcessesRunning(copy_.Executable()).empty() && !gone.hasExpired()) {
    QThread::msleep(100);
  }
  EXPECT_TRUE(xharness::ProcessesRunning(copy_.Executable()).empty())
      << "the saver outlived the deactivation";

  QFile logFile(log_);
  ASSERT_TRUE(logFile.open(QIODevice::ReadOnly)) << "no log from xscreensaver";
  const QByteArray text = logFile.readAll();
  // An instance that ends before it is told to shows as "crashed" on the screen; the log
  // says "exited abnormally".
  EXPECT_FALSE(text.contains("crashed")) << text.toStdString();
  EXPECT_TRUE(OnlyKilledAndClean(text)) << text.toStdString();
  EXPECT_EQ(text.count(QByteArray("forked \"env ")), monitors) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Saver, XScreensaver,
                         ::testing::Values(XScreensaverCase{"OneMonitor", 1, true},
                                           XScreensaverCase{"TwoMonitors", 2, true},
                                           XScreensaverCase{"NewUser", 1, false},
                                           XScreensaverCase{"WithOptions", 1, true,
                                                            "--caption \"Hallo Welt\" "
                                                            "--local-offset 7 --utc-offset auto",
                                                            "Hallo Welt", 7 * 3600 + 1800, 1800}),
                         [](const auto& param) { return std::string(param.param.name); });

// Once the program is gone (the user removed the package and forgot the way back) the mode
// is still picked: xscreensaver then says the program is not installed, which is its own
// notice, not a crash. The way back takes the mode out, and xscreensaver runs another.
TEST_F(XScreensaverUser, AfterTheProgramIsGoneNoCrashAndRemoveTakesTheModeOut) {
  StartServer({800, 600});
  ASSERT_NO_FATAL_FAILURE(PrepareUser(true));
  // The line the package's command writes, with the program where the test installed it.
  const QString mode = copy_.Executable() + " --root";
  ASSERT_FALSE(RunSetup(user_, environment_, script_, "add", mode).isNull());
  ASSERT_TRUE(QFile::remove(copy_.Executable()));

  ASSERT_NO_FATAL_FAILURE(StartDaemon());
  const auto logText = [&] { return Log(); };
  const auto waitFor = [&](const QByteArray& text, qsizetype from) {
    QDeadlineTimer until(15000);
    while (logText().indexOf(text, from) < 0 && !until.hasExpired()) QThread::msleep(200);
    return logText().indexOf(text, from) >= 0;
  };

  ASSERT_FALSE(Command(user_, environment_, {"-activate"}).isNull());
  const QByteArray forked = "forked \"" + mode.toLocal8Bit() + "\"";
  ASSERT_TRUE(waitFor(forked, 0)) << logText().toStdString();
  QThread::msleep(2000);
  // For a human to look at: xscreensaver's notice, in its own words.
  const QImage shot = xharness::Screenshot(x_);
  shot.save(QDir::temp().filePath("xscreensaver_program_gone.png"));
  const QByteArray missing = logText();
  // xscreensaver words a program it cannot find with a status of its own (-33 in 6.06)
  // and shows "is not installed"; a shell that could not run it would say 127, "crashed".
  EXPECT_FALSE(missing.contains("crashed")) << missing.toStdString();
  EXPECT_FALSE(missing.contains("with status 127")) << missing.toStdString();
  EXPECT_FALSE(missing.contains("with status 126")) << missing.toStdString();
  ASSERT_FALSE(Command(user_, environment_, {"-deactivate"}).isNull());

  // The way back, which needs no program.
  const QByteArray said = RunSetup(user_, environment_, script_, "remove", mode);
  EXPECT_TRUE(said.startsWith("dualclock: ") && said.count('\n') == 1) << said.toStdString();
  QFile settings(home_.filePath(".xscreensaver"));
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  const QByteArray after = settings.readAll();
  EXPECT_FALSE(after.contains(copy_.Executable().toLocal8Bit())) << after.toStdString();
  EXPECT_TRUE(after.contains("maze --root")) << after.toStdString();

  // xscreensaver reads the file again and runs one of the modes left.
  QThread::msleep(1500);
  const qsizetype before = logText().size();
  ASSERT_FALSE(Command(user_, environment_, {"-activate"}).isNull());
  EXPECT_TRUE(waitFor("forked \"", before)) << logText().mid(before).toStdString();
  EXPECT_LT(logText().indexOf(forked, before), 0) << logText().mid(before).toStdString();
  Command(user_, environment_, {"-deactivate"});
}

}  // namespace
