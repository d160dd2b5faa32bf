// Runs the built program, copied into a fresh folder, as a screen-saver host would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder holding its own copy of the built program, so the lock
// file that the program makes beside itself lands only there.
class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Install("dualclock");
  }
  // Install copies the program at DUALCLOCK_EXE over exe_; calling it again with another name
  // makes every later start run that copy.
  void Install(const char* name) {
    exe_ = dir_.filePath(name);
    fs::copy_file(DUALCLOCK_EXE, exe_.toStdString(), fs::copy_options::overwrite_existing);
  }
  std::string InDir(const char* name) const { return dir_.filePath(name).toStdString(); }

  struct Run {
    int exitCode = -1;
    QString stdErr;
  };
  // Start runs the program to completion in the temporary folder, waiting up to 20 s; a hang or
  // crash is recorded as a failure, but the exit code and standard error are still returned for
  // the caller to check.
  Run Start(const QStringList& args) const {
    QProcess process;
    process.setProgram(exe_);
    process.setArguments(args);
    process.setWorkingDirectory(dir_.path());
    process.start();
    EXPECT_TRUE(process.waitForFinished(20000)) << "still running";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
  }

  QTemporaryDir dir_;
  QString exe_;
};

// None of these argument lists selects a window: none at all, "/S" with a suffix, an unknown
// switch. The program must exit 0 silently and never create the lock file.
TEST_F(EntryTest, WithoutAKnownSwitchItLeavesNoLockFileAndExitsZero) {
  for (const QStringList& args : {QStringList{}, {"/p", "1234"}, {"/S:123"}, {"/x"}}) {
    const Run run = Start(args);
    EXPECT_EQ(run.exitCode, 0) << args.join(' ').toStdString();
    EXPECT_TRUE(run.stdErr.isEmpty()) << run.stdErr.toStdString();
    EXPECT_FALSE(fs::exists(InDir("dualclock.in1")));
  }
}

TEST_F(EntryTest, ALockHeldByARunningInstanceEndsASecondStartUntouched) {
  const std::string lock = InDir("dualclock.in1");
  // The file gets content first, then this test process holds an exclusive flock on it, as a
  // running instance would.
  std::ofstream(lock) << "held";
  const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  for (const QStringList& args : {QStringList{}, {"/S"}, {"/c"}}) {
    const Run run = Start(args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.stdErr.isEmpty()) << run.stdErr.toStdString();
  }
  ::close(fd);
  // The content still reading "held" shows that the second starts neither truncated nor replaced
  // the file.
  std::ifstream in(lock);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "held");
}

TEST_F(EntryTest, AStaleLockFileIsTakenOver) {
  // An empty file that nobody has locked is taken over, and it is deleted on exit, so it must be
  // gone afterwards.
  std::ofstream(InDir("dualclock.in1")) << "";
  EXPECT_EQ(Start({}).exitCode, 0);
  EXPECT_FALSE(fs::exists(InDir("dualclock.in1")));
}

TEST_F(EntryTest, TheLockFileIsNamedAfterTheExecutablesOwnName) {
  // The ".scr" suffix gives way to ".in1", so this copy's lock file is "clock.in1".
  Install("clock.scr");
  std::ofstream(InDir("clock.in1")) << "";  // proves the name by being taken over
  EXPECT_EQ(Start({}).exitCode, 0);
  EXPECT_FALSE(fs::exists(InDir("clock.in1")));
}

TEST_F(EntryTest, ALockFileThatCannotBeCreatedIsReportedWithStatusOne) {
  // A folder at the lock file's path makes creating the file fail; the program must exit 1 with
  // exactly one line that names the path and the system's reason.
  fs::create_directory(InDir("dualclock.in1"));
  const Run run = Start({"/S"});
  EXPECT_EQ(run.exitCode, 1);
  const QStringList lines = run.stdErr.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 1) << run.stdErr.toStdString();
  EXPECT_TRUE(lines[0].contains(QString::fromStdString(InDir("dualclock.in1"))))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains("Is a directory")) << lines[0].toStdString();
}

}  // namespace

namespace {

// Window modes run on Qt's offscreen platform here: no display needed to hold the lock.
class RunningEntryTest : public EntryTest {
 protected:
  // The process is started without waiting for it to finish and is returned still running; the
  // caller owns it and must end it.
  std::unique_ptr<QProcess> Launch(const QString& mode) const {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process->setProcessEnvironment(env);
    process->setProgram(exe_);
    process->setArguments({mode});
    process->setWorkingDirectory(dir_.path());
    process->start();
    EXPECT_TRUE(process->waitForStarted(5000));
    return process;
  }
  // True once some process holds the lock on the lock file.
  bool LockHeld() const {
    const int fd = ::open(InDir("dualclock.in1").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The non-blocking flock fails with EWOULDBLOCK only while another open description holds the
    // lock; if the probe itself succeeds, closing fd releases it at once.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
  }
  bool WaitForLock() const {
    // Polls every 50 ms, up to 200 times (about 10 s), then checks once more so the result
    // reflects the final state.
    for (int i = 0; i < 200 && !LockHeld(); ++i) QThread::msleep(50);
    return LockHeld();
  }
};

// Each signal must lead to a normal exit with status 0 and the lock file removed, in both "/S" and
// "/c" modes.
TEST_F(RunningEntryTest, TerminationSignalsCloseTheWindowCleanly) {
  const struct {
    const char* mode;
    int signal;
  } cases[] = {{"/S", SIGTERM}, {"/S", SIGINT}, {"/S", SIGHUP}, {"/c", SIGTERM}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " signal " + std::to_string(c.signal));
    auto process = Launch(c.mode);
    ASSERT_TRUE(WaitForLock());
    QThread::msleep(300);  // let the window come up
    ASSERT_EQ(process->state(), QProcess::Running);
    ::kill(static_cast<pid_t>(process->processId()), c.signal);
    ASSERT_TRUE(process->waitForFinished(10000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_FALSE(fs::exists(InDir("dualclock.in1")));
  }
}

// Four processes alternating "/c" and "/S" start together; the lock lets one keep running, and the
// other three must exit 0.
TEST_F(RunningEntryTest, OfStartsAtTheSameMomentExactlyOneRuns) {
  std::vector<std::unique_ptr<QProcess>> starts;
  for (int i = 0; i < 4; ++i) starts.push_back(Launch(i % 2 ? "/S" : "/c"));
  ASSERT_TRUE(WaitForLock());
  // QProcess learns of an exit only while waiting on it.
  for (auto& p : starts) p->waitForFinished(1000);
  int running = 0;
  QProcess* survivor = nullptr;
  for (auto& p : starts) {
    if (p->state() == QProcess::Running) {
      ++running;
      survivor = p.get();
    } else {
      EXPECT_EQ(p->exitCode(), 0);
    }
  }
  // The single survivor is then ended with SIGTERM and must remove the lock file as it goes.
  ASSERT_EQ(running, 1);
  ::kill(static_cast<pid_t>(survivor->processId()), SIGTERM);
  ASSERT_TRUE(survivor->waitForFinished(10000));
  EXPECT_EQ(survivor->exitCode(), 0);
  EXPECT_FALSE(fs::exists(InDir("dualclock.in1")));
}

}  // namespace
