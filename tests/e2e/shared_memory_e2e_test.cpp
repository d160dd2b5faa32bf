// The saver's pixels through a shared-memory segment where the server attaches one, and by
// PutImage where it does not: the screen after some ticks is the screen of a fresh start at
// that time either way, and only the shared path keeps the pixels out of the socket. The
// first picture, more than the socket takes at once, goes through a segment of its own
// wherever the server attaches one, also where the ticks go by PutImage.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <ostream>
#include <string>

#include "tests/e2e/clock_check.h"
#include "tests/support/saver_fixture.h"
#include "tests/support/xharness.h"

namespace {

// Bytes the process has handed to write() and writev() so far: after arming, the saver's
// only writes are its requests to the server.
long long BytesWritten(qint64 pid) {
  QFile io(QStringLiteral("/proc/%1/io").arg(pid));
  if (!io.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : io.readAll().split('\n')) {
    if (line.startsWith("wchar:")) return line.mid(6).trimmed().toLongLong();
  }
  return -1;
}

// The saver's resident shared memory in kB: the segment's pages it has written and not yet
// given back.
long long SharedResidentKb(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("RssShmem:")) return line.mid(9).trimmed().split(' ').first().toLongLong();
  }
  return -1;
}

struct ServerCase {
  const char* name;
  const char* choice;     // DUALCLOCK_SHM
  QStringList launcher;   // Xvfb run through this
  QStringList arguments;  // and given these
  bool overTcp;           // the saver reaches it by TCP, as a remote display
  const char* path;       // the line DUALCLOCK_DEBUG prints
  bool shared;
  bool firstPictureShared;
  QSize screen{800, 600};
};

void PrintTo(const ServerCase& c, std::ostream* os) {
  *os << c.name;
}

class SharedMemoryE2E : public xharness::SaverFixture,
                        public ::testing::WithParamInterface<ServerCase> {};

TEST_P(SharedMemoryE2E, TicksShowWhatAFreshStartShows) {
  const ServerCase& c = GetParam();
  x_.Customise(c.launcher, c.arguments);
  StartServer(c.screen);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString clockFile = dir.filePath("time");
  const auto setClock = [&](const QString& moment) {
    QFile file(clockFile);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(moment.toLatin1()) == moment.size();
  };
  FreezeClock("2026-01-01 00:31:00", clockcheck::FrozenSettings);
  ASSERT_TRUE(setClock("2026-01-01 00:31:00"));
  QProcessEnvironment environment = Frozen();
  environment.remove("FAKETIME");  // it would win over the file
  environment.insert("FAKETIME_TIMESTAMP_FILE", clockFile);
  environment.insert("FAKETIME_NO_CACHE", "1");
  environment.insert("DUALCLOCK_DEBUG", "1");
  if (c.choice != nullptr) environment.insert("DUALCLOCK_SHM", c.choice);
  if (c.overTcp) environment.insert("DISPLAY", "127.0.0.1" + x_.Display());
  ASSERT_TRUE(copy_.Start(saver_, x_, {"/S"}, environment));
  ASSERT_FALSE(xharness::FindWindow(x_, xharness::SaverWindow, 15000).isEmpty())
      << saver_.Output().toStdString();
  const qint64 pid = saver_.Pid();
  ASSERT_GT(pid, 0);

  // Five ticks of 300 ms arm it; then a step of the second hand each second.
  QThread::msleep(3000);
  const long long before = BytesWritten(pid);
  ASSERT_GE(before, 0);
  // The first picture is 1.9 MB at 800 x 600 and more at 1920 x 1080; the arming ticks
  // and the rest of the start write some tens of KB.
  if (c.firstPictureShared) {
    EXPECT_LT(before, 1 << 20) << "bytes written by the start";
  } else {
    EXPECT_GT(before, 3 << 19) << "bytes written by the start";
  }
  constexpr int kSteps = 4;
  for (int second = 1; second <= kSteps; ++second) {
    ASSERT_TRUE(setClock(QString("2026-01-01 00:31:0%1").arg(second)));
    QThread::msleep(1000);
  }
  const long long perSecond = (BytesWritten(pid) - before) / kSteps;
  const long long sharedKb = SharedResidentKb(pid);

  xharness::XServer fresh;
  QString error;
  ASSERT_TRUE(fresh.Start(c.screen, &error)) << error.toStdString();
  xharness::ProgramCopy freshCopy(DUALCLOCK_EXE);
  ASSERT_TRUE(freshCopy.ok());
  ASSERT_TRUE(freshCopy.WriteSettings(clockcheck::FrozenSettings));
  xharness::Child freshSaver;
  ASSERT_TRUE(
      freshCopy.Start(freshSaver, fresh, {"/S"}, xharness::FrozenClock("2026-01-01 00:31:04")));
  QImage last;
  const QImage expected = xharness::ScreenshotWhere(
      fresh,
      [&](const QImage& shot) {
        const bool settled = !last.isNull() && shot == last &&
                             xharness::CountColour(shot, shot.rect(), clockcheck::Red) > 0;
        last = shot;
        return settled;
      },
      15000);
  ASSERT_FALSE(expected.isNull());
  freshSaver.Stop();
  const QImage shot = xharness::ScreenshotWhere(
      x_, [&](const QImage& s) { return s == expected; }, 5000);
  EXPECT_TRUE(!shot.isNull() && shot == expected) << "the ticks left another picture";

  // A step of the hands is some 10 KB of PutImage at 800 x 600, 30 KB at 1920 x 1080;
  // through the segment it is a few requests of 40 bytes.
  if (c.shared) {
    EXPECT_LT(perSecond, 2048) << "bytes written per second";
    // Of its 256 KB the segment keeps resident the first picture's strips (64 KB, free
    // once sent) and one step's pixels, written over by the next once the server has
    // read them.
    EXPECT_LE(sharedKb, 112) << "kB of the segment resident";
  } else {
    EXPECT_GT(perSecond, 2048) << "bytes written per second";
  }
  ASSERT_TRUE(xharness::Key(x_, "a"));
  ExpectEndedCleanly();
  // Read once it has ended: nothing pumps its output before.
  const std::string output = saver_.Output().toStdString();
  EXPECT_NE(output.find(std::string("dualclock: pixels ") + c.path), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Servers, SharedMemoryE2E,
    ::testing::Values(
        ServerCase{
            "Shared", "always", {}, {}, false, "through shared memory", true, true, {1920, 1080}},
        // A step at 800 x 600 fits the socket's send buffer: PutImage costs no
        // fence.
        ServerCase{"SmallTicksByPutImage",
                   nullptr,
                   {},
                   {},
                   false,
                   "by PutImage: a tick fits the socket",
                   false,
                   true},
        ServerCase{"SwitchedOff", "off", {}, {}, false, "by PutImage: switched off", false, false},
        ServerCase{"NoExtension",
                   "always",
                   {},
                   {"-extension", "MIT-SHM"},
                   false,
                   "by PutImage: the server has no MIT-SHM",
                   false,
                   false},
        // In an IPC namespace of its own the server finds no segment by the
        // saver's id.
        ServerCase{"AttachRefused",
                   "always",
                   {"unshare", "--ipc"},
                   {},
                   false,
                   "by PutImage: the server cannot attach the segment",
                   false,
                   false},
        // Found out only with the first picture, which then goes by PutImage.
        ServerCase{"AttachRefusedAtTheFirstPicture",
                   nullptr,
                   {"unshare", "--ipc"},
                   {},
                   false,
                   "by PutImage: a tick fits the socket",
                   false,
                   false,
                   {1920, 1080}},
        ServerCase{"Remote",
                   "always",
                   {},
                   {"-listen", "tcp"},
                   true,
                   "by PutImage: not a local connection",
                   false,
                   false}),
    [](const ::testing::TestParamInfo<ServerCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
