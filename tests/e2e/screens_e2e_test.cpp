// The saver on the screens users have: one screen split into monitors, a high pixel
// density; and what its window tells the tools that look for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "tests/e2e/clock_check.h"
#include "tests/support/saver_fixture.h"
#include "tests/support/xharness.h"

namespace {

using xharness::Child;
using xharness::XServer;

constexpr char RootColour[] = "#3060a0";  // the desktop, wherever the saver leaves a gap

struct MonitorCase {
  const char* name;
  bool primaryOnTheLeft;
};

void PrintTo(const MonitorCase& c, std::ostream* out) {
  *out << c.name;
}

class TwoMonitors : public xharness::SaverFixture,
                    public ::testing::WithParamInterface<MonitorCase> {};

// One 1600 x 600 screen as two 800 x 600 monitors: the clock on the primary, the other one
// black (not the desktop), and a key ends it.
TEST_P(TwoMonitors, ClockOnThePrimaryTheOtherBlack) {
  StartServer({1600, 600});
  FreezeClock(clockcheck::FrozenMoment, clockcheck::FrozenSettings);
  const QRect left(0, 0, 800, 600);
  const QRect right(800, 0, 800, 600);
  const bool primaryLeft = GetParam().primaryOnTheLeft;
  QString error;
  ASSERT_TRUE(xharness::SetMonitors(x_, {{left, primaryLeft}, {right, !primaryLeft}}, &error))
      << error.toStdString();
  ASSERT_TRUE(xharness::PaintRoot(x_, RootColour));
  const QRect primary = primaryLeft ? left : right;
  const QRect other = primaryLeft ? right : left;

  StartSaver();

  const std::vector<clockcheck::HandPoint> hands = clockcheck::FrozenHands(primary.topLeft());
  const QImage shot = xharness::ScreenshotWhere(x_, [&](const QImage& s) {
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
  ASSERT_TRUE(xharness::MouseMove(x_, other.center()));
  ASSERT_TRUE(xharness::MouseMove(x_, other.center() + QPoint(50, 30)));
  QThread::msleep(500);
  EXPECT_TRUE(saver_.Running()) << "closed by the pointer on the other monitor";

  ASSERT_TRUE(xharness::Key(x_, "a"));
  ExpectEndedCleanly();
}

INSTANTIATE_TEST_SUITE_P(Saver, TwoMonitors,
                         ::testing::Values(MonitorCase{"PrimaryLeft", true},
                                           MonitorCase{"PrimaryRight", false}),
                         [](const auto& param) { return std::string(param.param.name); });

// A monitor plugged in while the saver runs: the screen starts as one 1600 x 600 monitor
// (the picture in its middle) and is then split in two; the clock moves to the primary
// and the new monitor turns black.
class MonitorsChanging : public xharness::SaverFixture {};

TEST_F(MonitorsChanging, FollowsASplitWhileItRuns) {
  StartServer({1600, 600});
  FreezeClock(clockcheck::FrozenMoment, clockcheck::FrozenSettings);
  ASSERT_TRUE(xharness::PaintRoot(x_, RootColour));
  StartSaver();
  const auto whole = clockcheck::FrozenHands({400, 0});
  const QImage before = xharness::ScreenshotWhere(
      x_, [&](const QImage& s) { return clockcheck::Missing(s, whole).empty(); });
  ASSERT_TRUE(clockcheck::Missing(before, whole).empty())
      << "hands missing: " << clockcheck::Describe(clockcheck::Missing(before, whole));

  const QRect left(0, 0, 800, 600);
  const QRect right(800, 0, 800, 600);
  QString error;
  ASSERT_TRUE(xharness::SetMonitors(x_, {{left, true}, {right, false}}, &error))
      << error.toStdString();
  const auto onLeft = clockcheck::FrozenHands(left.topLeft());
  const QImage after = xharness::ScreenshotWhere(x_, [&](const QImage& s) {
    return clockcheck::Missing(s, onLeft).empty() && clockcheck::AllBlack(s, right);
  });
  EXPECT_TRUE(clockcheck::Missing(after, onLeft).empty())
      << "hands missing: " << clockcheck::Describe(clockcheck::Missing(after, onLeft));
  EXPECT_TRUE(clockcheck::AllBlack(after, right)) << "the new monitor is not black";
  if (HasFailure()) after.save(QDir::temp().filePath("monitors_changing_e2e.png"));

  ASSERT_TRUE(xharness::Key(x_, "a"));
  ExpectEndedCleanly();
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

// The saver's window carries what xdotool, wmctrl and xkill look for.
class Identity : public xharness::SaverFixture {};

TEST_F(Identity, TheWindowNamesItsProgramProcessAndMachine) {
  StartServer({800, 600});
  StartSaver();
  const QString window = xharness::FindWindow(x_, xharness::SaverWindow, 15000);
  ASSERT_FALSE(window.isEmpty()) << saver_.Output().toStdString();

  const auto byPid =
      xharness::RunOn(x_, "xdotool", {"search", "--pid", QString::number(saver_.Pid())});
  EXPECT_TRUE(byPid.out.split('\n').contains(window.toLatin1()))
      << "xdotool does not find the window by the process: " << byPid.out.toStdString();

  const auto props = xharness::RunOn(
      x_, "xprop", {"-id", window, "WM_NAME", "WM_CLASS", "_NET_WM_PID", "WM_CLIENT_MACHINE"});
  ASSERT_TRUE(props.ok());
  const QString text = QString::fromLatin1(props.out);
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  EXPECT_TRUE(text.contains("WM_NAME(STRING) = \"Hauptwin\"") ||
              text.contains("WM_NAME(UTF8_STRING) = \"Hauptwin\""))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("WM_CLASS\\(STRING\\) = \"[^\"]+\", \"[^\"]+\"")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QString("_NET_WM_PID(CARDINAL) = %1").arg(saver_.Pid())))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QString("WM_CLIENT_MACHINE(STRING) = \"%1\"").arg(host)))
      << text.toStdString();
}

}  // namespace
