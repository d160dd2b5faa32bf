// The saver on the screens users have: one screen split into monitors, a high pixel
// density, and a host that hands it a window to draw into (as xscreensaver does).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "tests/e2e/clock_check.h"
#include "tests/support/xharness.h"

namespace {

using xharness::Child;
using xharness::XServer;

constexpr char RootColour[] = "#3060a0";  // the desktop, wherever the saver leaves a gap

void ExpectEndedCleanly(Child& saver, const xharness::ProgramCopy& copy) {
  ASSERT_TRUE(saver.WaitForExit(5000)) << "the saver is still running";
  EXPECT_FALSE(saver.Crashed());
  EXPECT_EQ(saver.ExitCode(), 0) << saver.Output().toStdString();
  EXPECT_FALSE(QFile::exists(copy.LockFile()));
}

struct MonitorCase {
  const char* name;
  bool primaryOnTheLeft;
};

void PrintTo(const MonitorCase& c, std::ostream* out) {
  *out << c.name;
}

class TwoMonitors : public ::testing::TestWithParam<MonitorCase> {};

// One 1600 x 600 screen as two 800 x 600 monitors: the clock on the primary, the other one
// black (not the desktop), and a key ends it.
TEST_P(TwoMonitors, ClockOnThePrimaryTheOtherBlack) {
  const QProcessEnvironment frozen = xharness::FrozenClock(clockcheck::FrozenMoment);
  ASSERT_FALSE(frozen.isEmpty()) << "libfaketime is missing";
  XServer x;
  QString error;
  ASSERT_TRUE(x.Start({1600, 600}, &error)) << error.toStdString();
  const QRect left(0, 0, 800, 600);
  const QRect right(800, 0, 800, 600);
  const bool primaryLeft = GetParam().primaryOnTheLeft;
  ASSERT_TRUE(xharness::SetMonitors(x, {{left, primaryLeft}, {right, !primaryLeft}}, &error))
      << error.toStdString();
  ASSERT_TRUE(xharness::PaintRoot(x, RootColour));
  const QRect primary = primaryLeft ? left : right;
  const QRect other = primaryLeft ? right : left;

  xharness::ProgramCopy copy(DUALCLOCK_EXE);
  ASSERT_TRUE(copy.ok());
  ASSERT_TRUE(copy.WriteSettings(clockcheck::FrozenSettings));
  Child saver;
  ASSERT_TRUE(copy.Start(saver, x, {"/S"}, frozen));
  ASSERT_FALSE(xharness::FindWindow(x, "Hauptwin", 15000).isEmpty())
      << "no saver window; it said: " << saver.Output().toStdString();

  const std::vector<clockcheck::HandPoint> hands = clockcheck::FrozenHands(primary.topLeft());
  const QImage shot = xharness::ScreenshotWhere(x, [&](const QImage& s) {
    return clockcheck::Missing(s, hands).empty() && clockcheck::AllBlack(s, other);
  });
  ASSERT_EQ(shot.size(), QSize(1600, 600));
  EXPECT_TRUE(clockcheck::Missing(shot, hands).empty())
      << "hands missing: " << clockcheck::Describe(clockcheck::Missing(shot, hands));
  EXPECT_TRUE(clockcheck::AllBlack(shot, other))
      << "the other monitor is not black; desktop pixels there: "
      << xharness::CountColour(shot, other, qRgb(0x30, 0x60, 0xa0));
  if (HasFailure()) shot.save(QDir::temp().filePath("two_monitors_e2e.png"));

  // Like the bands, the other monitor ignores the pointer once the saver is armed.
  QThread::msleep(2000);
  ASSERT_TRUE(xharness::MouseMove(x, other.center()));
  ASSERT_TRUE(xharness::MouseMove(x, other.center() + QPoint(50, 30)));
  QThread::msleep(500);
  EXPECT_TRUE(saver.Running()) << "closed by the pointer on the other monitor";

  ASSERT_TRUE(xharness::Key(x, "a"));
  ExpectEndedCleanly(saver, copy);
}

INSTANTIATE_TEST_SUITE_P(Saver, TwoMonitors,
                         ::testing::Values(MonitorCase{"PrimaryLeft", true},
                                           MonitorCase{"PrimaryRight", false}),
                         [](const auto& param) { return std::string(param.param.name); });

// A monitor plugged in while the saver runs: the screen starts as one 1600 x 600 monitor
// (the picture in its middle) and is then split in two; the clock moves to the primary
// and the new monitor turns black.
TEST(MonitorsChanging, FollowsASplitWhileItRuns) {
  const QProcessEnvironment frozen = xharness::FrozenClock(clockcheck::FrozenMoment);
  ASSERT_FALSE(frozen.isEmpty()) << "libfaketime is missing";
  XServer x;
  QString error;
  ASSERT_TRUE(x.Start({1600, 600}, &error)) << error.toStdString();
  ASSERT_TRUE(xharness::PaintRoot(x, RootColour));
  xharness::ProgramCopy copy(DUALCLOCK_EXE);
  ASSERT_TRUE(copy.ok());
  ASSERT_TRUE(copy.WriteSettings(clockcheck::FrozenSettings));
  Child saver;
  ASSERT_TRUE(copy.Start(saver, x, {"/S"}, frozen));
  ASSERT_FALSE(xharness::FindWindow(x, "Hauptwin", 15000).isEmpty())
      << "no saver window; it said: " << saver.Output().toStdString();
  const auto whole = clockcheck::FrozenHands({400, 0});
  const QImage before = xharness::ScreenshotWhere(
      x, [&](const QImage& s) { return clockcheck::Missing(s, whole).empty(); });
  ASSERT_TRUE(clockcheck::Missing(before, whole).empty())
      << "hands missing: " << clockcheck::Describe(clockcheck::Missing(before, whole));

  const QRect left(0, 0, 800, 600);
  const QRect right(800, 0, 800, 600);
  ASSERT_TRUE(xharness::SetMonitors(x, {{left, true}, {right, false}}, &error))
      << error.toStdString();
  const auto onLeft = clockcheck::FrozenHands(left.topLeft());
  const QImage after = xharness::ScreenshotWhere(x, [&](const QImage& s) {
    return clockcheck::Missing(s, onLeft).empty() && clockcheck::AllBlack(s, right);
  });
  EXPECT_TRUE(clockcheck::Missing(after, onLeft).empty())
      << "hands missing: " << clockcheck::Describe(clockcheck::Missing(after, onLeft));
  EXPECT_TRUE(clockcheck::AllBlack(after, right)) << "the new monitor is not black";
  if (HasFailure()) after.save(QDir::temp().filePath("monitors_changing_e2e.png"));

  ASSERT_TRUE(xharness::Key(x, "a"));
  ExpectEndedCleanly(saver, copy);
}

// Of the 2 x 2 blocks at even coordinates in `area`, how many hold more than one colour.
// A picture enlarged twice over (scaled at logical size, then doubled) has none.
int MixedBlocks(const QImage& shot, const QRect& area) {
  int mixed = 0;
  for (int y = area.top(); y + 1 <= area.bottom(); y += 2) {
    for (int x = area.left(); x + 1 <= area.right(); x += 2) {
      const QRgb p = shot.pixel(x, y);
      if (shot.pixel(x + 1, y) != p || shot.pixel(x, y + 1) != p || shot.pixel(x + 1, y + 1) != p) {
        ++mixed;
      }
    }
  }
  return mixed;
}

struct DensityCase {
  const char* name;
  const char* variable;   // set in the saver's environment, or null
  const char* resources;  // merged with xrdb before the saver starts, or null
};

// Both faces lie in here at 1920 x 1440.
constexpr QRect FacesAtDensity(940, 940, 960, 480);

// The saver's screenshot at 1920 x 1440 (the picture 2.4 times its size), once it shows.
QImage ShotAtDensity(const DensityCase& c, QString* error) {
  XServer x;
  if (!x.Start({1920, 1440}, error)) return {};
  if (c.resources != nullptr) {
    QTemporaryDir dir;
    QFile file(dir.filePath("resources"));
    if (!file.open(QIODevice::WriteOnly) || file.write(c.resources) < 0) return {};
    file.close();
    if (!xharness::RunOn(x, "xrdb", {"-merge", file.fileName()}).ok()) {
      *error = "xrdb failed";
      return {};
    }
  }
  QProcessEnvironment extra = xharness::FrozenClock(clockcheck::FrozenMoment);
  if (c.variable != nullptr) {
    const QStringList assignment = QString(c.variable).split('=');
    extra.insert(assignment[0], assignment[1]);
  }
  xharness::ProgramCopy copy(DUALCLOCK_EXE);
  Child saver;
  if (!copy.ok() || !copy.Start(saver, x, {"/S"}, extra) ||
      xharness::FindWindow(x, "Hauptwin", 15000).isEmpty()) {
    *error = "no saver window: " + QString::fromLocal8Bit(saver.Output());
    return {};
  }
  // The LOCAL face's minute hand (default offsets: 00:30, pointing down), at 2.4 times, and
  // the whole picture around the faces: a slow build may put a tick's faces on the screen
  // before the first full picture, which would leave the rest of the crop black.
  const QPoint minuteHand(qRound(488 * 2.4), qRound((487 + 36) * 2.4));
  return xharness::ScreenshotWhere(x, [&](const QImage& s) {
    return xharness::ColourNear(s, minuteHand, clockcheck::Yellow, 3) &&
           xharness::CountColour(s, FacesAtDensity, clockcheck::Black) <
               FacesAtDensity.width() * FacesAtDensity.height() / 100;
  });
}

// With a scale factor of 2, as a user with a high-density screen sets it, the faces are
// as sharp as at factor 1: drawn at the screen's own pixels, not enlarged a second time.
TEST(HighDensity, FacesAsSharpAsAtScaleOne) {
  const QRect faces = FacesAtDensity;
  QString error;
  const QImage reference = ShotAtDensity({"Scale1", nullptr, nullptr}, &error);
  ASSERT_FALSE(reference.isNull()) << error.toStdString();
  const int referenceMixed = MixedBlocks(reference, faces);
  // At 2.4 times, picture edges fall inside nearly half of the blocks.
  ASSERT_GT(referenceMixed, faces.width() * faces.height() / 4 / 10);

  const DensityCase cases[] = {
      {"QT_SCALE_FACTOR", "QT_SCALE_FACTOR=2", nullptr},
      {"QT_SCREEN_SCALE_FACTORS", "QT_SCREEN_SCALE_FACTORS=2", nullptr},
      {"Xft.dpi", nullptr, "Xft.dpi: 192\n"},
  };
  for (const DensityCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage shot = ShotAtDensity(c, &error);
    ASSERT_FALSE(shot.isNull()) << error.toStdString();
    ASSERT_EQ(shot.size(), reference.size());
    const int mixed = MixedBlocks(shot, faces);
    EXPECT_GE(mixed, referenceMixed * 9 / 10)
        << "blocks of more than one colour: " << mixed << " against " << referenceMixed
        << " at scale 1; the picture is enlarged twice";
    if (HasFailure()) shot.save(QDir::temp().filePath(QString("density_%1.png").arg(c.name)));
  }
}

// The root window's id, in hex and in decimal.
bool RootWindow(const XServer& x, QString* hex, QString* decimal) {
  const auto info = xharness::RunOn(x, "xwininfo", {"-root"});
  const auto match = QRegularExpression("Window id: (0x[0-9a-fA-F]+)").match(info.out);
  if (!info.ok() || !match.hasMatch()) return false;
  *hex = match.captured(1);
  bool ok = false;
  *decimal = QString::number(hex->toULongLong(&ok, 16));
  return ok;
}

struct HostCase {
  const char* name;
  QStringList arguments;       // "HEX" and "DEC" stand for the root window's id
  const char* windowVariable;  // XSCREENSAVER_WINDOW: "HEX", "DEC" or null
  int endingSignal;
};

void PrintTo(const HostCase& c, std::ostream* out) {
  *out << c.name;
}

class HostMode : public ::testing::TestWithParam<HostCase> {};

// Drawn into the window the host names (here the root window, as a hack run with -root
// draws), without a lock file, deaf to keys and the pointer, ended by a signal with 0.
TEST_P(HostMode, DrawsIntoTheHostsWindowAndEndsOnlyBySignal) {
  const HostCase& c = GetParam();
  const QProcessEnvironment frozen = xharness::FrozenClock(clockcheck::FrozenMoment);
  ASSERT_FALSE(frozen.isEmpty()) << "libfaketime is missing";
  XServer x;
  QString error;
  ASSERT_TRUE(x.Start({800, 600}, &error)) << error.toStdString();
  QString hex, decimal;
  ASSERT_TRUE(RootWindow(x, &hex, &decimal));
  const auto id = [&](const QString& placeholder) {
    return placeholder == "HEX" ? hex : placeholder == "DEC" ? decimal : placeholder;
  };
  QStringList arguments;
  for (const QString& a : c.arguments) arguments << id(a);
  QProcessEnvironment extra = frozen;
  if (c.windowVariable != nullptr) extra.insert("XSCREENSAVER_WINDOW", id(c.windowVariable));

  xharness::ProgramCopy copy(DUALCLOCK_EXE);
  ASSERT_TRUE(copy.ok());
  ASSERT_TRUE(copy.WriteSettings(clockcheck::FrozenSettings));
  Child saver;
  ASSERT_TRUE(copy.Start(saver, x, arguments, extra));

  const std::vector<clockcheck::HandPoint> hands = clockcheck::FrozenHands();
  const QImage shot = xharness::ScreenshotWhere(
      x, [&](const QImage& s) { return !saver.Running() || clockcheck::Missing(s, hands).empty(); },
      15000);
  EXPECT_TRUE(clockcheck::Missing(shot, hands).empty())
      << "hands missing: " << clockcheck::Describe(clockcheck::Missing(shot, hands));
  ASSERT_TRUE(saver.Running()) << "ended by itself: " << saver.Output().toStdString();
  EXPECT_FALSE(QFile::exists(copy.LockFile())) << "a host's hack takes no lock";

  // The host decides when it ends: no input closes it.
  QThread::msleep(2000);
  ASSERT_TRUE(xharness::Key(x, "a"));
  ASSERT_TRUE(xharness::MouseMove(x, {400, 300}));
  ASSERT_TRUE(xharness::MouseMove(x, {450, 350}));
  QThread::msleep(500);
  ASSERT_TRUE(saver.Running()) << "ended by input";

  // Ended by that signal, as the host's own display modes end.
  saver.Signal(c.endingSignal);
  ASSERT_TRUE(saver.WaitForExit(5000)) << "still running after the signal";
  EXPECT_TRUE(saver.Crashed()) << saver.Output().toStdString();
  EXPECT_EQ(saver.ExitCode(), c.endingSignal);
}

INSTANTIATE_TEST_SUITE_P(
    Saver, HostMode,
    ::testing::Values(HostCase{"RootAlone", {"--root"}, nullptr, SIGTERM},
                      HostCase{"RootWithHexVariable", {"--root"}, "HEX", SIGTERM},
                      HostCase{"ShortRootWithDecimalVariable", {"-root"}, "DEC", SIGINT},
                      HostCase{"WindowIdHex", {"--window-id", "HEX"}, nullptr, SIGHUP},
                      HostCase{"ShortWindowIdDecimal", {"-window-id", "DEC"}, nullptr, SIGTERM}),
    [](const auto& param) { return std::string(param.param.name); });

// The saver's window carries what xdotool, wmctrl and xkill look for.
TEST(Identity, TheWindowNamesItsProgramProcessAndMachine) {
  XServer x;
  QString error;
  ASSERT_TRUE(x.Start({800, 600}, &error)) << error.toStdString();
  xharness::ProgramCopy copy(DUALCLOCK_EXE);
  ASSERT_TRUE(copy.ok());
  Child saver;
  ASSERT_TRUE(copy.Start(saver, x, {"/S"}));
  const QString window = xharness::FindWindow(x, "Hauptwin", 15000);
  ASSERT_FALSE(window.isEmpty()) << saver.Output().toStdString();

  const auto byPid =
      xharness::RunOn(x, "xdotool", {"search", "--pid", QString::number(saver.Pid())});
  EXPECT_TRUE(byPid.out.split('\n').contains(window.toLatin1()))
      << "xdotool does not find the window by the process: " << byPid.out.toStdString();

  const auto props = xharness::RunOn(
      x, "xprop", {"-id", window, "WM_NAME", "WM_CLASS", "_NET_WM_PID", "WM_CLIENT_MACHINE"});
  ASSERT_TRUE(props.ok());
  const QString text = QString::fromLatin1(props.out);
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  EXPECT_TRUE(text.contains("WM_NAME(STRING) = \"Hauptwin\"") ||
              text.contains("WM_NAME(UTF8_STRING) = \"Hauptwin\""))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("WM_CLASS\\(STRING\\) = \"[^\"]+\", \"[^\"]+\"")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QString("_NET_WM_PID(CARDINAL) = %1").arg(saver.Pid())))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QString("WM_CLIENT_MACHINE(STRING) = \"%1\"").arg(host)))
      << text.toStdString();
}

}  // namespace
